// The memo editor: its popup menu, loading and saving text files.
#include "gui/dialogs/memo_dialog.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/encoding.h"
#include "platform/paths.h"

namespace moruka {

namespace {
// Label and pattern alternate, in the form NameFilters reads.
const char kTextFilter[] = "*.txt|*.txt|すべてのファイル|*.*";

// The picked text file, or empty: a non-native picker in the current folder.
QString PickTextFile(QWidget* parent, bool save) {
  // Cancelling or selecting nothing returns an empty string. In save mode, a name typed without a
  // suffix gets ".txt".
  QFileDialog d(parent);
  d.setOption(QFileDialog::DontUseNativeDialog);
  d.setDirectory(QDir::currentPath());
  d.setNameFilters(NameFilters(QString::fromUtf8(kTextFilter)));
  d.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  d.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
  d.setDefaultSuffix(QStringLiteral("txt"));
  if (d.exec() != QDialog::Accepted || d.selectedFiles().isEmpty()) return QString();
  return d.selectedFiles().first();
}
}  // namespace

// Pairs are read as label then patterns, and an unpaired last piece is ignored. Example:
// "*.txt|*.txt|すべてのファイル|*.*" yields "*.txt (*.txt)" and "すべてのファイル (*.*)", because "*.txt" does not
// end with "(*.txt)". A ';' between patterns becomes the space Qt expects.
QStringList NameFilters(const QString& filter) {
  const QStringList parts = filter.split(QLatin1Char('|'));
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString patterns = parts[i + 1];
    patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
    // A label that already ends with its patterns ("txt 形式(*.txt)") is
    // shown as it is; Qt reads the patterns from its parentheses.
    if (parts[i].endsWith(QLatin1Char('(') + patterns + QLatin1Char(')')))
      out << parts[i];
    else
      out << parts[i] + QStringLiteral(" (") + patterns + QLatin1Char(')');
  }
  return out;
}

// 読込 and 保存 leave the dialog open. Only キャンセル sets cancelled_ and empties the memo; OK accepts the
// text as it is.
TfrmMemoDialog::TfrmMemoDialog(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("メモ帳"));
  memo_ = new QPlainTextEdit(this);
  memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  memo_->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(memo_, &QWidget::customContextMenuRequested, this, &TfrmMemoDialog::ShowMenu);
  btn_load_ = new QPushButton(QStringLiteral("読込"), this);
  btn_save_ = new QPushButton(QStringLiteral("保存"), this);
  btn_ok_ = new QPushButton(QStringLiteral("&OK"), this);
  btn_cancel_ = new QPushButton(QStringLiteral("キャンセル(&C)"), this);
  for (QPushButton* b : {btn_load_, btn_save_, btn_ok_, btn_cancel_}) b->setAutoDefault(false);
  auto* panel = new QHBoxLayout;
  panel->addWidget(btn_load_);
  panel->addWidget(btn_save_);
  panel->addStretch();
  panel->addWidget(btn_ok_);
  panel->addWidget(btn_cancel_);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 4);
  layout->addWidget(memo_);
  layout->addLayout(panel);
  connect(btn_ok_, &QPushButton::clicked, this, &QDialog::accept);
  connect(btn_cancel_, &QPushButton::clicked, this, [this] {
    cancelled_ = true;
    memo_->clear();
    reject();
  });
  connect(btn_load_, &QPushButton::clicked, this, &TfrmMemoDialog::Load);
  connect(btn_save_, &QPushButton::clicked, this, &TfrmMemoDialog::Save);
  // FixAndCentre fixes the size at 400 × 300 and centres the window. The minimum and maximum set
  // afterwards make it resizable again, down to 200 × 120. In the other order, the fixed size
  // would override them.
  resize(400, 300);
  FixAndCentre(*this, size());
  setMinimumSize(200, 120);
  setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
}

// The menu is built afresh for each request and blocks until an item is chosen or it is dismissed.
void TfrmMemoDialog::ShowMenu(const QPoint& at) {
  QMenu menu(this);
  menu.addAction(QStringLiteral("元に戻す"), memo_, &QPlainTextEdit::undo);
  menu.addAction(QStringLiteral("コピー"), memo_, &QPlainTextEdit::copy);
  menu.addAction(QStringLiteral("切り取り"), memo_, &QPlainTextEdit::cut);
  menu.addAction(QStringLiteral("貼り付け"), memo_, &QPlainTextEdit::paste);
  menu.addAction(QStringLiteral("全て選択"), memo_, &QPlainTextEdit::selectAll);
  menu.exec(memo_->mapToGlobal(at));
}

// Text files hold CP932 bytes, as every file the runtime writes.
void TfrmMemoDialog::Load() {
  // A cancelled pick or a failed read leaves the memo unchanged.
  const QString name = PickTextFile(this, false);
  std::string bytes;
  if (name.isEmpty() || !ReadWholeFile(name.toStdString(), bytes)) return;
  memo_->setPlainText(QString::fromStdString(Utf8FromSjis(bytes)));
}

// The text is converted to Shift JIS first, and each LF is then widened to CRLF byte by byte. Byte
// 0x0A is never a Shift JIS trail byte, so only line ends change.
void TfrmMemoDialog::Save() {
  const QString name = PickTextFile(this, true);
  if (name.isEmpty()) return;
  std::string text = SjisFromUtf8(memo_->toPlainText().toStdString());
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  ReplaceFile(RealTargetPath(name.toStdString()), crlf);
}

// cancelled_ is reset before each modal loop. Only the キャンセル button sets it, so the answer is
// whatever text the memo holds when the loop ends.
bool TfrmMemoDialog::Run(const QString& text, const DialogStyle& style, QString& answer) {
  ApplyStyle(*memo_, style);
  ApplyInputMethod(*memo_, style);
  memo_->setPlainText(text);
  cancelled_ = false;
  memo_->setFocus();
  exec();
  answer = memo_->toPlainText();
  return !cancelled_;
}

}  // namespace moruka
