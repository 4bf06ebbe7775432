// The button choice: one button per choice, in a row or a column.
#include "gui/dialogs/button_dialog.h"

#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <algorithm>

namespace moruka {

namespace {
// Choices beyond this count are dropped and get no button.
constexpr int kMaxButtons = 50;
}  // namespace

TfrmSelectButton::TfrmSelectButton(QWidget* parent) : QDialog(parent) {
  label_ = new QLabel(this);
  label_->setTextFormat(Qt::PlainText);
  label_->move(8, 8);
}

void TfrmSelectButton::Arrange(const QString& caption, const QString& message, const QStringList& choices,
                               const DialogStyle& style, int mainClientWidth) {
  setWindowTitle(caption);
  ApplyStyle(*label_, style);
  label_->setText(message);
  label_->adjustSize();
  // Arrange may be called again on the same dialog, so the previous buttons are deleted first.
  for (QPushButton* b : buttons_) delete b;
  buttons_.clear();
  const QStringList shown = choices.mid(0, kMaxButtons);
  chosen_ = -1;

  const QFontMetrics metrics(label_->font());
  const int lt = label_->y(), ll = label_->x();
  const int lw = label_->width(), lh = label_->height();
  const int h = metrics.height();
  // `p` is the pitch between stacked buttons, twice the line height; each button is 0.8 of it
  // tall.
  const int p = static_cast<int>(2.0 * h);
  const int n = static_cast<int>(shown.size());
  int w = 30;
  for (const QString& c : shown) w = std::max(w, metrics.horizontalAdvance(c));
  // The button width is the widest choice, but at least 30, plus 30 percent: a widest choice of
  // 100 gives 130.
  w = static_cast<int>(1.3 * w);
  int client_width, x0;
  if (lw < w) {
    client_width = w + 16;
    x0 = 8;
  } else {
    client_width = lw + 16;
    x0 = (client_width - w) / 2;
  }
  const int button_height = static_cast<int>(0.8 * p);
  // Buttons go in a row when they fit in 80 percent of the main client width at a pitch of 1.1
  // widths. With 800 and w = 130, four buttons (572) fit in a row, but five (715) stack.
  const bool side_by_side = 0.8 * mainClientWidth > n * w * 1.1;
  int client_height;
  for (int i = 0; i < n; ++i) {
    auto* b = new QPushButton(ButtonText(shown[i]), this);
    b->setFont(label_->font());
    // With autoDefault off, a button does not become the default just by getting focus.
    b->setAutoDefault(false);
    if (side_by_side)
      b->setGeometry(static_cast<int>(i * w * 1.1 + 8), 2 * lt + lh, w, button_height);
    else
      b->setGeometry(x0, lh + 2 * lt + i * p, w, button_height);
    // `chosen_` is set before accept so that Run returns this index.
    connect(b, &QPushButton::clicked, this, [this, i] {
      chosen_ = i;
      accept();
    });
    b->show();
    buttons_.push_back(b);
  }
  if (side_by_side) {
    client_width = n == 1 ? static_cast<int>(w + 16) : static_cast<int>(n * w * 1.1 + 16);
    client_width = std::max(client_width, lw + ll + 8);
    client_height = p + 2 * lt + lh;
  } else {
    client_height = n * p + lh + 2 * lt;
  }
  // Only the stacked layout keeps its top on screen; a row is centred without that limit.
  FixAndCentre(*this, QSize(client_width, client_height), !side_by_side);
}

int TfrmSelectButton::Run() {
  // If the dialog closes without a button click, for example with Escape, `chosen_` stays -1.
  chosen_ = -1;
  exec();
  return chosen_;
}

}  // namespace moruka
