// The clipboard of the GUI: Qt's, with the text kept in the process where
// the platform offers no clipboard.
#include "core/clipboard.h"

#include <QClipboard>
#include <QGuiApplication>

#include "gui/host/application.h"
#include "gui/host/clipboard.h"
#include "gui/host/text_convert.h"

namespace moruka {

namespace {

class QtClipboard final : public TextClipboard {
 public:
  std::string Text() override {
    if (QClipboard* c = Board()) return S(c->text());
    return kept_;
  }
  void SetText(const std::string& text) override {
    if (QClipboard* c = Board())
      c->setText(Q(text));
    else
      kept_ = text;
  }

 private:
  static QClipboard* Board() {
    EnsureGui();
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::clipboard() : nullptr;
  }
  std::string kept_;
};

}  // namespace

TextClipboard& GuiClipboard() {
  static QtClipboard clipboard;
  return clipboard;
}

}  // namespace moruka
