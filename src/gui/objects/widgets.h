// Our own controls behind the kinds that Qt has no ready widget for:
// イメージ (and a form's drawing image "img"), フォーム, パネル, ラジオ,
// トラック, アニメ and スプリッター. Notifications are plain callbacks, so the
// event code of objects stays in one place (events.cpp).
#pragma once
#include <QButtonGroup>
#include <QCheckBox>
#include <QFrame>
#include <QGroupBox>
#include <QImage>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace moruka {

class Interp;

// A picture that keeps what is drawn on it; paints it at (0,0) or stretched.
class ImageBox : public QWidget {
 public:
  explicit ImageBox(QWidget* parent = nullptr);
  QImage& Picture() { return picture_; }
  void SetPicture(const QImage& image);
  // The picture at a new size (capped as every drawing surface), what was
  // there kept; false, the picture unchanged, when the memory is not there.
  bool ResizePicture(QSize size, const QColor& fill);
  bool stretch = false;
  bool transparent = false;

 protected:
  void paintEvent(QPaintEvent*) override;

 private:
  QImage picture_;
};

// A top-level form with its drawing image "img" following the client area.
class FormWindow : public QWidget {
 public:
  FormWindow();
  ImageBox* Image() const { return img_; }
  QColor colour = Qt::white;
  std::function<void()> onResized;  // after the image followed
  std::function<void()> onClosed;

 protected:
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  ImageBox* img_;
};

// A raised panel with its caption centred.
class PanelBox : public QFrame {
 public:
  explicit PanelBox(QWidget* parent = nullptr);
  QString caption;

 protected:
  void paintEvent(QPaintEvent* e) override;
};

// A group of radio buttons, one per item line.
class RadioGroup : public QGroupBox {
 public:
  explicit RadioGroup(QWidget* parent = nullptr);
  QStringList Items() const;
  void SetItems(const QStringList& items);
  int Selected() const;
  void Select(int index);
  std::function<void()> onClicked;

 private:
  QButtonGroup group_;
  QVBoxLayout* box_;
};

// A box the user moves by its body and resizes by eight 5 × 5 handles.
class TrackBox : public QWidget {
 public:
  explicit TrackBox(QWidget* parent = nullptr);
  QColor trackColour = Qt::black;
  bool lineVisible = true;
  bool sizeEnable = true;
  std::function<void()> onTrackChange;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  int HandleAt(QPoint p) const;
  int grip_ = -1;  // -2 body, 0..7 handles
  QPoint pressAt_;
  QRect startGeometry_;
};

// Frames shown one after the other on a timer.
class AnimeBox : public QWidget {
 public:
  explicit AnimeBox(QWidget* parent = nullptr);
  void SetFrames(const std::vector<QImage>& frames);
  void AddFrames(const std::vector<QImage>& frames);
  void Start();
  void Stop();
  int interval = 300;
  int buttonMode = 0;
  int repeat = -1;
  int repeatSetting = 0;
  bool stretch = false;
  bool transparent = false;
  QColor colour = Qt::white;
  // 効果音: played looping while the mouse is over the box, on the wave
  // player of the run that set it (null once that run has gone).
  std::string waveFile;
  std::shared_ptr<Interp*> waveRun;

 protected:
  void paintEvent(QPaintEvent*) override;
  // Button modes: 1 raises the box under the mouse and holds the frame while
  // pressed; 2 plays the animation only while the mouse is over the box;
  // either inverts the box while it is pressed.
  void enterEvent(QEnterEvent* e) override;
  void leaveEvent(QEvent* e) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  void Tick();
  void PaintButtonState(QPainter& p);
  std::vector<QImage> frames_;
  int index_ = -1;
  bool hover_ = false;
  bool pressed_ = false;
  QTimer timer_;
};

// A check box that toggles wherever it is clicked, as the system's does
// (Qt's reacts only on its mark and caption).
class CheckBox : public QCheckBox {
 public:
  using QCheckBox::QCheckBox;

 protected:
  bool hitButton(const QPoint& pos) const override { return rect().contains(pos); }
};

// A thin bar the user drags; it stays inside its parent.
class SplitterBox : public QFrame {
 public:
  explicit SplitterBox(QWidget* parent = nullptr);
  std::function<void()> onMoved;

 protected:
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;

 private:
  QPoint pressAt_;
  QPoint startPos_;
  bool dragging_ = false;
};

}  // namespace moruka

class QAction;
class QMenu;

namespace moruka {

// A menu item: an action in the menu bar, a popup or a parent item's
// submenu. The widget itself is never shown; it owns the action and, once
// an item is added under it, the submenu. The caption is kept as written
// (themes may add accelerators to the action's text).
class MenuItemBox : public QWidget {
 public:
  explicit MenuItemBox(QWidget* parent);
  QAction* Action() const { return action_; }
  // The submenu, made at the first child item.
  QMenu* Submenu();
  bool HasSubmenu() const { return submenu_ != nullptr; }
  void SetCaption(const QString& caption);
  // A check mark the script sets (値); choosing the item leaves it alone.
  void SetChecked(bool on);
  bool Checked() const { return checked_; }
  QString caption;
  std::function<void()> onClicked;  // a leaf chosen, or a parent opened

 private:
  QAction* action_;
  QMenu* submenu_ = nullptr;
  bool checked_ = false;
};

}  // namespace moruka

#include <QSyntaxHighlighter>

namespace moruka {

// The colouring of a Tエディタ: string literals, comments and labels.
class ScriptHighlighter : public QSyntaxHighlighter {
 public:
  explicit ScriptHighlighter(QTextDocument* document) : QSyntaxHighlighter(document) {}
  bool enabled = true;  // a Tエディタ setting

 protected:
  void highlightBlock(const QString& text) override;
};

}  // namespace moruka
