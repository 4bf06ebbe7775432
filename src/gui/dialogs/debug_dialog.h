// TfrmDebug: the debug window, and the face that shows the debugger's stops
// in it.
//
// Top to bottom: the running line's number and the editor button; the
// running program text with every line behind its number, the running line
// selected; a splitter; the filter bar; the variable grid (its fixed first
// row the header, sorted by a click on it); the buttons 連続実行, 一行毎に実行,
// 実行中断 and ？. Made once and reused, so its filters persist from stop to
// stop; closing it empties what it showed.
#pragma once
#include <QDialog>
#include <QPointer>
#include <functional>
#include <memory>

#include "debugger/debugger.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QSplitter;
class QTableWidget;

namespace moruka {

class Host;

class TfrmDebug : public QDialog {
 public:
  // `host` shows a value (memo) and the help (message).
  explicit TfrmDebug(Host& host, QWidget* parent = nullptr);

  void CentreOver(const QWidget& owner);
  // Shows the stop modally and returns the answer of the button that closed
  // it (closed otherwise: continue). `exec` runs the modal loop.
  DebugAnswer Run(Debugger& debugger, const std::function<int(QDialog&)>& exec = nullptr);
  // btnEditorSync sends the running line through this; without it the button is disabled.
  void SetEditorSync(std::function<void(int line)> sync);

  QLabel* lblLineNo() const { return lbl_line_no_; }
  QPushButton* btnEditorSync() const { return btn_editor_sync_; }
  QPlainTextEdit* memLine() const { return mem_line_; }
  QSplitter* splitter() const { return splitter_; }
  QLineEdit* edtFind() const { return edt_find_; }
  QPushButton* btnSerch() const { return btn_serch_; }
  QCheckBox* chkViewIniVar() const { return chk_view_ini_var_; }
  QCheckBox* chkViewGuiObject() const { return chk_view_gui_object_; }
  QCheckBox* chkLocal() const { return chk_local_; }
  QComboBox* cmbRunControl() const { return cmb_run_control_; }
  QLineEdit* edtTagLevel() const { return edt_tag_level_; }
  QTableWidget* grdVar() const { return grd_var_; }
  QPushButton* btnOK() const { return btn_ok_; }
  QPushButton* btnEveryLineStop() const { return btn_every_line_stop_; }
  QPushButton* btnClose() const { return btn_close_; }
  QPushButton* btnHelp() const { return btn_help_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Load(Debugger& debugger);
  void Clear();
  void FillTable();
  void FillRows();
  void ShowText();
  void Find();
  void ShowRowValue(int row);
  void ShowValueMemo(int row);
  void SortBy(int column);
  void PickRow(const std::string& name);

  Host& host_;
  Debugger* debugger_ = nullptr;
  std::function<void(int)> editor_sync_;
  bool loading_ = false;
  bool sort_descending_ = false;
  DebugAnswer answer_ = DebugAnswer::kContinue;

  QLabel* lbl_line_no_;
  QPushButton* btn_editor_sync_;
  QPlainTextEdit* mem_line_;
  QSplitter* splitter_;
  QLineEdit* edt_find_;
  QPushButton* btn_serch_;
  QCheckBox* chk_view_ini_var_;
  QCheckBox* chk_view_gui_object_;
  QCheckBox* chk_local_;
  QComboBox* cmb_run_control_;
  QLineEdit* edt_tag_level_;
  QTableWidget* grd_var_;
  QPushButton* btn_ok_;
  QPushButton* btn_every_line_stop_;
  QPushButton* btn_close_;
  QPushButton* btn_help_;
};

// The debugger's face in a window run: TfrmDebug over the main window, made
// at the first stop.
class WindowDebugFace : public DebugFace {
 public:
  // `exec` runs a dialog modally (the host's, which closes it when the run ends).
  WindowDebugFace(Host& host, QWidget& mainWindow, std::function<int(QDialog&)> exec);
  ~WindowDebugFace() override;
  DebugAnswer Show(Debugger& debugger, StopReason why) override;
  TfrmDebug* Window() const { return window_.data(); }

 private:
  Host& host_;
  QPointer<QWidget> main_;
  std::function<int(QDialog&)> exec_;
  QPointer<TfrmDebug> window_;
};

}  // namespace moruka
