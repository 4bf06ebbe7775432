// What an object is and its window: 名前, 種類, ポケット, ハンドル, リサイズ,
// スタイル and a browser's URL. A form's border style is kept in its record,
// so リサイズ and スタイル read back what was set.
#include <QFileInfo>
#include <QTextBrowser>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/word_api.h"
#include "gui/host/application.h"
#include "gui/host/text_convert.h"
#include "gui/objects/properties.h"
#include "gui/objects/property_table.h"

namespace moruka {

namespace {

// 名前, 種類 and ポケット leave the tag of the last term as it is.
std::string ReadName(Access& a) { return a.node.Name; }
std::string ReadKindName(Access& a) { return ObjectKindNames[a.kind]; }
std::string ReadPocket(Access& a) { return a.node.Pocket; }
void WritePocket(Access& a, const std::string& raw) { a.node.Pocket = Evaluated(a, raw); }

// Windows nobody sees have no handle worth giving out.
std::string ReadHandle(Access& a) {
  if (WindowsAreSeen()) return Number(static_cast<long long>(a.w->winId()), a.in);
  return Number(0, a.in);
}

// Only the fixed single border reads as not resizable.
std::string ReadResize(Access& a) { return Number(a.node.FormStyle != 1 ? 1 : 0, a.in); }

void WriteResize(Access& a, const std::string& raw) {
  SetFormStyle(a.node, TextToNumber(Evaluated(a, raw)) >= 1 ? 2 : 1);
}

std::string ReadStyle(Access& a) { return Number(a.node.FormStyle, a.in); }

void WriteStyle(Access& a, const std::string& raw) { SetFormStyle(a.node, IntOr(Evaluated(a, raw), 2)); }

std::string ReadUrl(Access& a) { return Text(S(static_cast<QTextBrowser*>(a.w)->source().toString()), a.in); }

// A file path opens as a local page; network pages need the HTTP client,
// which this build lacks.
void WriteUrl(Access& a, const std::string& raw) {
  std::string url = Trim(Evaluated(a, raw));
  auto* b = static_cast<QTextBrowser*>(a.w);
  QUrl target = QFileInfo::exists(Q(url)) ? QUrl::fromLocalFile(QFileInfo(Q(url)).absoluteFilePath())
                                          : QUrl::fromUserInput(Q(url));
  if (!target.isLocalFile())
    RaiseError("\"%s\"は、開けません。ブラウザのHTTP通信は、この環境では使えません。"_sj, {url});
  b->setSource(target);
}

constexpr Kinds kForm = KindSet({okForm});
constexpr auto A = Outside::kFailA, Zero = Outside::kZero, Any = Outside::kCall;

const PropertySpec kRows[] = {
    {pName, "名前"_sj, kEveryKind, ReadName, nullptr, false, Any, Any},
    {pKindName, "種類"_sj, kEveryKind, ReadKindName, nullptr, false, Any, Any},
    {pPocket, "ポケット"_sj, kEveryKind, ReadPocket, WritePocket, false, Any, Any},
    {pHandle, "ハンドル"_sj, kForm, ReadHandle, nullptr, false, Zero, Any},
    {pResize, "リサイズ"_sj, kForm, ReadResize, WriteResize, false, Zero, A},
    {pStyle, "スタイル"_sj, kForm, ReadStyle, WriteStyle, false, Zero, A},
    {pUrl, "URL", KindSet({okBrowser}), ReadUrl, WriteUrl, false, Outside::kEmpty, A},
};

}  // namespace

void SetFormStyle(TObjNode& form, int style) {
  style = form.FormStyle = std::clamp(style, 0, 3);
  if (!form.Control) return;
  QWidget& window = *form.Control;
  const QRect g = window.geometry();
  const bool visible = window.isVisible();
  Qt::WindowFlags f = window.windowFlags() & Qt::WindowStaysOnTopHint;
  switch (style) {
    case 0:
      f |= Qt::Window | Qt::FramelessWindowHint;
      break;
    case 1:
      f |= Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint |
           Qt::WindowTitleHint | Qt::WindowSystemMenuHint;
      break;
    case 3:
      f |= Qt::Dialog;
      break;
    default:
      f |= Qt::Window;
      break;
  }
  window.setWindowFlags(f);
  if (style == 1 || style == 3)
    window.setFixedSize(g.size());
  else
    window.setMinimumSize(0, 0), window.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
  window.setGeometry(g);
  if (visible) window.show();
}

std::span<const PropertySpec> ObjectProperties() { return kRows; }

}  // namespace moruka
