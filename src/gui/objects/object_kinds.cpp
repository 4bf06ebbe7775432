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

QWidget* MakeControl(int kind, const TextStyle& style, QWidget* parent) {
  QWidget* w = nullptr;
  bool takesFont = true;
  switch (kind) {
    case okButton:
      w = new QPushButton(parent);
      break;
    case okEdit:
      w = new QLineEdit(parent);
      break;
    case okImage:
      w = new ImageBox(parent);
      takesFont = false;
      break;
    case okBar:
      w = new QScrollBar(Qt::Horizontal, parent);
      takesFont = false;
      break;
    case okCombo: {
      auto* c = new QComboBox(parent);
      c->setEditable(true);
      c->setInsertPolicy(QComboBox::NoInsert);
      w = c;
      break;
    }
    case okList:
      w = new QListWidget(parent);
      break;
    case okMemo: {
      auto* m = new QPlainTextEdit(parent);
      m->setLineWrapMode(QPlainTextEdit::NoWrap);
      m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      m->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      w = m;
      break;
    }
    case okForm: {
      auto* f = new FormWindow();
      ApplyTextColour(f, style.colour);
      w = f;
      break;
    }
    case okGrid: {
      auto* g = new QTableWidget(1, 5, parent);
      g->horizontalHeader()->hide();
      g->verticalHeader()->hide();
      g->setSelectionBehavior(QAbstractItemView::SelectRows);
      g->setSelectionMode(QAbstractItemView::SingleSelection);
      g->setEditTriggers(QAbstractItemView::NoEditTriggers);
      w = g;
      break;
    }
    case okLabel: {
      auto* l = new QLabel(parent);
      l->setTextFormat(Qt::PlainText);
      // Transparent from the start, and 透過処理 reads so.
      l->setAttribute(Qt::WA_TranslucentBackground);
      l->setProperty("moruka_transparent", true);
      ApplyTextColour(l, style.colour);
      w = l;
      break;
    }
    case okCheck:
      w = new CheckBox(parent);
      break;
    case okTrack:
      w = new TrackBox(parent);
      break;
    case okAnime:
      w = new AnimeBox(parent);
      takesFont = false;
      break;
    case okBrowser: {
      auto* b = new QTextBrowser(parent);
      b->setOpenLinks(false);
      w = b;
      takesFont = false;
      break;
    }
    case okPanel:
      w = new PanelBox(parent);
      break;
    case okTEditor: {
      auto* e = new QPlainTextEdit(parent);
      e->setLineWrapMode(QPlainTextEdit::NoWrap);
      e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      e->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      new ScriptHighlighter(e->document());  // owned by the document
      w = e;
      break;
    }
    case okRadio:
      w = new RadioGroup(parent);
      break;
    case okScroll: {
      auto* s = new QScrollArea(parent);
      s->setWidget(new QWidget());
      s->widget()->resize(0, 0);
      w = s;
      takesFont = false;
      break;
    }
    case okTabPage:
      w = new QTabWidget(parent);
      takesFont = false;
      break;
    case okTree: {
      auto* t = new QTreeWidget(parent);
      t->setHeaderHidden(true);
      w = t;
      takesFont = false;
      break;
    }
    case okRichEdit: {
      auto* r = new QTextEdit(parent);
      r->setAcceptRichText(true);
      r->setLineWrapMode(QTextEdit::NoWrap);
      r->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      r->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
      w = r;
      break;
    }
    case okSplitter:
      w = new SplitterBox(parent);
      takesFont = false;
      break;
    case okPopup:
      w = new QMenu(parent);
      takesFont = false;
      break;
    default:
      return nullptr;
  }
  // Kinds without the text style draw their captions in 母艦's font, as
  // the system's controls take their parent's.
  w->setFont(takesFont ? style.font : MainWindowFont());
  // A Tエディタ's tabs are 8 characters of its font (a Tエディタ setting).
  if (auto* editor = qobject_cast<QPlainTextEdit*>(w); editor && kind == okTEditor)
    editor->setTabStopDistance(QFontMetricsF(editor->font()).horizontalAdvance(QLatin1Char(' ')) * 8);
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
