// The list choice: layout, clicks and keys of the list and the answer field.
#include "gui/dialogs/select_dialog.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <algorithm>

namespace moruka {

namespace {
constexpr int kMargin = 8;
constexpr int kListWidth = 265, kListHeight = 169;
constexpr int kButtonStep = 96;
constexpr int kMinClientWidth = 280;
}  // namespace

TfrmSelectDialog::TfrmSelectDialog(QWidget* parent) : QDialog(parent) {
  label_ = new QLabel(this);
  label_->setTextFormat(Qt::PlainText);
  label_->move(kMargin, kMargin);
  list_ = new QListWidget(this);
  list_->resize(kListWidth, kListHeight);
  // The filters on the list and the edit catch Enter, Escape and type-ahead before those widgets
  // or the dialog handle them.
  list_->installEventFilter(this);
  edit_ = new QLineEdit(this);
  edit_->resize(kListWidth, edit_->sizeHint().height());
  edit_->installEventFilter(this);
  const OkCancelPanel buttons = NewOkCancelPanel(this, kButtonStep);
  panel_ = buttons.panel;
  btn_ok_ = buttons.ok;
  btn_cancel_ = buttons.cancel;
  // Neither button becomes default on focus; Enter reaches OK only through the event filter.
  btn_ok_->setAutoDefault(false);
  btn_cancel_->setAutoDefault(false);
  connect(btn_ok_, &QPushButton::clicked, this, &TfrmSelectDialog::Ok);
  connect(btn_cancel_, &QPushButton::clicked, this, &TfrmSelectDialog::Cancel);
  // A single click copies the item's text into the answer field without closing.
  connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) { edit_->setText(item->text()); });
  connect(list_, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
    edit_->setText(item->text());
    Ok();
  });
  // Closing the window (and Escape outside the list and edit) cancels too.
  connect(this, &QDialog::rejected, this, [this] { edit_->clear(); });
}

void TfrmSelectDialog::Ok() {
  // Run sets cancelled_ to true before exec, so only this path counts as OK; any other way out is
  // cancel.
  cancelled_ = false;
  accept();
}

void TfrmSelectDialog::Cancel() {
  // cancelled_ stays true from Run; the cleared field makes the answer empty.
  edit_->clear();
  reject();
}

bool TfrmSelectDialog::eventFilter(QObject* watched, QEvent* event) {
  // Only key presses are intercepted; every other event goes to the base filter.
  if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  // Enter in either the list or the edit accepts whatever the answer field holds, even when it is
  // read-only or empty.
  if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
    Ok();
    return true;
  }
  if (key->key() == Qt::Key_Escape) {
    Cancel();
    return true;
  }
  // Type-ahead applies only in the list; printable keys in the edit are typed normally.
  if (watched == list_ && !key->text().isEmpty() && key->text()[0].isPrint()) {
    // Type-ahead by the first character only; no match leaves no selection.
    const QChar typed = key->text()[0];
    // The selection is cleared first, so a character with no match leaves no current row. A match
    // moves the row but does not copy the text into the field.
    list_->setCurrentRow(-1);
    list_->clearSelection();
    for (int i = 0; i < list_->count(); ++i)
      if (list_->item(i)->text().startsWith(typed)) {
        list_->setCurrentRow(i);
        break;
      }
    // The key is consumed, so the list's own keyboard search does not also run.
    return true;
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmSelectDialog::Arrange(const QString& caption) {
  setWindowTitle(caption);
  label_->adjustSize();
  const QRect label = label_->geometry();
  // Width is at least 280; the list and edit span it minus both margins. A 100 px label at x 8
  // gives 116, raised to 280, with an inner width of 264.
  const int client_width = std::max(label.width() + 2 * label.x(), kMinClientWidth);
  const int inner = client_width - 2 * label.x();
  // The list sits under the label with a gap equal to the label's top margin; the edit and panel
  // follow with the same gap.
  list_->setGeometry(label.x(), label.height() + 2 * label.y(), inner, kListHeight);
  const int edit_top = list_->y() + list_->height() + label.y();
  edit_->setGeometry(label.x(), edit_top, inner, edit_->height());
  const int panel_top = edit_->y() + edit_->height() + label.y();
  panel_->move((client_width - panel_->width()) / 2, panel_top);
  FixAndCentre(*this, QSize(client_width, panel_top + panel_->height() + label.y()));
}

bool TfrmSelectDialog::Run(const QString& caption, const QString& message, const QStringList& choices,
                           const QString& initial, bool editable, const DialogStyle& style, QString& answer) {
  ApplyStyle(*label_, style);
  ApplyStyle(*edit_, style);
  ApplyInputMethod(*edit_, style);
  ApplyStyle(*list_, style);
  // The edit's height is taken again from its size hint after the style may have changed its font.
  edit_->resize(edit_->width(), edit_->sizeHint().height());
  label_->setText(message);
  list_->clear();
  list_->addItems(choices);
  edit_->setText(initial);
  // The dialog is reused, so read-only is set per call and reset to editable after exec.
  edit_->setReadOnly(!editable);
  Arrange(caption);
  cancelled_ = true;
  list_->setFocus();
  exec();
  edit_->setReadOnly(false);
  // A cancelled run returns an empty answer whatever the field held.
  if (cancelled_) edit_->clear();
  answer = edit_->text();
  return !cancelled_;
}

}  // namespace moruka
