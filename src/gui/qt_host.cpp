// GUI host: each request becomes the matching window.
#include "gui/qt_host.h"

#include <QCoreApplication>
#include <QInputDialog>
#include <QMessageBox>

#include "gui/message_dialog.h"
#include "platform/encoding.h"

namespace moruka {

namespace {

// Every text from the core passes through FromSjis on its way into a widget, and ToSjis turns
// typed answers back for the core.
QString FromSjis(const std::string& sjis) { return QString::fromStdString(Utf8FromSjis(sjis)); }

std::string ToSjis(const QString& text) { return SjisFromUtf8(text.toStdString()); }

}  // namespace

// The error dialog is parented to the main window, so Qt destroys it along with that window and
// the QPointer then reads null.
QtHost::QtHost(TfrmMoru& main_window) : main_(main_window), error_dialog_(new TfrmError(&main_window)) {
  error_dialog_->CentreOver(main_);
}

// If the main window already took the dialog with it, data() is null and deleting null does
// nothing.
QtHost::~QtHost() { delete error_dialog_.data(); }

void QtHost::ShowMessage(const std::string& text) {
  TfrmMsgBox box(&main_);
  box.SetTextFont(main_.font());
  box.SetMessage(FromSjis(text));
  box.Arrange(main_.AppTitle());
  box.exec();
}

bool QtHost::AskYesNo(const std::string& text, const std::string& caption) {
  QMessageBox box(QMessageBox::Question, FromSjis(caption), FromSjis(text), QMessageBox::Yes | QMessageBox::No,
                  &main_);
  return box.exec() == QMessageBox::Yes;
}

YesNoCancel QtHost::AskYesNoCancel(const std::string& text, const std::string& caption) {
  QMessageBox box(QMessageBox::Question, FromSjis(caption), FromSjis(text),
                  QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, &main_);
  // Any result other than Yes or No, Cancel included, maps to Cancel.
  switch (box.exec()) {
    case QMessageBox::Yes:
      return YesNoCancel::Yes;
    case QMessageBox::No:
      return YesNoCancel::No;
    default:
      return YesNoCancel::Cancel;
  }
}

// answer is left untouched unless the dialog is accepted.
bool QtHost::AskLine(const std::string& prompt, const std::string& initial, std::string& answer) {
  QInputDialog dialog(&main_);
  dialog.setWindowTitle(main_.AppTitle());
  dialog.setLabelText(FromSjis(prompt));
  dialog.setTextValue(FromSjis(initial));
  if (dialog.exec() != QDialog::Accepted) return false;
  answer = ToSjis(dialog.textValue());
  return true;
}

void QtHost::Output(const std::string& text) { main_.AppendText(FromSjis(text)); }

ErrorChoice QtHost::ShowErrorDialog(const std::string& log, bool debug_button) {
  // The pointer is null once the main window has destroyed the dialog, and the answer is then
  // Stop.
  if (!error_dialog_) return ErrorChoice::Stop;
  return error_dialog_->Run(FromSjis(log), debug_button);
}

// Handles the pending events once, so the window can repaint and take input while the caller keeps
// control.
void QtHost::PumpEvents() { QCoreApplication::processEvents(); }

void QtHost::ShowMainWindow() { main_.show(); }

void QtHost::CloseMainWindow() { main_.close(); }

}  // namespace moruka
