// Pictures and animations: 画像, 追加画像, 拡大機能, ボタン機能,
// 繰り返し回数 and 効果音. 画像 and 追加画像 read back what was written (the
// mirror); an animation's picture text holds one file per line.
#include <QAction>
#include <QPushButton>

#include "base/sjis.h"
#include "core/word_api.h"
#include "gui/host/main_window.h"
#include "gui/images/image_load.h"
#include "gui/objects/property_table.h"
#include "gui/objects/widgets.h"

namespace moruka {

namespace {

// The word's stored value is returned, not the control's state, so 画像 reads back the text that was
// written rather than anything about the loaded image.
std::string ReadMirror(Access& a) { return Text(a.word.Value, a.in); }

// For each kind, this empties the picture: a button loses its icon, an image box gets an empty
// image, the IsShip form is cleared to white, any other FormWindow is resized to its colour, and
// an animation loses all its frames. Other kinds are left as they are.
void ClearPicture(Access& a) {
  QWidget* w = a.w;
  if (a.kind == okButton)
    static_cast<QPushButton*>(w)->setIcon(QIcon());
  else if (a.kind == okImage)
    static_cast<ImageBox*>(w)->SetPicture(QImage());
  else if (IsShip(a.node))
    MainForm().ClearCanvas(Qt::white);
  else if (auto* f = dynamic_cast<FormWindow*>(w))
    f->Image()->ResizePicture(f->size(), f->colour);
  else if (a.kind == okAnime)
    static_cast<AnimeBox*>(w)->SetFrames({});
}

// Every line is a picture file: the frames (画像 replaces them, 追加画像 appends).
void SetFrames(Access& a, const std::string& v) {
  // Blank lines are skipped and each file name is trimmed before loading. For example, "a.png",
  // "", "b.png" give two frames.
  std::vector<std::string> files;
  SplitLines(v, files);
  std::vector<QImage> frames;
  for (const std::string& f : files)
    if (!Trim(f).empty()) frames.push_back(LoadImage(a.in, Trim(f)));
  auto* anime = static_cast<AnimeBox*>(a.w);
  // The row being written decides the mode: 追加画像 appends the frames, and 画像 replaces them.
  if (a.spec->id == pAddPicture)
    anime->AddFrames(frames);
  else
    anime->SetFrames(frames);
}

// Animations never reach this point, because WritePicture sends them to SetFrames first.
void ShowPicture(Access& a, const QImage& picture) {
  QWidget* w = a.w;
  if (a.kind == okButton) {
    auto* button = static_cast<QPushButton*>(w);
    button->setIcon(QIcon(QPixmap::fromImage(picture)));
    // The icon is shown at the picture's own size, not at the button's default icon size.
    button->setIconSize(picture.size());
  } else if (a.kind == okImage) {
    static_cast<ImageBox*>(w)->SetPicture(picture);
    w->resize(picture.size());  // the object takes the picture's size
  } else if (IsShip(a.node)) {
    MainForm().SetCanvasPicture(picture);
  } else if (auto* f = dynamic_cast<FormWindow*>(w)) {
    f->Image()->SetPicture(picture);
  }
}

// 画像 and 追加画像; an empty text removes the picture.
void WritePicture(Access& a, const std::string& raw) {
  std::string v = AsText(a, raw);
  // The text is mirrored first, before any picture is loaded.
  Mirror(a, v);
  if (a.kind == okMenu) {
    QAction* item = static_cast<MenuItemBox*>(a.w)->Action();
    // For a menu, an empty text removes the icon; any other text is loaded as a single file.
    item->setIcon(Trim(v).empty() ? QIcon() : QIcon(QPixmap::fromImage(LoadImage(a.in, Trim(v)))));
    return;
  }
  // An empty text clears the picture for every kind, including 追加画像 on an animation, where it
  // removes every frame.
  if (Trim(v).empty()) return ClearPicture(a);
  if (a.kind == okAnime) return SetFrames(a, v);
  // Every kind other than an animation takes the whole trimmed text as a single file name.
  ShowPicture(a, LoadImage(a.in, Trim(v)));
}

// The branches follow the same order as WriteStretch. Animations fall to the last line.
std::string ReadStretch(Access& a) {
  QWidget* w = a.w;
  if (a.kind == okImage) return Number(static_cast<ImageBox*>(w)->stretch, a.in);
  if (IsShip(a.node)) return Number(MainForm().stretch, a.in);
  if (auto* f = dynamic_cast<FormWindow*>(w)) return Number(f->Image()->stretch, a.in);
  return Number(static_cast<AnimeBox*>(w)->stretch, a.in);
}

void WriteStretch(Access& a, const std::string& raw) {
  // Only numbers above zero turn stretching on.
  bool on = IntOr(Evaluated(a, raw), 0) > 0;
  QWidget* w = a.w;
  if (a.kind == okImage)
    static_cast<ImageBox*>(w)->stretch = on;
  else if (IsShip(a.node))
    MainForm().stretch = on;
  else if (auto* f = dynamic_cast<FormWindow*>(w))
    f->Image()->stretch = on;
  else
    static_cast<AnimeBox*>(w)->stretch = on;
  // The IsShip form's picture is painted in the main form's client, so that client is repainted as
  // well as the widget.
  if (IsShip(a.node)) MainForm().Client()->update();
  w->update();
}

// This cast is used only by rows restricted to kAnime.
AnimeBox* Anime(const Access& a) { return static_cast<AnimeBox*>(a.w); }

std::string ReadButtonMode(Access& a) { return Number(Anime(a)->buttonMode, a.in); }
void WriteButtonMode(Access& a, const std::string& raw) {
  // The mode is kept within 0..2. For example, 5 becomes 2 and -1 becomes 0.
  Anime(a)->buttonMode = std::clamp(IntOr(Evaluated(a, raw), 0), 0, 2);
}

std::string ReadRepeat(Access& a) { return Number(Anime(a)->repeatSetting, a.in); }
// The count is stored as written, with no clamping. Text that is not a number gives 0.
void WriteRepeat(Access& a, const std::string& raw) { Anime(a)->repeatSetting = IntOr(Evaluated(a, raw), 0); }

std::string ReadSound(Access& a) { return Text(Anime(a)->waveFile, a.in); }
void WriteSound(Access& a, const std::string& raw) {
  Anime(a)->waveFile = Evaluated(a, raw);
  // The value of Run() at the time of writing is recorded together with the file.
  Anime(a)->waveRun = GuiStateOf(a.in).Run();
}

constexpr Kinds kAnime = KindSet({okAnime});
constexpr auto A = Outside::kFailA, Any = Outside::kCall;

// 画像 and 追加画像 share the same reader and writer. SetFrames uses spec->id to tell them apart.
const PropertySpec kRows[] = {
    {pPicture, "画像"_sj, KindSet({okButton, okImage, okForm, okAnime, okMenu}), ReadMirror, WritePicture, true, Any,
     Outside::kTextFailB},
    {pAddPicture, "追加画像"_sj, kAnime, ReadMirror, WritePicture, true, Any, Outside::kTextFailA},
    {pStretch, "拡大機能"_sj, KindSet({okImage, okForm, okAnime}), ReadStretch, WriteStretch, false, Outside::kEmpty,
     Outside::kEvalFailA},
    {pButtonMode, "ボタン機能"_sj, kAnime, ReadButtonMode, WriteButtonMode, false, A, A},
    {pRepeat, "繰り返し回数"_sj, kAnime, ReadRepeat, WriteRepeat, false, Outside::kZero, A},
    {pSound, "効果音"_sj, kAnime, ReadSound, WriteSound, false, Outside::kEmpty, A},
};

}  // namespace

std::span<const PropertySpec> PictureProperties() { return kRows; }

}  // namespace moruka
