#include "gui/host/desktop_windows.h"

#include <QGuiApplication>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

#include "base/sjis.h"
#include "core/word_api.h"
#include "platform/encoding.h"
#include "platform/shared_library.h"
#include "words/text/wildcard.h"

// Last: Xlib's macros (None, Bool, Status…) would break Qt's headers.
#include <xdo.h>

// From libXtst, which libxdo loads (its header need not be installed).
extern "C" int XTestFakeKeyEvent(Display*, unsigned int keycode, Bool press, unsigned long delay);

namespace moruka {

namespace {

constexpr const char* kXdoSoname = "libxdo.so.3";
constexpr useconds_t kKeyDelay = 12000;  // between the press and release of a key
constexpr int kActivateChecks = 512;
constexpr std::size_t kMaxTitleBytes = 255;

// Functions of libxdo and of the Xlib and XTest libraries it loads (dlsym
// searches a library's dependencies too).
#define MORUKA_XDO_FUNCTIONS(X)  \
  X(xdo_new)                     \
  X(xdo_free)                    \
  X(xdo_search_windows)          \
  X(xdo_get_window_name)         \
  X(xdo_get_window_property)     \
  X(xdo_activate_window)         \
  X(xdo_focus_window)            \
  X(xdo_raise_window)            \
  X(xdo_get_active_window)       \
  X(xdo_get_focused_window)      \
  X(xdo_enter_text_window)       \
  X(xdo_send_keysequence_window) \
  X(XFree)                       \
  X(XInternAtom)                 \
  X(XSync)                       \
  X(XSetErrorHandler)            \
  X(XKeysymToString)             \
  X(XKeysymToKeycode)            \
  X(XDisplayKeycodes)            \
  X(XGetKeyboardMapping)         \
  X(XChangeKeyboardMapping)      \
  X(XTestFakeKeyEvent)

constexpr const char* kNames[] = {
#define MORUKA_NAME(f) #f,
    MORUKA_XDO_FUNCTIONS(MORUKA_NAME)
#undef MORUKA_NAME
};

struct XdoApi {
#define MORUKA_SLOT(f) decltype(&::f) f;
  MORUKA_XDO_FUNCTIONS(MORUKA_SLOT)
#undef MORUKA_SLOT
};

struct DesktopState : FamilyState {
  SharedLibrary library;
  XdoApi api{};
  xdo_t* xdo = nullptr;
  Atom utf8 = 0;  // the type of _NET_WM_NAME
  bool tried = false;
  // Characters the keyboard map lacks, each bound to a spare keycode until
  // the run ends: a key bound only while it is typed (as xdo does) is lost
  // when the target reads the map after it was unbound again.
  std::map<KeySym, KeyCode> bound;
  std::vector<KeyCode> spare;
  bool spareRead = false;

