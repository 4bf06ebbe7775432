// The debug window: what a stop shows, and the buttons that answer it.
#include "gui/dialogs/debug_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QTextBlock>
#include <QVBoxLayout>

#include "base/sjis_literal.h"
#include "core/host.h"
#include "gui/host/font_spec.h"
#include "gui/host/text_convert.h"
#include "gui/objects/events.h"

namespace moruka {

namespace {

// exec() results of the three answering buttons; any other close continues.
enum : int { kClosed = 0, kContinueResult = 1, kStepResult = 2, kStopResult = 3 };

// Pixel widths of the grid's four columns, in the order FillRows fills them: name, value, type,
// level. Together they come to 510, inside the window's initial width of 530.
constexpr int kColumnWidths[] = {87, 201, 158, 64};

// With autoDefault off, no button becomes the dialog's default when it has focus. Enter in the
// find edit then reaches returnPressed and Find, and does not close the window through 連続実行.
QPushButton* MakeButton(const QString& text, QWidget* parent) {
  auto* b = new QPushButton(text, parent);
  b->setAutoDefault(false);
  return b;
}

// The cell can be selected but not edited; its text is converted from Shift JIS bytes by Q.
QTableWidgetItem* Cell(const std::string& sjis) {
  auto* item = new QTableWidgetItem(Q(sjis));
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
  return item;
}

// No exception leaves a Qt slot: the window raises no errors of its own,
// and what fails (memory for a huge value) is left undone.
template <class F>
void Guarded(F&& f) {
  // Whatever f throws is swallowed here, so a failing fill or value display leaves the grid or
  // memo as it was.
  try {
    f();
  } catch (...) {
  }
}

}  // namespace

// The editor button stays disabled until SetEditorSync supplies a callback.
TfrmDebug::TfrmDebug(Host& host, QWidget* parent) : QDialog(parent), host_(host) {
  setWindowTitle(QStringLiteral("デバッグダイアログ"));
  resize(530, 563);

  lbl_line_no_ = new QLabel(QStringLiteral("現在の実行行:"), this);
  btn_editor_sync_ = MakeButton(QStringLiteral("エディタと同期(&E)"), this);
  btn_editor_sync_->setEnabled(false);
  auto* header = new QHBoxLayout;
  header->addWidget(lbl_line_no_);
  header->addStretch();
  header->addWidget(btn_editor_sync_);

  mem_line_ = new QPlainTextEdit;
  mem_line_->setReadOnly(true);
  mem_line_->setLineWrapMode(QPlainTextEdit::NoWrap);
  mem_line_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  mem_line_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // The Monospace hint and fixed pitch make any substitute font keep the columns of the program
  // text aligned.
  QFont font = QtFont(FontChoice{"ＭＳ ゴシック"_sj, false, false, false, 12});
  font.setStyleHint(QFont::Monospace);
  font.setFixedPitch(true);
  mem_line_->setFont(font);
  // Tab stops every eight space widths, so tabbed program text lines up as it would in a plain
  // editor.
  mem_line_->setTabStopDistance(8 * QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')));

  edt_find_ = new QLineEdit;
  // It has no parent yet; the layout reparents it once the dialog's layout is installed.
  btn_serch_ = MakeButton(QStringLiteral("実行"), nullptr);
  chk_view_ini_var_ = new QCheckBox(QStringLiteral("システム変数"));
  chk_view_gui_object_ = new QCheckBox(QStringLiteral("GUI部品"));
  chk_local_ = new QCheckBox(QStringLiteral("ローカル変数"));
  chk_local_->setChecked(true);
  cmb_run_control_ = new QComboBox;
  edt_tag_level_ = new QLineEdit(QStringLiteral("0"));
  edt_tag_level_->setMaximumWidth(40);
  auto* findRow = new QHBoxLayout;
  findRow->addWidget(edt_find_, 1);
  findRow->addWidget(btn_serch_);
  findRow->addWidget(chk_view_ini_var_);
  findRow->addWidget(chk_view_gui_object_);
  findRow->addWidget(chk_local_);
  auto* stackRow = new QHBoxLayout;
  stackRow->addWidget(new QLabel(QStringLiteral("実行制御：")));
  stackRow->addWidget(cmb_run_control_, 1);
  stackRow->addWidget(new QLabel(QStringLiteral("レベル")));
  stackRow->addWidget(edt_tag_level_);
  stackRow->addWidget(new QLabel(QStringLiteral("以上を表示")));

  // The grid starts with a single row because row 0 serves as the header; the real headers are
  // hidden, and FillRows writes Debugger::Header into that row.
  grd_var_ = new QTableWidget(1, 4);
  grd_var_->horizontalHeader()->hide();
  grd_var_->verticalHeader()->hide();
  grd_var_->setSelectionBehavior(QAbstractItemView::SelectRows);
  grd_var_->setSelectionMode(QAbstractItemView::SingleSelection);
  grd_var_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  for (int c = 0; c < 4; ++c) grd_var_->setColumnWidth(c, kColumnWidths[c]);
  // The filter routes Enter and Return in the grid to eventFilter, which opens the current row's
  // value.
  grd_var_->installEventFilter(this);

  auto* lower = new QWidget;
  auto* lowerLayout = new QVBoxLayout(lower);
  lowerLayout->setContentsMargins(0, 0, 0, 0);
  lowerLayout->addLayout(findRow);
  lowerLayout->addLayout(stackRow);
  lowerLayout->addWidget(grd_var_, 1);
  splitter_ = new QSplitter(Qt::Vertical);
  splitter_->addWidget(mem_line_);
  splitter_->addWidget(lower);
  // With collapsing off, neither the program text nor the variable pane can be dragged down to
  // zero height.
  splitter_->setChildrenCollapsible(false);

  btn_ok_ = MakeButton(QStringLiteral("連続実行(&O)"), this);
  btn_every_line_stop_ = MakeButton(QStringLiteral("一行毎に実行(&L)"), this);
  btn_close_ = MakeButton(QStringLiteral("実行中断(&C)"), this);
  btn_help_ = MakeButton(QStringLiteral("？"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btn_ok_);
  buttons->addWidget(btn_every_line_stop_);
  buttons->addWidget(btn_close_);
  buttons->addStretch();
  buttons->addWidget(btn_help_);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(header);
  layout->addWidget(splitter_, 1);
  layout->addLayout(buttons);

  // Run maps these result codes to DebugAnswer. Any other close, such as the close icon or Escape,
  // gives 0 and counts as continue.
  connect(btn_ok_, &QPushButton::clicked, this, [this] { done(kContinueResult); });
  connect(btn_every_line_stop_, &QPushButton::clicked, this, [this] { done(kStepResult); });
  connect(btn_close_, &QPushButton::clicked, this, [this] { done(kStopResult); });
  connect(btn_help_, &QPushButton::clicked, this, [this] {
    Guarded([this] {
      host_.ShowMessage(
          "デバッグダイアログ\r\n\r\nこれは、プログラムに不具合が起こったときに、\r\nプログラムを一行ずつ実行したり、\r\n実行中の変数の値を調べたりするのに便利です。"_sj);
    });
  });
  // Between stops debugger_ is null, so a click then does nothing.
  connect(btn_editor_sync_, &QPushButton::clicked, this, [this] {
    Guarded([this] {
      if (editor_sync_ && debugger_) editor_sync_(debugger_->Line());
    });
  });
  // System variables show by emptying the level; hiding them puts 0 back.
  connect(chk_view_ini_var_, &QCheckBox::toggled, this, [this](bool on) {
    // When the level text does not change (it is already empty, or already holds text),
    // textChanged does not fire. The explicit FillTable below still refreshes the grid in that
    // case.
    if (on)
      edt_tag_level_->clear();
    else if (edt_tag_level_->text().isEmpty())
      edt_tag_level_->setText(QStringLiteral("0"));
    FillTable();
  });
  connect(chk_view_gui_object_, &QCheckBox::toggled, this, [this] { FillTable(); });
  connect(chk_local_, &QCheckBox::toggled, this, [this] { FillTable(); });
  connect(edt_tag_level_, &QLineEdit::textChanged, this, [this] { FillTable(); });
  connect(edt_find_, &QLineEdit::textChanged, this, [this] { Find(); });
  connect(edt_find_, &QLineEdit::returnPressed, this, [this] { Find(); });
  connect(btn_serch_, &QPushButton::clicked, this, [this] { Find(); });
  connect(grd_var_, &QTableWidget::cellDoubleClicked, this, [this](int row, int) { ShowRowValue(row); });
  // Only a click on header row 0 sorts; clicks on variable rows just select them.
  connect(grd_var_, &QTableWidget::cellClicked, this, [this](int row, int column) {
    if (row == 0) SortBy(column);
  });
}

// Example: an owner frame at (100,50) of 800 × 600 and a 530 × 563 dialog give x = 100 + 270/2 =
// 235 and y = 50 + 37/2 = 68. A dialog larger than the owner gets a negative offset.
void TfrmDebug::CentreOver(const QWidget& owner) {
  const QRect frame = owner.frameGeometry();
  move(frame.x() + (frame.width() - width()) / 2, frame.y() + (frame.height() - height()) / 2);
}

// The button is enabled only when the function is non-empty; passing an empty function disables it
// again.
void TfrmDebug::SetEditorSync(std::function<void(int)> sync) {
  editor_sync_ = std::move(sync);
  btn_editor_sync_->setEnabled(static_cast<bool>(editor_sync_));
}

// Clear runs after the modal loop, whichever way it ended, so no pointer to this debugger outlives
// the stop. Example: closing with the close icon makes exec return 0, which falls to default and
// gives kContinue.
DebugAnswer TfrmDebug::Run(Debugger& debugger, const std::function<int(QDialog&)>& exec) {
  Load(debugger);
  const int result = exec ? exec(*this) : this->exec();
  Clear();
  switch (result) {
    case kStepResult:
      return DebugAnswer::kStep;
    case kStopResult:
      return DebugAnswer::kStop;
    default:
      return DebugAnswer::kContinue;
  }
}

// While loading_ is set, the textChanged that setText emits finds FillTable returning early, so
// the grid is filled once, after the level is settled.
void TfrmDebug::Load(Debugger& debugger) {
  debugger_ = &debugger;
  loading_ = true;
  // The level starts at 0 unless the system variables are asked for.
  if (edt_tag_level_->text().isEmpty() && !chk_view_ini_var_->isChecked()) edt_tag_level_->setText(QStringLiteral("0"));
  loading_ = false;
  FillTable();
  cmb_run_control_->clear();
  for (const std::string& name : debugger.RunStackNames()) cmb_run_control_->addItem(Q(name));
  // This selects the innermost (last) run-stack entry. With an empty stack count() − 1 is −1,
  // which leaves the combo without a selection.
  cmb_run_control_->setCurrentIndex(cmb_run_control_->count() - 1);
  lbl_line_no_->setText(QStringLiteral("現在の実行行:") + QString::number(debugger.Line()));
  ShowText();
  // A row the debugger picked takes precedence over a pending search text.
  if (!debugger.Picked().empty())
    PickRow(debugger.Picked());
  else if (!edt_find_->text().trimmed().isEmpty())
    Find();
}

// One row is kept for the header. A null debugger_ turns later FillTable, editor sync and value
// requests into no-ops.
void TfrmDebug::Clear() {
  grd_var_->clearContents();
  grd_var_->setRowCount(1);
  mem_line_->clear();
  cmb_run_control_->clear();
  debugger_ = nullptr;
}

void TfrmDebug::FillTable() {
  if (loading_ || !debugger_) return;
  Guarded([this] { FillRows(); });
}

// The row count is the number of rows plus one for the header, and at least 2. Zero variables give
// 2 rows (header and one empty row); three variables give 4. Updates are off while filling, so the
// grid repaints once rather than per cell.
void TfrmDebug::FillRows() {
  VariableFilter filter;
  filter.level = S(edt_tag_level_->text());
  filter.locals = chk_local_->isChecked();
  filter.guiObjects = chk_view_gui_object_->isChecked();
  const std::vector<VariableRow> rows = debugger_->Rows(filter);
  grd_var_->setUpdatesEnabled(false);
  grd_var_->clearContents();
  grd_var_->setRowCount(static_cast<int>(std::max<std::size_t>(rows.size() + 1, 2)));
  const std::vector<std::string> header = Debugger::Header();
  for (int c = 0; c < 4; ++c) grd_var_->setItem(0, c, Cell(header[static_cast<std::size_t>(c)]));
  for (std::size_t r = 0; r < rows.size(); ++r) {
    const int row = static_cast<int>(r) + 1;
    grd_var_->setItem(row, 0, Cell(rows[r].name));
    grd_var_->setItem(row, 1, Cell(rows[r].value));
    grd_var_->setItem(row, 2, Cell(rows[r].type));
    grd_var_->setItem(row, 3, Cell(rows[r].level));
  }
  grd_var_->setUpdatesEnabled(true);
  // This selects the first variable row, or the empty row when no variable matched.
  grd_var_->selectRow(1);
}

// Without a matching block the cursor stays at the document start, so the view opens at the top.
void TfrmDebug::ShowText() {
  mem_line_->setPlainText(Q(debugger_->ShownText()));
  // The running line is the block behind its own number.
  const QString number = QString::number(debugger_->Line()) + QLatin1Char(':');
  QTextCursor cursor(mem_line_->document());
  for (QTextBlock b = mem_line_->document()->begin(); b.isValid(); b = b.next()) {
    if (!b.text().startsWith(number)) continue;
    cursor.setPosition(b.position());
    // length() counts the block separator, so − 1 selects the line's text without its break.
    cursor.setPosition(b.position() + b.length() - 1, QTextCursor::KeepAnchor);
    break;
  }
  mem_line_->setTextCursor(cursor);
  mem_line_->centerCursor();
  mem_line_->setFocus();
}

// An empty or blank search leaves the selection as it is.
void TfrmDebug::Find() {
  const std::string prefix = S(edt_find_->text().trimmed());
  if (prefix.empty()) return;
  std::vector<VariableRow> names;
  for (int r = 1; r < grd_var_->rowCount(); ++r)
    names.push_back({grd_var_->item(r, 0) ? S(grd_var_->item(r, 0)->text()) : std::string(), {}, {}, {}});
  // FindRow indexes the name list, which starts at grid row 1, hence the + 1 below. A negative
  // result leaves the selection unchanged.
  const int found = Debugger::FindRow(names, prefix);
  if (found < 0) return;
  grd_var_->selectRow(found + 1);
  grd_var_->scrollToItem(grd_var_->item(found + 1, 0));
  // Focus returns to the edit, for example after clicking 実行, so typing can go on refining the
  // prefix.
  edt_find_->setFocus();
}

// The first row whose name equals the picked name exactly is selected; without one, the selection
// from FillRows stays.
void TfrmDebug::PickRow(const std::string& name) {
  for (int r = 1; r < grd_var_->rowCount(); ++r) {
    if (grd_var_->item(r, 0) && S(grd_var_->item(r, 0)->text()) == name) {
      grd_var_->selectRow(r);
      grd_var_->scrollToItem(grd_var_->item(r, 0));
      return;
    }
  }
}

// Header row 0, a currentRow of −1 and rows without a name cell open nothing.
void TfrmDebug::ShowRowValue(int row) {
  if (row < 1 || !debugger_ || !grd_var_->item(row, 0)) return;
  Guarded([this, row] { ShowValueMemo(row); });
}

void TfrmDebug::ShowValueMemo(int row) {
  const std::string name = S(grd_var_->item(row, 0)->text());
  std::string value, edited;
  // The row's value is cut; the memo shows it whole.
  if (!debugger_->FullValue(name, value))
    value = S(grd_var_->item(row, 1) ? grd_var_->item(row, 1)->text() : QString());
  host_.EditMemo(value, edited, name);
}

// One direction flag serves every column and flips on each click. The first click sorts ascending;
// clicking column 0 and then column 1 sorts column 1 descending.
void TfrmDebug::SortBy(int column) {
  SortGridRows(grd_var_, column, sort_descending_);
  sort_descending_ = !sort_descending_;
  grd_var_->selectRow(1);
}

// Enter is consumed here, so it opens the value rather than reaching the dialog.
bool TfrmDebug::eventFilter(QObject* watched, QEvent* event) {
  if (watched == grd_var_ && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      ShowRowValue(grd_var_->currentRow());
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- the face

WindowDebugFace::WindowDebugFace(Host& host, QWidget& mainWindow, std::function<int(QDialog&)> exec)
    : host_(host), main_(&mainWindow), exec_(std::move(exec)) {}

// If the window is already gone, for example destroyed with the main window, the QPointer is null
// and the delete does nothing.
WindowDebugFace::~WindowDebugFace() { delete window_.data(); }

// The window is made lazily at the first stop and reused after that. It is centred only at
// creation, so where the user moves it persists across stops. The stop reason is not used.
DebugAnswer WindowDebugFace::Show(Debugger& debugger, StopReason) {
  if (!window_) {
    window_ = new TfrmDebug(host_, main_.data());
    if (main_) window_->CentreOver(*main_);
  }
  return window_->Run(debugger, exec_);
}

}  // namespace moruka
