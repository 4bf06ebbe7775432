// GUI host: each request becomes the matching window.
#include "gui/host/qt_host.h"

#include <QApplication>
#include <QCloseEvent>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFontDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/host_api.h"
#include "gui/dialogs/button_dialog.h"
#include "gui/dialogs/debug_dialog.h"
#include "gui/dialogs/input_dialog.h"
#include "gui/dialogs/memo_dialog.h"
#include "gui/dialogs/message_dialog.h"
#include "gui/dialogs/progress_dialog.h"
#include "gui/dialogs/select_dialog.h"
#include "gui/host/font_spec.h"
#include "gui/host/text_output.h"
#include "platform/encoding.h"
#include "platform/paths.h"

namespace moruka {

namespace {

QString FromSjis(const std::string& sjis) { return QString::fromStdString(Utf8FromSjis(sjis)); }

std::string ToSjis(const QString& text) { return SjisFromUtf8(text.toStdString()); }

QStringList FromSjisList(const std::vector<std::string>& list) {
  QStringList out;
  for (const std::string& s : list) out << FromSjis(s);
  return out;
}

// Qt's line breaks as the runtime's CR LF.
std::string ToSjisLines(const QString& text) {
  // Carriage-return-plus-line-feed pairs are first folded to a bare line feed so that the second
  // step does not double them: "a\r\nb\nc" becomes "a\nb\nc" and then "a\r\nb\r\nc".
  QString t = text;
  t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
  return ToSjis(t);
}

// A question box with Japanese buttons; `closable` false keeps it open until
// one of its buttons is pressed (no Escape, no closing).
class QuestionBox : public QMessageBox {
 public:
  // A Cancel button is added only when `cancel` is true, and that same flag decides whether the
  // box may be closed or escaped.
  QuestionBox(const QString& caption, const QString& text, bool cancel, QWidget* parent)
      : QMessageBox(QMessageBox::Question, caption, text, cancel ? Yes | No | Cancel : Yes | No, parent),
        closable_(cancel) {
    // Plain text, so the script's message is never read as rich text markup.
    setTextFormat(Qt::PlainText);
    button(Yes)->setText(QStringLiteral("はい(&Y)"));
    button(No)->setText(QStringLiteral("いいえ(&N)"));
    if (cancel) {
      button(Cancel)->setText(QStringLiteral("キャンセル"));
      setEscapeButton(button(Cancel));
    }
  }

 protected:
  // Without the Cancel button, closing the box is refused, so the box can only end through Yes or
  // No.
  void closeEvent(QCloseEvent* e) override {
    if (closable_)
      QMessageBox::closeEvent(e);
    else
      e->ignore();
  }
  void keyPressEvent(QKeyEvent* e) override {
    // Escape is swallowed here only when the box has no Cancel button; otherwise Qt's handling
    // maps it to the escape button set above.
    if (!closable_ && e->key() == Qt::Key_Escape) return;
    QMessageBox::keyPressEvent(e);
  }

 private:
  bool closable_;
};

// The colour value (red + green × 256 + blue × 65536) of a script's colour:
// "#RRGGBB", else an integer ("$" hexadecimal too), else 0.
QColor ColourOfText(const std::string& text) {
  int64_t v = 0;
  // Only a seven-character text starting with '#' takes the hexadecimal path; "#FF8000" gives red
  // 255, green 128, blue 0.
  if (text.size() == 7 && text[0] == '#') {
    bool ok = false;
    const int rgb = QString::fromLatin1(text.substr(1).c_str()).toInt(&ok, 16);
    // Hex digits that fail to parse give black rather than falling through to the integer form.
    return ok ? QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF) : QColor(Qt::black);
  }
  // The integer form keeps red in the low byte: 255 is red, 65280 is green and 16711680 is blue;
  // unparsable text gives 0, which is black.
  if (!ParseIntegerText(text, v)) v = 0;
  return QColor(static_cast<int>(v & 0xFF), static_cast<int>((v >> 8) & 0xFF), static_cast<int>((v >> 16) & 0xFF));
}

// An undefined variable reads as empty text, so callers fall back to their defaults.
std::string VariableText(Interp& in, const char* name) {
  THashNode* v = FindWord(in, name);
  return v ? v->Value : std::string();
}

// A native path shown to the script: CP932.
std::string ScriptName(const QString& native) { return ScriptPath(QFile::encodeName(native).toStdString()); }

QFileDialog* NewFileDialog(QWidget* parent, const std::string& filter, const std::string& initial) {
  auto* d = new QFileDialog(parent);
  // The callers hold the dialog in a unique_ptr, so it must not also delete itself when it closes.
  d->setAttribute(Qt::WA_DeleteOnClose, false);
  d->setOption(QFileDialog::DontUseNativeDialog);
  // Browsing starts in the process's current directory unless an initial file is selected below.
  d->setDirectory(QDir::currentPath());
  if (!filter.empty()) d->setNameFilters(NameFilters(FromSjis(filter)));
  if (!initial.empty()) d->selectFile(QFile::decodeName(QByteArray::fromStdString(NativePath(initial))));
  return d;
}

}  // namespace

