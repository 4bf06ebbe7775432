// The main window: the script's drawing surface and the owner of every dialog.
//
// What scripts draw (text of 表示, shapes, pictures) goes onto a backing
// image that the client area paints under its objects; the image always
// covers at least the client area and starts white.
// Closing asks a hook first, so the exit handler of the run can refuse it.
//
// The client area is a child that fills the window below the menu bar (when
// a script made one): objects live on it and their coordinates, like the
// image's, start at its top left corner.
#pragma once
#include <QImage>
#include <QPoint>
#include <QString>
#include <QWidget>
#include <functional>

class QMenuBar;

namespace moruka {

class TfrmMoru : public QWidget {
 public:
  explicit TfrmMoru(QWidget* parent = nullptr);
  ~TfrmMoru() override;
  // The process's main window (object 0 of every run).
  static TfrmMoru* Instance();

  // The drawing image "img" of 母艦: what the script drew, under the objects.
  QImage& Canvas() { return canvas_; }
  // Where objects and the image live: the window below the menu bar.
  QWidget* Client() const { return client_; }
  // Resizes the window so that the client area gets `size`.
  void ResizeClient(QSize size);
  // The menu bar, made at first use (the window grows by its height, so the
  // client area keeps its size); RemoveMenuBar gives the room back.
  QMenuBar* MenuBar();
  bool HasMenuBar() const { return menu_bar_ != nullptr; }
  void RemoveMenuBar();
  // Follows the menu bar's height after its items changed.
  void FitMenuBar();
  // Clears the image to `colour`, sized to the client area.
  void ClearCanvas(const QColor& colour);
  // Makes `picture` the image, at least as large as the client area.
  void SetCanvasPicture(const QImage& picture);
  // The image's 拡大機能 (drawn scaled to the client area) and 透過処理 flags.
  bool stretch = false;
  bool transparent = false;

  // Called when the window is asked to close; returning false refuses.
  void SetCloseHook(std::function<bool()> hook) { close_hook_ = std::move(hook); }
  // Called once a close is accepted.
  void SetClosedHook(std::function<void()> hook) { closed_hook_ = std::move(hook); }

  // The application title, shown as the caption of dialogs.
  QString AppTitle() const { return app_title_; }
  void SetAppTitle(const QString& title) { app_title_ = title; }

  // Writes the client area (image and visible objects) to a PNG file.
  bool SaveSnapshot(const QString& png);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  int MenuHeight() const;
  void LayOut();
  QImage canvas_;
  QWidget* client_ = nullptr;
  QMenuBar* menu_bar_ = nullptr;
  int menu_height_ = 0;
  QString app_title_;
  std::function<bool()> close_hook_;
  std::function<void()> closed_hook_;
};

}  // namespace moruka
