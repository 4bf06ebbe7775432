// Our own controls: image, form, panel, radio group, track box, animation
// box and splitter.
#include "gui/objects/widgets.h"

#include <QAction>
#include <QCloseEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QRadioButton>

#include "gui/images/picture_memory.h"
#include "sound/sound_family.h"

namespace moruka {

// ---- image ----

ImageBox::ImageBox(QWidget* parent) : QWidget(parent) {}

void ImageBox::SetPicture(const QImage& image) {
  picture_ = image;
  update();
}

// On allocation failure the old picture stays and false is returned. The old picture is drawn
// unscaled at the top-left over the fill, so growing pads with fill and shrinking crops.
bool ImageBox::ResizePicture(QSize size, const QColor& fill) {
  QImage next = TryNewPicture(CappedSurface(size), QImage::Format_RGB32);
  if (next.isNull()) return false;
  next.fill(fill);
  if (!picture_.isNull()) QPainter(&next).drawImage(0, 0, picture_);
  picture_ = next;
  update();
  return true;
}

// With stretch the picture is scaled to the whole widget, otherwise it is drawn at its own size
// from the top-left; a null picture paints nothing.
void ImageBox::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) return;
  QPainter p(this);
  if (stretch)
    p.drawImage(rect(), picture_);
  else
    p.drawImage(0, 0, picture_);
}

// ---- form ----

FormWindow::FormWindow() : QWidget(nullptr), img_(new ImageBox(this)) {
  img_->setObjectName(QStringLiteral("img"));
  img_->ResizePicture(size(), Qt::white);
}

// The image box always covers the whole window, and the window colour pads any newly uncovered
// area. onResized runs after the base handling.
void FormWindow::resizeEvent(QResizeEvent* e) {
  img_->setGeometry(0, 0, width(), height());
  img_->ResizePicture(size(), colour);
  QWidget::resizeEvent(e);
  if (onResized) onResized();
}

// A close is always accepted; onClosed runs after that.
void FormWindow::closeEvent(QCloseEvent* e) {
  e->accept();
  if (onClosed) onClosed();
}

// ---- panel ----

PanelBox::PanelBox(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setLineWidth(1);
  setAutoFillBackground(true);
}

// The frame is drawn first, then the caption is centred over it in the palette's text colour.
void PanelBox::paintEvent(QPaintEvent* e) {
  QFrame::paintEvent(e);
  QPainter p(this);
  p.setPen(palette().color(QPalette::WindowText));
  p.drawText(rect(), Qt::AlignCenter, caption);
}

// ---- radio group ----

RadioGroup::RadioGroup(QWidget* parent) : QGroupBox(parent), box_(new QVBoxLayout(this)) {
  box_->setContentsMargins(8, 4, 8, 4);
  box_->setSpacing(0);
  // Only clicks reach onClicked; Select uses setChecked, which emits no click, so it does not
  // fire.
  QObject::connect(&group_, &QButtonGroup::idClicked, [this](int) {
    if (onClicked) onClicked();
  });
}

QStringList RadioGroup::Items() const {
  QStringList out;
  for (QAbstractButton* b : group_.buttons()) out << b->text();
  return out;
}

// Every old button is deleted and new ones get ids 0, 1, … in item order, so an id equals the
// index Selected and Select use. No button is left checked, and each takes the group's font.
void RadioGroup::SetItems(const QStringList& items) {
  for (QAbstractButton* b : group_.buttons()) {
    group_.removeButton(b);
    delete b;
  }
  int id = 0;
  for (const QString& item : items) {
    auto* b = new QRadioButton(item, this);
    b->setFont(font());
    group_.addButton(b, id++);
    box_->addWidget(b);
  }
}

int RadioGroup::Selected() const { return group_.checkedId(); }

// An index with no button is ignored.
void RadioGroup::Select(int index) {
  if (QAbstractButton* b = group_.button(index)) b->setChecked(true);
}

// ---- track box ----

TrackBox::TrackBox(QWidget* parent) : QWidget(parent) { setMouseTracking(false); }