// The error dialog is a child of the main window, so the QPointer goes null if the window is
// destroyed first.
QtHost::QtHost(TfrmMoru& main_window) : main_(main_window), error_dialog_(new TfrmError(&main_window)) {
  error_dialog_->CentreOver(main_);
  // The user closing the window ends the run: a dialog it left open (the
  // debug window at a stop) must not keep the run waiting.
  main_.SetClosedHook([this] { CloseOpenDialogs(); });
}

QtHost::~QtHost() {
  // The hook captures this host, so it is cleared before the host goes away.
  main_.SetClosedHook(nullptr);
  // Deleting through data() is a no-op when the main window has already destroyed the dialog and
  // the QPointer is null.
  delete error_dialog_.data();
  delete progress_.data();
}

// Without a running interpreter, the style keeps the main window's font and the default colour.
DialogStyle QtHost::CurrentStyle() const {
  DialogStyle style;
  style.font = main_.font();
  Interp* in = Run();
  if (!in) return style;
  FontChoice font = ResolveFontSpec(VariableText(*in, "文字書体"_sj));
  // A font text that names no size takes 文字サイズ instead; a value that is missing, zero, negative or
  // above 4096 becomes 12, so "0" yields 12.
  if (font.size <= 0) {
    int64_t size = 12;
    if (!ParseIntegerText(VariableText(*in, "文字サイズ"_sj), size) || size <= 0 || size > 4096) size = 12;
    font.size = static_cast<int>(size);
  }
  style.font = QtFont(font);
  style.colour = ColourOfText(VariableText(*in, "文字色"_sj));
  int64_t ime = 0;
  // Only a trimmed value of 1 to 4 turns the input method on; anything else, including empty text,
  // leaves it off.
  style.inputMethod = ParseIntegerText(Trim(VariableText(*in, "ダイアログIMEの状態"_sj)), ime) && ime >= 1 && ime <= 4;
  return style;
}

QString QtHost::Caption(const std::string& caption) const {
  return caption.empty() ? main_.AppTitle() : FromSjis(caption);
}

// The dialog is pushed before exec and popped after it returns, so nested dialogs form a stack
// that CloseOpenDialogs can end from the top down.
int QtHost::Exec(QDialog& dialog) {
  open_.emplace_back(&dialog);
  int r = dialog.exec();
  open_.pop_back();
  return r;
}

// This is the same tracking as Exec, for dialogs that run themselves through their own Run method;
// Run's result is passed back unchanged.
template <class F>
auto QtHost::Tracked(QDialog& dialog, F&& run) {
  open_.emplace_back(&dialog);
  auto r = run();
  open_.pop_back();
  return r;
}

void QtHost::ShowMessage(const std::string& text) {
  TfrmMsgBox box(&main_);
  ApplyStyle(*box.lblMsg(), CurrentStyle());
  box.SetMessage(FromSjis(text));
  box.Arrange(main_.AppTitle());
  Exec(box);
}

void QtHost::ShowWarning(const std::string& text, const std::string& caption) {
  // The caption is used as given, with no fallback to the application title as the questions have.
  QMessageBox box(QMessageBox::Warning, FromSjis(caption), FromSjis(text), QMessageBox::Ok, &main_);
  box.setTextFormat(Qt::PlainText);
  Exec(box);
}

bool QtHost::AskYesNo(const std::string& text, const std::string& caption) {
  QuestionBox box(Caption(caption), FromSjis(text), false, &main_);
  Exec(box);
  // This box cannot be cancelled or closed, so the clicked button is Yes or No.
  return box.clickedButton() == box.button(QMessageBox::Yes);
}

YesNoCancel QtHost::AskYesNoCancel(const std::string& text, const std::string& caption) {
  QuestionBox box(Caption(caption), FromSjis(text), true, &main_);
  Exec(box);
  if (box.clickedButton() == box.button(QMessageBox::Yes)) return YesNoCancel::Yes;
  if (box.clickedButton() == box.button(QMessageBox::No)) return YesNoCancel::No;
  // Cancel covers the Cancel button and Escape, which is mapped to it.
  return YesNoCancel::Cancel;
}

