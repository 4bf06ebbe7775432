// The application object and the main window, made at the first word that
// needs them.
#include "gui/host/application.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QTranslator>

#include "gui/host/main_window.h"
#include "packaging/appended.h"

namespace moruka {

namespace {
GuiApplication* g_current = nullptr;
}

GuiApplication::GuiApplication(int& argc, char** argv, std::string platform, std::function<void(TfrmMoru&)> onWindow)
    : argc_(argc), argv_(argv), platform_(std::move(platform)), onWindow_(std::move(onWindow)) {
  g_current = this;
}

GuiApplication::~GuiApplication() {
  // The window goes before the application that owns its resources.
  window_.reset();
  translator_.reset();
  app_.reset();
  if (g_current == this) g_current = nullptr;
}

void GuiApplication::Ensure() {
  if (window_) return;
  EnsureApplication();
  window_ = std::make_unique<TfrmMoru>();
  if (onWindow_) onWindow_(*window_);
  if (showWhenMade_) window_->show();
}

void GuiApplication::EnsureApplication() {
  if (!app_) {
    // A stand-alone executable's own folder is no plug-in folder of Qt's
    // (anyone may drop a "platforms" folder beside a downloaded program):
    // the platform comes from Qt's own plug-ins, and the folder is taken off
    // the library paths for every later plug-in.
    const bool standalone = RunningAsStandalone();
    const bool ownPlatformPath = standalone && !qEnvironmentVariableIsSet("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (ownPlatformPath)
      qputenv("QT_QPA_PLATFORM_PLUGIN_PATH",
              (QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms")).toLocal8Bit());
    // Qt reads the platform from the environment while the application is
    // made; the programs a script starts get the user's value back.
    const bool userPlatformSet = qEnvironmentVariableIsSet("QT_QPA_PLATFORM");
    const QByteArray userPlatform = qgetenv("QT_QPA_PLATFORM");
    if (!platform_.empty()) qputenv("QT_QPA_PLATFORM", QByteArray::fromStdString(platform_));
    app_ = std::make_unique<QApplication>(argc_, argv_);
    if (!platform_.empty()) {
      if (userPlatformSet)
        qputenv("QT_QPA_PLATFORM", userPlatform);
      else
        qunsetenv("QT_QPA_PLATFORM");
    }
    if (ownPlatformPath) qunsetenv("QT_QPA_PLATFORM_PLUGIN_PATH");  // programs we start choose their own
    if (standalone) QCoreApplication::removeLibraryPath(QDir(QCoreApplication::applicationDirPath()).canonicalPath());
    app_->setQuitOnLastWindowClosed(true);
    // Qt's own dialogs (pickers) in Japanese, from qt6-translations-l10n.
    translator_ = std::make_unique<QTranslator>();
    if (translator_->load(QStringLiteral("qtbase_ja"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
      app_->installTranslator(translator_.get());
  }
}

void GuiApplication::ShowWindow() {
  if (window_)
    window_->show();
  else
    showWhenMade_ = true;
}

TfrmMoru& GuiApplication::Window() {
  Ensure();
  return *window_;
}

void EnsureGui() {
  if (g_current) g_current->Ensure();
}

bool GuiRunning() { return QCoreApplication::instance() != nullptr; }

bool WindowsAreSeen() {
  const QString p = QGuiApplication::platformName();
  return GuiRunning() && p != QLatin1String("offscreen") && p != QLatin1String("minimal");
}

}  // namespace moruka