namespace {
// The eight handles: corners and edge midpoints, clockwise from top-left.
QRect HandleRect(const QRect& r, int i) {
  // Each handle is a 5×5 square. Example: width 100 gives x positions 0, 48 and 95. Order by
  // index: 0 top-left, 1 top-middle, 2 top-right, 3 right-middle, 4 bottom-right, 5 bottom-middle,
  // 6 bottom-left, 7 left-middle.
  const int xs[3] = {0, r.width() / 2 - 2, r.width() - 5};
  const int ys[3] = {0, r.height() / 2 - 2, r.height() - 5};
  static const int cx[8] = {0, 1, 2, 2, 2, 1, 0, 0};
  static const int cy[8] = {0, 0, 0, 1, 2, 2, 2, 1};
  return QRect(xs[cx[i]], ys[cy[i]], 5, 5);
}
}  // namespace

void TrackBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  if (lineVisible) {
    p.setPen(QPen(trackColour, 1, Qt::DotLine));
    // The rectangle is shrunk by one pixel so its right and bottom lines stay inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }
  if (sizeEnable)
    for (int i = 0; i < 8; ++i) p.fillRect(HandleRect(rect(), i), trackColour);
}

int TrackBox::HandleAt(QPoint pos) const {
  if (sizeEnable)
    for (int i = 0; i < 8; ++i)
      if (HandleRect(rect(), i).contains(pos)) return i;
  // -2 means the body, which moves the box; grip_ uses -1 for no drag in progress.
  return -2;
}

void TrackBox::mousePressEvent(QMouseEvent* e) {
  if (e->button() != Qt::LeftButton) return QWidget::mousePressEvent(e);
  grip_ = HandleAt(e->position().toPoint());
  // Deltas are taken in global coordinates because the widget itself moves while it is dragged.
  pressAt_ = e->globalPosition().toPoint();
  startGeometry_ = geometry();
  QWidget::mousePressEvent(e);
}

void TrackBox::mouseMoveEvent(QMouseEvent* e) {
  if (grip_ == -1) return QWidget::mouseMoveEvent(e);
  QPoint d = e->globalPosition().toPoint() - pressAt_;
  QRect g = startGeometry_;
  if (grip_ == -2) {
    g.translate(d);
  } else {
    // The signs pick which edges follow the pointer: for handle 0 (top-left) the left and top
    // edges move, for handle 3 only the right edge. The result is kept at least 10×10.
    static const int sx[8] = {-1, 0, 1, 1, 1, 0, -1, -1};
    static const int sy[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
    if (sx[grip_] < 0) g.setLeft(g.left() + d.x());
    if (sx[grip_] > 0) g.setRight(g.right() + d.x());
    if (sy[grip_] < 0) g.setTop(g.top() + d.y());
    if (sy[grip_] > 0) g.setBottom(g.bottom() + d.y());
    if (g.width() < 10) g.setWidth(10);
    if (g.height() < 10) g.setHeight(10);
  }
  setGeometry(g);
  QWidget::mouseMoveEvent(e);
}

void TrackBox::mouseReleaseEvent(QMouseEvent* e) {
  // Only a drag that changed the geometry reports a change. grip_ is cleared before the callback
  // runs.
  bool moved = grip_ != -1 && geometry() != startGeometry_;
  grip_ = -1;
  QWidget::mouseReleaseEvent(e);
  if (moved && onTrackChange) onTrackChange();
}

// ---- animation box ----

AnimeBox::AnimeBox(QWidget* parent) : QWidget(parent) {
  // The single-shot timer is re-armed by each Tick, so a changed interval applies from the next
  // frame.
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Tick(); });
}

// Loading sizes the box to each loaded frame in turn, so it ends at the
// last one's size; the running animation never resizes it.
void AnimeBox::SetFrames(const std::vector<QImage>& frames) {
  Stop();
  frames_ = frames;
  if (!frames.empty()) resize(frames.back().size());
  if (!frames_.empty()) Start();
}

// The added frames are appended and playback restarts from frame 0, the box taking the last added
// frame's size. An empty addition still restarts the frames already held.
void AnimeBox::AddFrames(const std::vector<QImage>& frames) {
  Stop();
  frames_.insert(frames_.end(), frames.begin(), frames.end());
  if (!frames.empty()) resize(frames.back().size());
  if (!frames_.empty()) Start();
}

void AnimeBox::Start() {
  if (frames_.empty()) return;
  index_ = 0;
  // A repeatSetting of 0 or less gives -1, an endless run; the interval is at least 1 ms.
  repeat = repeatSetting > 0 ? repeatSetting : -1;
  timer_.start(std::max(1, interval));
  update();
}

void AnimeBox::Stop() {
  // The index -1 marks a stopped box; painting still shows frame 0 through max(index_, 0).
  index_ = -1;
  timer_.stop();
  update();
}

