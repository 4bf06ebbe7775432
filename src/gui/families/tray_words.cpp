// 母艦アイコン and タスクトレイへアイコン表示: the application icon and the
// notification-area icon (where the platform has a tray).
#include "gui/families/tray_words.h"

#include <QApplication>
#include <QFile>
#include <QSystemTrayIcon>
#include <memory>

#include "base/sjis.h"
#include "core/word_api.h"
#include "gui/host/main_window.h"
#include "gui/host/text_convert.h"
#include "gui/objects/events.h"
#include "gui/objects/object_kinds.h"
#include "gui/objects/widgets.h"
#include "platform/paths.h"
#include "words/files/file_paths.h"

namespace moruka {

namespace {

// The byte limit applies to the caption after S() converts it, and CharSafeCut keeps a multibyte
// character whole.
constexpr std::size_t kTrayTipBytes = 63;

struct TrayState : FamilyState {
  // Null while no tray icon is shown; resetting it removes the icon.
  std::unique_ptr<QSystemTrayIcon> icon;
};

void UpdateTray(Interp& in) {
  TrayState& tray = State<TrayState>(in);
  // Only an icon already shown is refreshed, so a later TrayIcon call picks up the new window icon
  // itself.
  if (tray.icon) tray.icon->setIcon(QApplication::windowIcon());
}

void ShipIcon(Interp& in, THashNode& word) {
  const std::string arg = Args(in, word).Text(0);
  const std::string path = ResolveFilePath(in, arg);
  QIcon icon;
  std::string native;
  // An existing file is tried first; otherwise the argument, turned half-width, is looked up as an
  // image object and its picture is used.
  if (NativePathChecked(path, native) && QFile::exists(QString::fromStdString(native))) {
    icon = QIcon(QString::fromStdString(native));
  } else if (TObjNode* node = GuiStateOf(in).FindObject(ToHalfWidthText(arg));
             node && node->Kind == okImage && node->Control) {
    const QImage& picture = static_cast<ImageBox*>(node->Control.data())->Picture();
    if (!picture.isNull()) icon = QIcon(QPixmap::fromImage(picture));
  }
  // An icon with no available sizes counts as failed, and the message names the resolved path even
  // when the object lookup was tried.
  if (icon.isNull() || icon.availableSizes().isEmpty())
    RaiseError("ファイル\"%s\"の、読み込みか書き込みに、失敗しました。"_sj, {path});
  QApplication::setWindowIcon(icon);
  MainForm().setWindowIcon(icon);
  UpdateTray(in);
}

// The tip: 母艦's caption cut at 63 bytes on a character boundary.
QString TrayTip() {
  std::string caption = S(MainForm().windowTitle());
  return Q(caption.substr(0, CharSafeCut(caption, kTrayTipBytes)));
}

void TrayIcon(Interp& in, THashNode& word) {
  const bool show = Args(in, word).Number(0) != 0;
  TrayState& tray = State<TrayState>(in);
  if (!show) {
    tray.icon.reset();
    return;
  }
  // A second show request while the icon exists, or a platform without a tray, does nothing, so
  // the tip is not refreshed.
  if (tray.icon || !QSystemTrayIcon::isSystemTrayAvailable()) return;
  tray.icon = std::make_unique<QSystemTrayIcon>(QApplication::windowIcon());
  tray.icon->setToolTip(TrayTip());
  Interp* run = &in;
  QObject::connect(tray.icon.get(), &QSystemTrayIcon::activated, [run](QSystemTrayIcon::ActivationReason why) {
    try {
      if (why == QSystemTrayIcon::Trigger) {
        // A plain click fires the click event of the object at index 0, if there is one.
        if (TObjNode* ship = GuiStateOf(*run).ObjectAt(0)) FireSlot(*run, *ship, evClick);
      } else if (why == QSystemTrayIcon::Context) {
        // The context request asks before closing the main window.
        if (HostOf(*run).AskYesNo("終了しますか？"_sj, std::string())) MainForm().close();
      }
      // This runs for every activation reason, double clicks included.
      MainForm().raise();
      MainForm().activateWindow();
    } catch (...) {
      // Script errors are reported by the run loop; nothing reaches Qt.
    }
  });
  tray.icon->show();
}

const WordDef kWords[] = {
    {"母艦アイコン"_sj, ShipIcon},
    {"タスクトレイへアイコン表示"_sj, TrayIcon},
};

}  // namespace

const WordFamily kTrayFamily{"tray", kWords, kNoState, kActsOutside, kNeedsWindowSystem};

}  // namespace moruka
