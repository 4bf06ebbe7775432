// Loading image plug-ins and decoding through them.
#include "gui/images/image_plugins.h"

#include <dirent.h>
#include <dlfcn.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "gui/host/install_dirs.h"
#include "moruka/image_plugin.h"
#include "packaging/appended.h"

namespace moruka {

namespace {

struct ImagePlugin {
  std::string file;      // its file name in the folder
  std::string name;      // info entry 1
  std::string patterns;  // info entry 2, "*.pic;*.pi"
  std::string typeName;  // info entry 3
  MorukaIsSupportedFn isSupported = nullptr;
  MorukaGetPictureFn getPicture = nullptr;
  MorukaGetPictureInfoFn getPictureInfo = nullptr;
  MorukaGetPictureFn getPreview = nullptr;
  MorukaConfigurationDlgFn configurationDlg = nullptr;
};

struct PluginList {
  bool loaded = false;
  std::string folder;                // tests: the only folder; empty: the usual sources
  std::vector<std::string> carried;  // a stand-alone executable's own plug-ins, extracted
  std::vector<ImagePlugin> kept;
};

PluginList& Plugins() {
  static PluginList list;
  return list;
}

std::string RuntimeFolder() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return ".";
  std::string exe(path, static_cast<std::size_t>(n));
  const std::size_t slash = exe.rfind('/');
  return slash == std::string::npos ? "." : exe.substr(0, slash == 0 ? 1 : slash);
}

bool IsPluginFileName(const std::string& name) {
  return name.size() > 4 && AsciiUpper(name.substr(name.size() - 4)) == ".SPI";
}

// One info entry; the buffer's last byte is forced to 0, so a plug-in that
// fills it without ending the text is cut, never read past.
std::string Info(MorukaGetPluginInfoFn getInfo, int32_t number) {
  char buf[MORUKA_PLUGIN_INFO_SIZE];
  std::memset(buf, 0, sizeof buf);
  getInfo(number, buf, MORUKA_PLUGIN_INFO_SIZE);
  buf[MORUKA_PLUGIN_INFO_SIZE - 1] = 0;
  return buf;
}

template <class Fn>
Fn Symbol(void* handle, const char* name) {
  return reinterpret_cast<Fn>(dlsym(handle, name));
}

// Opens one file; true with the plug-in when it is an import filter that
// can decode. Anything else is closed again.
bool Open(const std::string& path, ImagePlugin& out) {
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) return false;
  const auto getInfo = Symbol<MorukaGetPluginInfoFn>(handle, "GetPluginInfo");
  out.file = path.substr(path.rfind('/') + 1);
  out.isSupported = Symbol<MorukaIsSupportedFn>(handle, "IsSupported");
  out.getPicture = Symbol<MorukaGetPictureFn>(handle, "GetPicture");
  out.getPictureInfo = Symbol<MorukaGetPictureInfoFn>(handle, "GetPictureInfo");
  out.getPreview = Symbol<MorukaGetPictureFn>(handle, "GetPreview");
  out.configurationDlg = Symbol<MorukaConfigurationDlgFn>(handle, "ConfigurationDlg");
  if (!getInfo || Info(getInfo, 0).compare(0, 4, "00IN") != 0 || !out.isSupported || !out.getPicture) {
    dlclose(handle);
    return false;
  }
  out.name = Info(getInfo, 1);
  out.patterns = Info(getInfo, 2);
  out.typeName = Info(getInfo, 3);
  return true;  // kept open until the process ends
}

// Every "*.spi" of the folder (any case), in the order of their names.
std::vector<std::string> PluginsIn(const std::string& folder) {
  std::vector<std::string> files;
  if (DIR* dir = opendir(folder.c_str())) {
    while (const dirent* e = readdir(dir))
      if (IsPluginFileName(e->d_name)) files.push_back(folder + "/" + e->d_name);
    closedir(dir);
  }
  std::sort(files.begin(), files.end());
  return files;
}