void AnimeBox::Tick() {
  if (frames_.empty()) return;
  // In button mode 1 a held press freezes the current frame while the timer keeps re-arming.
  if (buttonMode == 1 && pressed_) {
    timer_.start(std::max(1, interval));
    return;
  }
  if (++index_ >= static_cast<int>(frames_.size())) {
    // Mode 2 with several frames wraps to frame 1, so frame 0 shows only at a start. repeat counts
    // whole passes. Example: repeatSetting 2 with 3 frames plays 0,1,2,1,2 in mode 2 (0,1,2,0,1,2
    // otherwise) and stops at the second wrap.
    index_ = (buttonMode == 2 && frames_.size() > 1) ? 1 : 0;
    if (repeat > 0 && --repeat < 1) {
      Stop();
      return;
    }
  }
  update();
  timer_.start(std::max(1, interval));
}

// A frame drawn transparently: the pixels of its top-left colour let the
// background show.
static QImage Keyed(const QImage& frame) {
  if (frame.isNull()) return frame;
  QImage keyed = frame.convertToFormat(QImage::Format_ARGB32);
  if (keyed.isNull()) return frame;  // no memory for the copy: shown as it is
  // The key compares colour only, ignoring alpha; matching pixels become fully transparent. The
  // copy is made anew at each paint.
  const QRgb key = keyed.pixel(0, 0) & 0xFFFFFF;
  for (int y = 0; y < keyed.height(); ++y) {
    auto* row = reinterpret_cast<QRgb*>(keyed.scanLine(y));
    for (int x = 0; x < keyed.width(); ++x)
      if ((row[x] & 0xFFFFFF) == key) row[x] = 0;
  }
  return keyed;
}

void AnimeBox::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // A transparent box fills its colour first, so the keyed-out pixels show that colour.
  if (transparent) p.fillRect(rect(), colour);
  if (frames_.empty()) return;
  const QImage& shown = frames_[static_cast<std::size_t>(std::max(index_, 0))];
  const QImage f = transparent ? Keyed(shown) : shown;
  if (stretch)
    p.drawImage(rect(), f);
  else
    p.drawImage(0, 0, f);
  PaintButtonState(p);
}

void AnimeBox::PaintButtonState(QPainter& p) {
  if (buttonMode == 1 && hover_) {
    // Hover in mode 1 draws a raised bevel, light top and left, dark bottom and right, width/24+1
    // pixels thick (48 wide gives 3).
    const int pen = width() / 24 + 1;
    const QPalette& pal = palette();
    const int w = width(), h = height();
    p.fillRect(0, 0, w, pen, pal.color(QPalette::Light));
    p.fillRect(0, 0, pen, h, pal.color(QPalette::Light));
    p.fillRect(0, h - pen, w, pen, pal.color(QPalette::Dark));
    p.fillRect(w - pen, 0, pen, h, pal.color(QPalette::Dark));
  }
  if (buttonMode != 0 && pressed_) {
    // A press in any nonzero mode inverts the drawn box by XOR with white.
    p.setCompositionMode(QPainter::RasterOp_SourceXorDestination);
    p.fillRect(rect(), Qt::white);
  }
}

void AnimeBox::enterEvent(QEnterEvent* e) {
  // The wave loops only when waveFile is set and both waveRun and what it points to are set. In
  // mode 2 the animation runs only while the pointer is over the box; other modes show the hover
  // state instead.
  if (!waveFile.empty() && waveRun && *waveRun) PlayWaveLooping(**waveRun, waveFile);
  if (buttonMode == 2) {
    Start();
  } else {
    hover_ = true;
    update();
  }
  QWidget::enterEvent(e);
}

void AnimeBox::leaveEvent(QEvent* e) {
  if (!waveFile.empty() && waveRun && *waveRun) StopWavePlayer(**waveRun);
  if (buttonMode == 2) {
    Stop();
  } else {
    hover_ = false;
    update();
  }
  QWidget::leaveEvent(e);
}

void AnimeBox::mousePressEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    // pressed_ is what Tick and PaintButtonState read for the held state.
    pressed_ = true;
    update();
  }
  QWidget::mousePressEvent(e);
}

void AnimeBox::mouseReleaseEvent(QMouseEvent* e) {
  if (e->button() == Qt::LeftButton) {
    pressed_ = false;
    update();
  }
  QWidget::mouseReleaseEvent(e);
}

// ---- splitter ----

