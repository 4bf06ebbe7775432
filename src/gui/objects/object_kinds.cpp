// The controls behind the 24 kinds, their creation sizes and their reset.
#include "gui/objects/object_kinds.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTableWidget>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTreeWidget>

#include "base/sjis_literal.h"
#include "gui/objects/widgets.h"

namespace moruka {

int KindOfName(const std::string& name) {
  for (int k = 0; k < kKindCount; ++k)
    if (name == ObjectKindNames[k]) return k;
  return -1;
}

QFont MainWindowFont() { return MakeFont(ParseFontSpec("ＭＳ Ｐゴシック"_sj), 9); }

namespace {

// Width and height at creation, by kind; 0 height: the font's line + 8.
struct CreationRow {
  int width, height;
};
constexpr CreationRow kCreationSizes[kKindCount] = {
    {75, 25},    // ボタン
    {121, 0},    // エディタ
    {105, 105},  // イメージ
    {121, 17},   // バー
    {145, 0},    // コンボ
    {121, 97},   // リスト
    {185, 89},   // メモ
    {320, 240},  // フォーム (client)
    {320, 120},  // グリッド
    {0, 0},      // ラベル: sized to its caption
    {97, 17},    // チェック
    {100, 100},  // トラック
    {100, 100},  // アニメ
    {0, 0},      // メニュー
    {300, 150},  // ブラウザ
    {185, 41},   // パネル
    {185, 89},   // Tエディタ
    {185, 105},  // ラジオ
    {300, 200},  // スクロール
    {289, 193},  // タブページ
    {121, 97},   // ツリー
    {185, 89},   // リッチエディタ
    {5, 5},      // スプリッター
    {0, 0},      // ポップアップ
};

void ApplyTextColour(QWidget* w, unsigned colour) {
  QPalette p = w->palette();
  p.setColor(QPalette::WindowText, ToQColor(colour));
  p.setColor(QPalette::Text, ToQColor(colour));
  p.setColor(QPalette::ButtonText, ToQColor(colour));
  w->setPalette(p);
}

}  // namespace

QSize CreationSize(int kind, const QFont& font) {
  const CreationRow& row = kCreationSizes[kind];
  int h = row.height ? row.height : QFontMetrics(font).height() + 8;
  return QSize(row.width, h);
}

namespace {

// A plain-text box that scrolls both ways and never wraps (メモ, Tエディタ).
QPlainTextEdit* ScrolledPlainText(QWidget* parent) {
  auto* m = new QPlainTextEdit(parent);
  m->setLineWrapMode(QPlainTextEdit::NoWrap);
  m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  return m;
}

QWidget* MakeGrid(QWidget* parent) {
  auto* g = new QTableWidget(1, 5, parent);
  g->horizontalHeader()->hide();
  g->verticalHeader()->hide();
  g->setSelectionBehavior(QAbstractItemView::SelectRows);
  g->setSelectionMode(QAbstractItemView::SingleSelection);
  g->setEditTriggers(QAbstractItemView::NoEditTriggers);
  return g;
}

QWidget* MakeLabel(const TextStyle& style, QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setTextFormat(Qt::PlainText);
  // Transparent from the start, and 透過処理 reads so.
  l->setAttribute(Qt::WA_TranslucentBackground);
  l->setProperty("moruka_transparent", true);
  ApplyTextColour(l, style.colour);
  return l;
}

QWidget* MakeRichEdit(QWidget* parent) {
  auto* r = new QTextEdit(parent);
  r->setAcceptRichText(true);
  r->setLineWrapMode(QTextEdit::NoWrap);
  r->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  r->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  return r;
}

// The kinds that draw their text in the text style's font; null for others.
QWidget* MakeTextControl(int kind, const TextStyle& style, QWidget* parent) {
  switch (kind) {
    case okButton:
      return new QPushButton(parent);
    case okEdit:
      return new QLineEdit(parent);
    case okCombo: {
      auto* c = new QComboBox(parent);
      c->setEditable(true);
      c->setInsertPolicy(QComboBox::NoInsert);
      return c;
    }
    case okList:
      return new QListWidget(parent);
    case okMemo:
      return ScrolledPlainText(parent);
    case okForm: {
      auto* f = new FormWindow();
      ApplyTextColour(f, style.colour);
      return f;
    }
    case okGrid:
      return MakeGrid(parent);
    case okLabel:
      return MakeLabel(style, parent);
    case okCheck:
      return new CheckBox(parent);
    case okTrack:
      return new TrackBox(parent);
    case okPanel:
      return new PanelBox(parent);
    case okTEditor: {
      QPlainTextEdit* e = ScrolledPlainText(parent);
      new ScriptHighlighter(e->document());  // owned by the document
      // Its tabs are 8 characters of its font (a Tエディタ setting).
      e->setFont(style.font);
      e->setTabStopDistance(QFontMetricsF(e->font()).horizontalAdvance(QLatin1Char(' ')) * 8);
      return e;
    }
    case okRadio:
      return new RadioGroup(parent);
    case okRichEdit:
      return MakeRichEdit(parent);
    default:
      return nullptr;
  }
}

// The kinds that draw no text of their own style; null for others.
QWidget* MakePlainControl(int kind, QWidget* parent) {
  switch (kind) {
    case okImage:
      return new ImageBox(parent);
    case okBar:
      return new QScrollBar(Qt::Horizontal, parent);
    case okAnime:
      return new AnimeBox(parent);
    case okBrowser: {
      auto* b = new QTextBrowser(parent);
      b->setOpenLinks(false);
      return b;
    }
    case okScroll: {
      auto* s = new QScrollArea(parent);
      s->setWidget(new QWidget());
      s->widget()->resize(0, 0);
      return s;
    }
    case okTabPage:
      return new QTabWidget(parent);
    case okTree: {
      auto* t = new QTreeWidget(parent);
      t->setHeaderHidden(true);
      return t;
    }
    case okSplitter:
      return new SplitterBox(parent);
    case okPopup:
      return new QMenu(parent);
    default:
      return nullptr;
  }
}

}  // namespace

QWidget* MakeControl(int kind, const TextStyle& style, QWidget* parent) {
  if (QWidget* w = MakeTextControl(kind, style, parent)) {
    w->setFont(style.font);
    return w;
  }
  // Kinds without the text style draw their captions in 母艦's font, as
  // the system's controls take their parent's.
  QWidget* w = MakePlainControl(kind, parent);
  if (w) w->setFont(MainWindowFont());
  return w;
}

void ResetForDestroy(TObjNode& node) {
  QWidget* w = node.Control.data();
  if (!w) return;
  const QSignalBlocker quiet(w);
  switch (node.Kind) {
    case okEdit:
      static_cast<QLineEdit*>(w)->clear();
      break;
    case okMemo:
    case okTEditor:
      static_cast<QPlainTextEdit*>(w)->clear();
      break;
    case okImage:
      static_cast<ImageBox*>(w)->SetPicture(QImage());
      break;
    case okCombo:
      static_cast<QComboBox*>(w)->clear();
      break;
    case okList:
      static_cast<QListWidget*>(w)->clear();
      break;
    case okGrid:
      static_cast<QTableWidget*>(w)->setRowCount(0);
      break;
    case okLabel:
      static_cast<QLabel*>(w)->clear();
      break;
    case okCheck:
      static_cast<QCheckBox*>(w)->setText(QString());
      break;
    case okAnime:
      static_cast<AnimeBox*>(w)->Stop();
      break;
    case okMenu:
      static_cast<MenuItemBox*>(w)->Action()->setVisible(false);
      break;
    case okForm:
      if (node.ObjNo != 0) w->close();  // its close slot runs
      break;
    default:
      break;
  }
}

}  // namespace moruka
