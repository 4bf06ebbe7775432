// Every printable ASCII character leaves visible ink inside its line's box,
// in each place that lays out a line of text: 表示 and 文字描画 on a
// picture, the 言う box, the button dialog of the security question and a
// label, at 9, 10 and 12 pt in the faces scripts name by default.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPixmap>
#include <string>
#include <vector>

#include "base/sjis_literal.h"
#include "core/host.h"
#include "gui/dialogs/button_dialog.h"
#include "gui/dialogs/message_dialog.h"
#include "gui/host/font_spec.h"
#include "gui/host/text_output.h"
#include "gui/objects/notation.h"
#include "platform/encoding.h"

namespace moruka {
namespace {

// A grey level at or below this is ink a reader sees (a quarter of black).
constexpr int kInk = 200;

const char* const kFaces[] = {"ＭＳ ゴシック"_sj, "ＭＳ Ｐゴシック"_sj, "ＭＳ 明朝"_sj, "ＭＳ Ｐ明朝"_sj};
const int kPoints[] = {9, 10, 12};

bool HasInk(const QImage& image, const QRect& box, int ink = kInk) {
  const QRect r = box.intersected(image.rect());
  for (int y = r.top(); y <= r.bottom(); ++y)
    for (int x = r.left(); x <= r.right(); ++x)
      if (qGray(image.pixel(x, y)) <= ink) return true;
  return false;
}

// The printable ASCII characters that leave no ink inside their box as `ink` draws them.
template <class Ink>
std::string Inkless(Ink ink) {
  std::string missing;
  for (char c = '!'; c <= '~'; ++c)
    if (!ink(QString(QLatin1Char(c)))) missing += c;
  return missing;
}

// A label's whole widget is its line box: what it clips to.
bool LabelInk(QLabel& label, const QString& text) {
  label.setText(text);
  label.adjustSize();
  const QImage shot = label.grab().toImage();
  return HasInk(shot, shot.rect());
}

TEST(TextInk, EveryAsciiCharacterShowsInItsLineBox) {
  for (const char* face : kFaces)
    for (int points : kPoints) {
      const std::string what = Utf8FromSjis(face) + " " + std::to_string(points) + "pt";
      const FontSpec spec = ParseFontSpec(face);
      const QFont font = MakeFont(spec, points);
      const QFont dialogFont = QtFont(FontChoice{face, false, false, false, points});
      const int step = LineStep(font);

      // 表示 (smooth) and 文字表示 (aliased): a line from (4, 4) owns [4, 4 + step).
      for (bool smooth : {true, false})
        EXPECT_EQ(Inkless([&](const QString& s) {
                    QImage image(4 * step, 3 * step, QImage::Format_RGB32);
                    image.fill(Qt::white);
                    DrawTextLines(image, PreparedFont(TextStyle{spec, font, 0}), Qt::black, {s}, 4, 4, step, smooth);
                    return HasInk(image, QRect(4, 4, image.width(), step));
                  }),
                  "")
            << what << (smooth ? " 表示" : " 文字表示");
      // 文字描画: the line blended by coverage.
      EXPECT_EQ(Inkless([&](const QString& s) {
                  QImage image(4 * step, 3 * step, QImage::Format_RGB32);
                  image.fill(Qt::white);
                  DrawSmoothLine(image, PreparedFont(TextStyle{spec, font, 0}), Qt::black, s, 4, 4);
                  return HasInk(image, QRect(4, 4, image.width(), step));
                }),
                "")
          << what << " 文字描画";

      TfrmMsgBox message;
      message.SetTextFont(dialogFont);
      QLabel* messageLabel = message.findChild<QLabel*>();
      ASSERT_NE(messageLabel, nullptr);
      EXPECT_EQ(Inkless([&](const QString& s) {
                  message.SetMessage(s);
                  const QImage shot = messageLabel->grab().toImage();
                  return HasInk(shot, shot.rect());
                }),
                "")
          << what << " 言う";

      TfrmSelectButton question;
      DialogStyle style;
      style.font = dialogFont;
      question.Arrange(QStringLiteral("?"), QStringLiteral("x"), {QStringLiteral("y")}, style, 640);
      EXPECT_EQ(Inkless([&](const QString& s) { return LabelInk(*question.Label1(), s); }), "") << what << " question";

      QLabel label;
      label.setFont(font);
      EXPECT_EQ(Inkless([&](const QString& s) { return LabelInk(label, s); }), "") << what << " label";
    }
}

// The coverage blend keeps the glyph's lowest mask rows: descenders blended
// by 文字描画 reach as low as the same line drawn anti-aliased.
TEST(TextInk, SmoothLineKeepsTheLowestRows) {
  for (const char* face : kFaces)
    for (int points : {9, 10, 12, 20, 36}) {
      const FontSpec spec = ParseFontSpec(face);
      const QFont font = PreparedFont(TextStyle{spec, MakeFont(spec, points), 0});
      const int step = LineStep(font);
      auto lowestInk = [](const QImage& image) {  // any trace of the glyph
        for (int y = image.height() - 1; y >= 0; --y)
          if (HasInk(image, QRect(0, y, image.width(), 1), 254)) return y;
        return -1;
      };
      QImage plain(8 * step, 3 * step, QImage::Format_RGB32), blended = plain;
      plain.fill(Qt::white);
      blended.fill(Qt::white);
      DrawTextLines(plain, font, Qt::black, {QStringLiteral("gjpqy_")}, 4, 4, step, true);
      DrawSmoothLine(blended, font, Qt::black, QStringLiteral("gjpqy_"), 4, 4);
      EXPECT_GE(lowestInk(blended), lowestInk(plain)) << Utf8FromSjis(face) << " " << points << "pt";
    }
}

}  // namespace
}  // namespace moruka