SplitterBox::SplitterBox(QWidget* parent) : QFrame(parent) {
  setFrameStyle(QFrame::Panel | QFrame::Raised);
  setCursor(Qt::SplitHCursor);
}

void SplitterBox::mousePressEvent(QMouseEvent* e) {
  // The press point is kept in the splitter's own coordinates, so the grab offset stays fixed
  // during the drag.
  dragging_ = e->button() == Qt::LeftButton;
  pressAt_ = e->position().toPoint();
  startPos_ = pos();
  QFrame::mousePressEvent(e);
}

void SplitterBox::mouseMoveEvent(QMouseEvent* e) {
  if (!dragging_) return QFrame::mouseMoveEvent(e);
  // The new top-left is the pointer in parent coordinates minus the grab offset, kept inside the
  // parent. Example: parent 300 wide and splitter 10 wide allow x from 0 to 290.
  QPoint to = mapToParent(e->position().toPoint()) - pressAt_;
  if (QWidget* p = parentWidget()) {
    to.setX(std::clamp(to.x(), 0, std::max(0, p->width() - width())));
    to.setY(std::clamp(to.y(), 0, std::max(0, p->height() - height())));
  }
  move(to);
}

void SplitterBox::mouseReleaseEvent(QMouseEvent* e) {
  bool was = dragging_;
  dragging_ = false;
  QFrame::mouseReleaseEvent(e);
  if (was && pos() != startPos_ && onMoved) onMoved();  // a click that moved nothing is no change
}

}  // namespace moruka

namespace moruka {

// ---- the Tエディタ's colouring ----

// ---- menu item ----

MenuItemBox::MenuItemBox(QWidget* parent) : QWidget(parent), action_(new QAction(this)) {
  hide();  // the action is what the user sees
  QObject::connect(action_, &QAction::triggered, this, [this] {
    // Putting checked_ back means only SetChecked changes the check mark.
    if (action_->isCheckable()) action_->setChecked(checked_);  // Qt toggled it
    if (onClicked) onClicked();
  });
}

QMenu* MenuItemBox::Submenu() {
  // The submenu is made once; later calls return the same menu.
  if (submenu_) return submenu_;
  submenu_ = new QMenu(this);
  submenu_->setFont(font());  // a popup window does not inherit it
  action_->setMenu(submenu_);
  // A parent item reports its click when it opens, before its items show.
  QObject::connect(submenu_, &QMenu::aboutToShow, this, [this] {
    if (onClicked) onClicked();
  });
  return submenu_;
}

void MenuItemBox::SetChecked(bool on) {
  checked_ = on;
  // An item becomes checkable from its first SetChecked call onwards.
  action_->setCheckable(true);
  action_->setChecked(on);
}

void MenuItemBox::SetCaption(const QString& text) {
  caption = text;
  action_->setText(text);
  // A caption of exactly "-" turns the item into a separator.
  action_->setSeparator(text == QLatin1String("-"));
}

void ScriptHighlighter::highlightBlock(const QString& text) {
  if (!enabled) return;
  const QColor literal(0x80, 0x00, 0x00), comment(0x00, 0x80, 0x00), label(0x00, 0x00, 0xC0);
  // A line starting with an ASCII or full-width asterisk is coloured as a label first. Literal and
  // comment colouring below overwrite parts of it.
  if (text.startsWith(QLatin1Char('*')) || text.startsWith(QChar(0xFF0A)))
    setFormat(0, static_cast<int>(text.size()), label);
  QChar close;
  int start = -1;
  // Characters inside an open literal are skipped until its closing mark, so a quote or comment
  // mark there starts nothing. A literal is coloured with both its delimiters.
  for (int i = 0; i < text.size(); ++i) {
    const QChar c = text[i];
    if (start >= 0) {
      if (c == close) {
        setFormat(start, i - start + 1, literal);
        start = -1;
      }
      continue;
    }
    if (c == QChar(0x300C)) {  // 「…」
      start = i;
      close = QChar(0x300D);
    } else if (c == QLatin1Char('"')) {
      start = i;
      close = QLatin1Char('"');
    } else if (c == QLatin1Char('\'') || c == QChar(0x2019) ||
               (c == QLatin1Char('/') && i + 1 < text.size() && text[i + 1] == QLatin1Char('/'))) {
      setFormat(i, static_cast<int>(text.size()) - i, comment);
      return;
    }
  }
  // A literal left open at the end of the line is coloured up to the line's end.
  if (start >= 0) setFormat(start, static_cast<int>(text.size()) - start, literal);
}

}  // namespace moruka