  ~DesktopState() override {
    if (!xdo) return;
    for (const auto& [sym, code] : bound) {
      KeySym none = NoSymbol;
      api.XChangeKeyboardMapping(xdo->xdpy, code, 1, &none, 1);
    }
    api.XSync(xdo->xdpy, False);
    api.xdo_free(xdo);
  }
};

void Open(DesktopState& s) {
  std::string reason;
  if (!s.library.Open(kXdoSoname, kNames, reason)) return;
  FunctionFiller fill(s.library);
#define MORUKA_FILL(f) fill(s.api.f);
  MORUKA_XDO_FUNCTIONS(MORUKA_FILL)
#undef MORUKA_FILL
  s.xdo = s.api.xdo_new(nullptr);
  if (!s.xdo) return;
  s.xdo->quiet = 1;
  s.utf8 = s.api.XInternAtom(s.xdo->xdpy, "UTF8_STRING", False);
}

// The run's xdo; null where there is no X11 desktop our windows live on.
DesktopState* Desktop(Interp& in) {
  if (HostOf(in).IsConsole() || QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
  DesktopState& s = State<DesktopState>(in);
  if (!s.tried) {
    s.tried = true;
    Open(s);
  }
  return s.xdo ? &s : nullptr;
}

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// A window may vanish between two requests: Xlib's default handler would end
// the process at the BadWindow that follows, so errors are ignored meanwhile.
class XErrorsIgnored {
 public:
  explicit XErrorsIgnored(const DesktopState& s) : s_(s), before_(s.api.XSetErrorHandler(IgnoreXError)) {}
  ~XErrorsIgnored() {
    s_.api.XSync(s_.xdo->xdpy, False);
    s_.api.XSetErrorHandler(before_);
  }
  XErrorsIgnored(const XErrorsIgnored&) = delete;
  XErrorsIgnored& operator=(const XErrorsIgnored&) = delete;

 private:
  const DesktopState& s_;
  XErrorHandler before_;
};

// A property of the root window as 32-bit items (atoms, windows).
std::vector<unsigned long> RootList(const DesktopState& s, const char* property) {
  unsigned char* data = nullptr;
  long n = 0;
  Atom type = 0;
  int size = 0;
  std::vector<unsigned long> items;
  if (s.api.xdo_get_window_property(s.xdo, DefaultRootWindow(s.xdo->xdpy), property, &data, &n, &type, &size) ==
          XDO_SUCCESS &&
      data && size == 32 && n > 0) {
    const auto* v = reinterpret_cast<const unsigned long*>(data);
    items.assign(v, v + n);
  }
  if (data) s.api.XFree(data);
  return items;
}

// The windows a window manager keeps (_NET_CLIENT_LIST: its frames hide the
// clients from a search of the root's children), else the root's visible
// children.
std::vector<unsigned long> TopLevelWindows(const DesktopState& s) {
  std::vector<unsigned long> ids = RootList(s, "_NET_CLIENT_LIST");
  if (!ids.empty()) return ids;
  xdo_search_t query{};
  query.max_depth = 1;
  query.require = xdo_search_t::SEARCH_ALL;
  query.searchmask = SEARCH_ONLYVISIBLE;
  Window* list = nullptr;
  unsigned int n = 0;
  s.api.xdo_search_windows(s.xdo, &query, &list, &n);
  if (list) ids.assign(list, list + n);
  std::free(list);
  return ids;
}

std::string Latin1ToUtf8(std::string_view s) {
  std::string out;
  for (unsigned char c : s) {
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// _NET_WM_NAME, else WM_NAME (Latin-1 unless UTF8_STRING), in CP932, cut
// to 255 bytes of whole characters.
std::string TitleOf(const DesktopState& s, unsigned long id) {
  unsigned char* name = nullptr;
  int len = 0, type = 0;
  s.api.xdo_get_window_name(s.xdo, id, &name, &len, &type);
  if (!name) return {};
  std::string_view raw(reinterpret_cast<const char*>(name), static_cast<std::size_t>(std::max(len, 0)));
  raw = raw.substr(0, raw.find('\0'));
  std::string title = SjisFromUtf8(static_cast<Atom>(type) == s.utf8 ? std::string(raw) : Latin1ToUtf8(raw));
  s.api.XFree(name);
  std::size_t cut = 0;
  while (cut < title.size() && cut + CharLen(title, cut) <= kMaxTitleBytes) cut += CharLen(title, cut);
  title.resize(cut);
  return title;
}

bool WindowManagerActivates(const DesktopState& s) {
  const Atom active = s.api.XInternAtom(s.xdo->xdpy, "_NET_ACTIVE_WINDOW", False);
  for (unsigned long atom : RootList(s, "_NET_SUPPORTED"))
    if (atom == active) return true;
  return false;
}

bool IsForeground(const DesktopState& s, unsigned long id, bool managed) {
  XErrorsIgnored quiet(s);
  Window w = 0;
  if (managed) return s.api.xdo_get_active_window(s.xdo, &w) == XDO_SUCCESS && w == id;
  return s.api.xdo_get_focused_window(s.xdo, &w) == XDO_SUCCESS && w == id;
}

bool TitleMatches(const std::string& title, const std::string& pattern) {
  if (title.compare(0, pattern.size(), pattern) == 0) return true;
  try {
    return WildMatch(title, pattern);
  } catch (const EPlain&) {
    return false;  // a malformed pattern matches nothing
  }
}

// The keysym of one UTF-8 character: Latin-1 as itself, the rest as X's
// Unicode keysyms.
KeySym KeysymOf(std::string_view ch) {
  const auto b = static_cast<unsigned char>(ch[0]);
  const int extra = b < 0x80 ? 0 : b < 0xE0 ? 1 : b < 0xF0 ? 2 : 3;
  unsigned long cp = extra == 0 ? b : b & (0x3Fu >> extra);
  for (int k = 1; k <= extra && k < static_cast<int>(ch.size()); ++k) cp = (cp << 6) | (ch[k] & 0x3F);
  return cp < 0x100 ? cp : 0x1000000 | cp;
}

// Xlib's name of a keysym ("plus", "U65E5"), as xdo's key sequences take it.
std::string KeysymName(const DesktopState& s, KeySym sym) {
  const char* name = s.api.XKeysymToString(sym);
  return name ? name : "";
}

// Keycodes without any keysym, which no keyboard key produces.
void ReadSpareKeys(DesktopState& s) {
  int low = 0, high = 0, per = 0;
  s.api.XDisplayKeycodes(s.xdo->xdpy, &low, &high);
  if (high < low) return;
  KeySym* map = s.api.XGetKeyboardMapping(s.xdo->xdpy, static_cast<KeyCode>(low), high - low + 1, &per);
  if (!map) return;
  for (int code = high; code >= low; --code) {
    const KeySym* row = map + static_cast<std::ptrdiff_t>(code - low) * per;
    if (std::all_of(row, row + per, [](KeySym k) { return k == NoSymbol; }))
      s.spare.push_back(static_cast<KeyCode>(code));
  }
  s.api.XFree(map);
}

// The keycode typing `sym`: the keyboard's own, else a spare one bound to it
// for the run; 0 when none is left.
KeyCode KeyFor(DesktopState& s, KeySym sym) {
  if (auto it = s.bound.find(sym); it != s.bound.end()) return it->second;
  if (KeyCode code = s.api.XKeysymToKeycode(s.xdo->xdpy, sym)) return code;
  if (!s.spareRead) {
    s.spareRead = true;
    ReadSpareKeys(s);
  }
  if (s.spare.empty()) return 0;
  const KeyCode code = s.spare.back();
  s.spare.pop_back();
  KeySym both[2] = {sym, sym};  // the same with and without Shift
  s.api.XChangeKeyboardMapping(s.xdo->xdpy, code, 2, both, 1);
  s.api.XSync(s.xdo->xdpy, False);
  s.bound.emplace(sym, code);
  return code;
}

void PressAndRelease(const DesktopState& s, KeyCode code) {
  s.api.XTestFakeKeyEvent(s.xdo->xdpy, code, True, 0);
  s.api.XSync(s.xdo->xdpy, False);
  std::this_thread::sleep_for(std::chrono::microseconds(kKeyDelay));
  s.api.XTestFakeKeyEvent(s.xdo->xdpy, code, False, 0);
  s.api.XSync(s.xdo->xdpy, False);
}

}  // namespace

bool RunEnding(Interp& in) { return StopRequested(in) || CloseRequested(in) || CurrentPosition(in).none(); }

std::vector<DesktopWindow> DesktopWindows(Interp& in) {
  std::vector<DesktopWindow> found;
  DesktopState* s = Desktop(in);
  if (!s) return found;
  XErrorsIgnored quiet(*s);
  for (unsigned long id : TopLevelWindows(*s))
    if (std::string title = TitleOf(*s, id); !title.empty()) found.push_back({id, std::move(title)});
  return found;
}

std::optional<unsigned long> FindDesktopWindow(Interp& in, const std::string& title) {
  if (title.empty()) return std::nullopt;
  const std::vector<DesktopWindow> windows = DesktopWindows(in);
  for (const DesktopWindow& w : windows)
    if (w.title == title) return w.id;
  for (const DesktopWindow& w : windows)
    if (TitleMatches(w.title, title)) return w.id;
  return std::nullopt;
}

void ActivateDesktopWindow(Interp& in, unsigned long id) {
  DesktopState* s = Desktop(in);
  if (!s) return;
  const bool managed = WindowManagerActivates(*s);
  {
    XErrorsIgnored quiet(*s);
    if (!managed || s->api.xdo_activate_window(s->xdo, id) != XDO_SUCCESS) {
      s->api.xdo_raise_window(s->xdo, id);
      s->api.xdo_focus_window(s->xdo, id);
    }
  }
  for (int i = 0; i < kActivateChecks && !IsForeground(*s, id, managed); ++i) {
    HostOf(in).PumpEvents();
    if (RunEnding(in)) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

bool TypeKeyAction(Interp& in, const KeyAction& key) {
  DesktopState* s = Desktop(in);
  if (!s) return false;
  XErrorsIgnored quiet(*s);
  const KeySym sym = key.named ? NoSymbol : KeysymOf(key.key);
  if (!key.named) {
    const KeyCode code = KeyFor(*s, sym);
    if (code && s->bound.contains(sym)) {
      // A bound key has the character on every level: modifiers would not change it.
      PressAndRelease(*s, code);
      return true;
    }
    if (code && key.modifiers == 0) {
      // xdo holds Shift (or the level's modifier) as the keyboard wants it.
      s->api.xdo_enter_text_window(s->xdo, CURRENTWINDOW, key.key.c_str(), kKeyDelay);
      return true;
    }
  }
  std::string sequence;
  if (key.modifiers & kCtrlHeld) sequence += "ctrl+";
  if (key.modifiers & kAltHeld) sequence += "alt+";
  if (key.modifiers & kShiftHeld) sequence += "shift+";
  const std::string name = key.named ? key.key : KeysymName(*s, sym);
  if (!name.empty()) s->api.xdo_send_keysequence_window(s->xdo, CURRENTWINDOW, (sequence + name).c_str(), kKeyDelay);
  return true;
}

}  // namespace moruka