bool QtHost::AskLine(const std::string& prompt, const std::string& initial, std::string& answer) {
  TfrmInputBox box(&main_);
  QString typed;
  bool ok = Tracked(
      box, [&] { return box.Run(main_.AppTitle(), FromSjis(prompt), FromSjis(initial), CurrentStyle(), typed); });
  if (ok) answer = ToSjis(typed);
  return ok;
}

bool QtHost::AskList(const std::string& message, const std::vector<std::string>& choices, const std::string& initial,
                     bool editable, std::string& answer) {
  TfrmSelectDialog box(&main_);
  QString chosen;
  bool ok = Tracked(box, [&] {
    return box.Run(main_.AppTitle(), FromSjis(message), FromSjisList(choices), FromSjis(initial), editable,
                   CurrentStyle(), chosen);
  });
  if (ok) answer = ToSjis(chosen);
  return ok;
}

bool QtHost::AskButtons(const std::string& message, const std::vector<std::string>& choices, std::string& answer) {
  TfrmSelectButton box(&main_);
  box.Arrange(main_.AppTitle(), FromSjis(message), FromSjisList(choices), CurrentStyle(), main_.width());
  // The answer is the script's own choice, not the text shown on the button.
  const int chosen = Tracked(box, [&] { return box.Run(); });
  // A result outside the choices' range, such as a negative one, counts as no answer.
  if (chosen < 0 || static_cast<std::size_t>(chosen) >= choices.size()) return false;
  answer = choices[static_cast<std::size_t>(chosen)];
  return true;
}

// The four answers in a button box titled with the runtime and the action
// (the question's first line); Enter answers いいえ, the safe answer.
SecurityAnswer QtHost::AskSecurity(const std::string& question) {
  const std::vector<std::string> captions = {"はい"_sj, "いいえ"_sj, "全てはい"_sj, "全ていいえ"_sj};
  // The title takes the question's first line, trimmed: "Delete file\nfoo.txt" gives "Delete
  // file".
  const QString action = FromSjis(question).section(QLatin1Char('\n'), 0, 0).trimmed();
  TfrmSelectButton box(&main_);
  box.Arrange(QStringLiteral("moruka セキュリティの確認 - ") + action, FromSjis(question), FromSjisList(captions),
              CurrentStyle(), main_.width());
  // Index 1 is いいえ, which makes Enter answer No.
  box.Buttons()[1]->setDefault(true);
  box.Buttons()[1]->setFocus();
  // Index 1 and any other result, such as closing the box, fall to No.
  switch (Tracked(box, [&] { return box.Run(); })) {
    case 0:
      return SecurityAnswer::Yes;
    case 2:
      return SecurityAnswer::AllYes;
    case 3:
      return SecurityAnswer::AllNo;
    default:
      return SecurityAnswer::No;
  }
}

bool QtHost::EditMemo(const std::string& text, std::string& answer, const std::string& caption) {
  TfrmMemoDialog box(&main_);
  if (!caption.empty()) box.setWindowTitle(FromSjis(caption));
  QString edited;
  bool ok = Tracked(box, [&] { return box.Run(FromSjis(text), CurrentStyle(), edited); });
  // The edited text is stored with CR LF line breaks even when the dialog is not accepted; the
  // return value tells the caller whether it was.
  answer = ToSjisLines(edited);
  return ok;
}

bool QtHost::PickColour(int64_t& colour) {
  QColorDialog box(&main_);
  box.setOption(QColorDialog::DontUseNativeDialog);
  if (Exec(box) != QDialog::Accepted) return false;
  const QColor c = box.selectedColor();
  // Red 255, green 128 and blue 0 give 255 + 32768 = 33023.
  colour = c.red() + c.green() * 256 + c.blue() * 65536;
  return true;
}

bool QtHost::PickFont(FontChoice& font) {
  QFontDialog box(CurrentStyle().font, &main_);
  box.setOption(QFontDialog::DontUseNativeDialog);
  if (Exec(box) != QDialog::Accepted) return false;
  const QFont f = box.selectedFont();
  font.face = ToSjis(f.family());
  font.bold = f.bold();
  font.italic = f.italic();
  font.underline = f.underline();
  // A pixel-sized font is converted at 96 dpi, so 16 px becomes 12 pt; a font with neither a point
  // size nor a pixel size reports 0.
  font.size = f.pointSize() > 0 ? f.pointSize() : (f.pixelSize() > 0 ? f.pixelSize() * 72 / 96 : 0);
  return true;
}

bool QtHost::PickOpenFiles(const std::string& filter, const std::string& initial, std::vector<std::string>& files) {
  std::unique_ptr<QFileDialog> box(NewFileDialog(&main_, filter, initial));
  box->setAcceptMode(QFileDialog::AcceptOpen);
  box->setFileMode(QFileDialog::ExistingFiles);
  if (Exec(*box) != QDialog::Accepted) return false;
  files.clear();
  for (const QString& f : box->selectedFiles()) files.push_back(ScriptName(f));
  // Accepting with no files selected also reports false.
  return !files.empty();
}