// The runtime takes the plug-ins of its own folder. A stand-alone executable
// takes those it carries, then those of the folder the runtime is installed
// in, never those of its own folder, where anyone may have put a file.
std::vector<std::string> PluginFiles(const PluginList& list) {
  if (!list.folder.empty()) return PluginsIn(list.folder);
  if (!RunningAsStandalone()) return PluginsIn(RuntimeFolder());
  std::vector<std::string> files = list.carried;
  for (std::string& f : PluginsIn(MORUKA_INSTALL_BINDIR)) files.push_back(std::move(f));
  return files;
}

void LoadPlugins(PluginList& list) {
  list.loaded = true;
  list.kept.clear();
  for (const std::string& path : PluginFiles(list)) {
    ImagePlugin plugin;
    if (Open(path, plugin)) list.kept.push_back(std::move(plugin));
  }
}

PluginList& LoadedPlugins() {
  PluginList& list = Plugins();
  if (!list.loaded) LoadPlugins(list);
  return list;
}

// The extensions of a pattern list "*.pic;*.pi", upper-cased.
bool PatternsName(const std::string& patterns, const std::string& upperExtension) {
  std::size_t at = 0;
  while (at <= patterns.size()) {
    std::size_t end = patterns.find(';', at);
    if (end == std::string::npos) end = patterns.size();
    std::string pattern = patterns.substr(at, end - at);
    const std::size_t dot = pattern.rfind('.');
    if (dot != std::string::npos) {
      std::string ext = AsciiUpper(pattern.substr(dot));
      while (!ext.empty() && ext.back() == ' ') ext.pop_back();
      if (ext == upperExtension) return true;
    }
    at = end + 1;
  }
  return false;
}

// The bytes a plug-in's malloc() gave (at least what it asked for).
std::string_view Buffer(const void* p) {
  return p ? std::string_view(static_cast<const char*>(p), malloc_usable_size(const_cast<void*>(p)))
           : std::string_view();
}

}  // namespace

bool ImagePluginSupports(const std::string& extension) {
  const std::string upper = AsciiUpper(extension);
  for (const ImagePlugin& p : LoadedPlugins().kept)
    if (PatternsName(p.patterns, upper)) return true;
  return false;
}

DecodeResult DecodeWithImagePlugins(std::string_view file, DecodedImage& out) {
  const DecodeResult failed{false, "Susie PlugInの読み込みエラー。"_sj};
  // IsSupported may look at the first bytes whatever the file's length.
  std::string data(file);
  data.resize(std::max<std::size_t>(data.size(), MORUKA_PLUGIN_PEEK_SIZE), '\0');
  for (const ImagePlugin& p : LoadedPlugins().kept) {
    if (!p.isSupported(nullptr, data.data())) continue;
    void* info = nullptr;
    void* bits = nullptr;
    const int32_t status = p.getPicture(data.data(), static_cast<intptr_t>(file.size()), MORUKA_PLUGIN_IN_MEMORY, &info,
                                        &bits, nullptr, 0);
    // A plug-in that fails keeps nothing allocated: its pointers may dangle.
    if (status != MORUKA_PLUGIN_OK) return failed;
    DecodeResult r = failed;
    if (info && bits) {
      r = DecodeDibParts(Buffer(info), Buffer(bits), out);
      if (!r.ok) r.message = failed.message + r.message;
    }
    std::free(info);
    std::free(bits);
    return r;
  }
  return failed;
}

bool ImagePluginsLoaded() { return Plugins().loaded; }

void OfferCarriedImagePlugins(const std::vector<std::string>& files) {
  PluginList& list = Plugins();
  if (!list.loaded) list.carried = files;
}

std::vector<ImagePluginEntry> KeptImagePlugins() {
  std::vector<ImagePluginEntry> entries;
  for (const ImagePlugin& p : Plugins().kept) entries.push_back({p.file, p.name, p.patterns, p.typeName});
  return entries;
}

void UseImagePluginFolder(const std::string& folder) {
  PluginList& list = Plugins();
  list.folder = folder;
  list.loaded = false;
  list.kept.clear();
}

}  // namespace moruka
