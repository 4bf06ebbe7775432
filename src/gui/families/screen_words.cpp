// Whole-window words: the fades of 母艦, 描画処理反映, 窓キャプチャー and
// フォント一覧を取得.
//
// A fade copies what 母艦 shows (objects included) into its drawing image,
// shows that image in front of the objects and moves every colour byte
// toward black or white in 26 steps, letting events run between steps; a
// stop ends it at once. The console runs the same steps without waiting.
#include <QApplication>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <algorithm>
#include <chrono>

#include "base/sjis.h"
#include "gui/families/draw_words.h"
#include "gui/host/desktop_windows.h"
#include "gui/host/font_spec.h"
#include "gui/host/main_window.h"
#include "gui/images/draw_target.h"
#include "gui/objects/object_model.h"
#include "platform/encoding.h"

namespace moruka {

namespace {

// The drawing image shown in front of 母艦's objects while a fade runs.
class FrontImage : public QWidget {
 public:
  explicit FrontImage(TfrmMoru& ship) : QWidget(&ship), ship_(ship) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(0, 0, ship.width(), ship.height());
    show();
    raise();
  }

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).drawImage(0, 0, ship_.Canvas()); }

 private:
  TfrmMoru& ship_;
};

// Waits `ms` while events run; false when the run stopped meanwhile.
bool PumpFor(Interp& in, int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  do {
    HostOf(in).PumpEvents();
    if (RunEnding(in)) return false;
    QThread::msleep(1);
  } while (std::chrono::steady_clock::now() < until);
  return true;
}

// One step: every colour byte above `level` (fading out) or below it
// (fading in) becomes `level`.
void FadeStep(QImage& image, int level, bool out) {
  for (int y = 0; y < image.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      int c[3] = {qRed(row[x]), qGreen(row[x]), qBlue(row[x])};
      for (int& b : c) b = out ? std::min(b, level) : std::max(b, level);
      row[x] = qRgb(c[0], c[1], c[2]);
    }
  }
}

void Fade(Interp& in, THashNode& word, bool out) {
  Num speed = Args(in, word).Number(0);
  // Waits of (speed + 1) × 2 ms per step; kept under about a minute in all.
  const int wait = speed > 0 ? static_cast<int>((std::min<Num>(speed, 1000) + 1) * 2) : 0;
  const bool console = HostOf(in).IsConsole();
  QPointer<TfrmMoru> ship = &MainForm();
  ship->setProperty("moruka_colour", 0xFFFFFFu);
  ship->repaint();
  const QImage shown = ship->grab().toImage().convertToFormat(QImage::Format_RGB32);
  QImage& canvas = ship->Canvas();
  canvas = canvas.convertToFormat(QImage::Format_RGB32);
  {
    QPainter p(&canvas);
    p.drawImage(0, 0, shown);
  }
  QPointer<FrontImage> front = new FrontImage(*ship);
  for (int step = 0; step < 26; ++step) {
    if (!ship) return;
    FadeStep(ship->Canvas(), out ? 255 - 10 * step : 10 * step, out);
    if (front) front->update();
    ship->update();
    if (wait > 0 && !console && !PumpFor(in, wait)) break;
  }
  delete front.data();
  if (ship) ship->update();
}

void FadeOut(Interp& in, THashNode& word) { Fade(in, word, true); }
void FadeIn(Interp& in, THashNode& word) { Fade(in, word, false); }

void Refresh(Interp& in, THashNode&) {
  MainForm().repaint();
  HostOf(in).PumpEvents();
}

// The visible top-level window of this program with the title, if any.
QWidget* OwnWindow(const QString& title) {
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowTitle() == title) return w;
  return nullptr;
}

void Capture(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string name = a.FirstOmitted() ? std::string("母艦"_sj) : Unquote(Trim(ObjectNameOf(in, a.Raw(0))));
  const std::string title = a.Text(1);
  DrawTarget t;
  if (GuiStateOf(in).FindObject(name)) t = ObjectCanvas(in, name);
  if (!t.image) RaiseError("オブジェクト\"%s\"が特定できません。"_sj, {name});
  // The console has no screen to copy; Wayland lets no program read others.
  if (HostOf(in).IsConsole() || QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return;
  QImage copy;
  if (title == "デスクトップ"_sj) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    if (QScreen* screen = QGuiApplication::primaryScreen()) copy = screen->grabWindow(0).toImage();
  } else if (QWidget* w = OwnWindow(QString::fromStdString(Utf8FromSjis(title)))) {
    w->activateWindow();
    w->raise();
    PumpFor(in, 300);
    if (!(w = OwnWindow(QString::fromStdString(Utf8FromSjis(title))))) return;
    copy = w->grab().toImage();
  } else {
    // Another program's window: found by the window search, copied from the screen.
    const std::optional<unsigned long> id = FindDesktopWindow(in, title);
    if (!id) return;
    ActivateDesktopWindow(in, *id);
    if (!PumpFor(in, 300)) return;
    if (QScreen* screen = QGuiApplication::primaryScreen()) copy = screen->grabWindow(*id).toImage();
  }
  if (!t.owner) return;
  if (!copy.isNull()) {
    QPainter p(t.image);
    p.drawImage(0, 0, copy);
  }
  t.Changed();
  MainForm().activateWindow();
  HostOf(in).PumpEvents();
  MainForm().repaint();
}

void FontList(Interp& in, THashNode&) {
  std::string lines;
  for (const std::string& name : InstalledFontNames()) {
    if (!lines.empty()) lines += "\r\n";
    lines += name;
  }
  SetResultText(in, lines);
}

const WordDef kWords[] = {
    {"画面フェードアウト"_sj, FadeOut}, {"画面フェードイン"_sj, FadeIn},     {"描画処理反映"_sj, Refresh},
    {"窓キャプチャー"_sj, Capture},     {"フォント一覧を取得"_sj, FontList},
};

}  // namespace

const WordFamily kScreenFamily{"screen", kWords, kNoState, kActsOutside, kNeedsWindowSystem};

}  // namespace moruka