bool QtHost::PickSaveFile(const std::string& filter, const std::string& defaultExt, const std::string& initial,
                          std::string& file) {
  std::unique_ptr<QFileDialog> box(NewFileDialog(&main_, filter, initial));
  box->setAcceptMode(QFileDialog::AcceptSave);
  box->setFileMode(QFileDialog::AnyFile);
  box->setDefaultSuffix(FromSjis(defaultExt));
  if (Exec(*box) != QDialog::Accepted || box->selectedFiles().isEmpty()) return false;
  file = ScriptName(box->selectedFiles().first());
  return true;
}

bool QtHost::PickFolder(const std::string& root, std::string& folder) {
  std::unique_ptr<QFileDialog> box(NewFileDialog(&main_, "", ""));
  box->setFileMode(QFileDialog::Directory);
  box->setOption(QFileDialog::ShowDirsOnly);
  box->setWindowTitle(main_.AppTitle());
  // The root becomes an absolute native path; with an empty root, browsing is not limited.
  const std::string top = root.empty() ? std::string() : AbsolutePath(NativePath(root));
  if (!top.empty()) {
    // The user stays under the root: leaving it leads back there.
    const QString rootDir = QString::fromStdString(top);
    // Browsing starts at the root when the current folder lies outside it.
    if (!PathInside(CurrentFolder(), top)) box->setDirectory(rootDir);
    QObject::connect(box.get(), &QFileDialog::directoryEntered, box.get(), [&box, top, rootDir](const QString& dir) {
      // Each folder the user enters is checked, and any folder outside the root sends the dialog
      // back to the root.
      if (!PathInside(AbsolutePath(dir.toStdString()), top)) box->setDirectory(rootDir);
    });
  }
  if (Exec(*box) != QDialog::Accepted || box->selectedFiles().isEmpty()) return false;
  const std::string chosen = AbsolutePath(QFile::encodeName(box->selectedFiles().first()).toStdString());
  // The chosen path is checked again, because a path typed by hand can point outside the root
  // without ever being entered.
  if (!top.empty() && !PathInside(chosen, top)) return false;
  // A trailing slash is added to mark a folder, except on "/" itself, which would otherwise become
  // "//".
  folder = ScriptPath(chosen == "/" ? chosen : chosen + "/");
  return true;
}

void QtHost::ShowProgress(const std::string& message, std::function<void()> onStop) {
  // Any progress window already shown is replaced by the new one.
  delete progress_.data();
  progress_ = new TfrmProg(&main_);
  progress_->Start(FromSjis(message), std::move(onStop));
}

void QtHost::SetProgressMessage(const std::string& message) {
  if (progress_) progress_->SetMessage(FromSjis(message));
}

void QtHost::SetProgress(int64_t position, int64_t maximum) {
  if (progress_) progress_->SetPosition(position, maximum);
}

// After deletion the QPointer reads null, so later progress updates do nothing until ShowProgress
// is called again.
void QtHost::CloseProgress() { delete progress_.data(); }

void QtHost::Output(const std::string& text) {
  // Text is drawn only while a run exists, since the drawing needs its interpreter.
  if (Interp* in = Run()) DrawShownText(*in, text);
}

ErrorChoice QtHost::ShowErrorDialog(const std::string& log, bool debug_button) {
  // When the main window has already destroyed the error dialog, the run simply stops.
  if (!error_dialog_) return ErrorChoice::Stop;
  return error_dialog_->Run(FromSjis(log), debug_button);
}

std::unique_ptr<DebugFace> QtHost::MakeDebugFace() {
  // Debug dialogs go through Exec, so the end of the run closes them like any other dialog.
  return std::make_unique<WindowDebugFace>(*this, main_, [this](QDialog& d) { return Exec(d); });
}

void QtHost::PumpEvents() { QCoreApplication::processEvents(); }

// The beep is always reported as done.
bool QtHost::Beep() {
  QApplication::beep();
  return true;
}

void QtHost::ShowMainWindow() { main_.show(); }

// Each tracked dialog is ended with Rejected, which makes its exec return; dialogs already
// destroyed read as null and are skipped.
void QtHost::CloseOpenDialogs() {
  // Newest first.
  for (auto it = open_.rbegin(); it != open_.rend(); ++it)
    if (*it) (*it)->done(QDialog::Rejected);
}

void QtHost::CloseMainWindow() {
  // Dialogs still open (the run ends inside a handler) close first.
  CloseOpenDialogs();
  // The window closes only after its modal dialogs have returned from their loops.
  main_.close();
}

}  // namespace moruka
