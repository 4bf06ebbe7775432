// The GUI object model: the kind table, the object record `TObjNode`, the
// object list `TObjList` and the run's GUI state.
//
// Every object has a number: its index in the list, never reused within a
// run (a destroyed object's entry becomes empty). Object 0 is the main
// window 母艦. Each object also has a dictionary word of kind object whose
// Id is the number and whose value text is the object's mirror (the last
// value written to a text-like property). The control's "moruka_obj"
// property holds the number, so event handlers find the record.
//
// Destroyed objects are hidden and unnamed at once; their controls are
// freed later, when no script code runs (an object may be destroyed from
// inside its own event code).
#pragma once
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/word_api.h"
#include "gui/objects/notation.h"

class QObject;

namespace moruka {

class TfrmMoru;

enum ObjKind {
  okButton,
  okEdit,
  okImage,
  okBar,
  okCombo,
  okList,
  okMemo,
  okForm,
  okGrid,
  okLabel,
  okCheck,
  okTrack,
  okAnime,
  okMenu,
  okBrowser,
  okPanel,
  okTEditor,
  okRadio,
  okScroll,
  okTabPage,
  okTree,
  okRichEdit,
  okSplitter,
  okPopup,
};
constexpr int kKindCount = 24;
// The kind names as scripts write them, by kind number.
extern const char* const ObjectKindNames[kKindCount];

// Event slots, in slot order.
enum EventSlot {
  evGeneric,
  evClick,
  evDoubleClick,
  evMouseDown,
  evMouseUp,
  evKeyDown,
  evKeyUp,
  evChange,
  evMouseMove,
  evFileDrop,
  evClose,
};
constexpr int kEventSlots = 11;

struct TObjNode {
  std::string Name;
  std::array<std::string, kEventSlots> EventCode;
  int Kind = okButton;
  std::array<Pos, kEventSlots> EventTarget;  // a Pos keeps inline code alive
  int ObjNo = -1;
  QPointer<QWidget> Control;
  std::string Pocket;
  // Besides the record: what scripts read back as they wrote it.
  std::string FontFace;
  std::string Layout;  // empty, 上, 下, 左, 右 or 全体
  std::string Hint;
  bool AcceptDrops = false;
  int FormStyle = 2;
  int Ime = 0;
  int FontPoints = 9;
  bool GridSort = false;
  bool SortDescending = false;
};

// The interpreter a run's Qt callbacks reach: it names the run while the
// run's GUI state lives and nothing after, so a control that outlives the
// run (母艦) never reaches an interpreter that has gone.
using RunHandle = std::shared_ptr<Interp*>;

class GuiState : public FamilyState {
 public:
  explicit GuiState(Interp& in);
  ~GuiState() override;
  bool CanDeliverEvents() const override;

  // TObjList
  TObjNode* ObjectAt(int number) const;
  TObjNode* FindObject(const std::string& name) const;
  int Length() const { return static_cast<int>(objects_.size()); }
  TObjNode& Append(std::unique_ptr<TObjNode> node);
  // Hides the object, empties its entry and queues its control for release.
  void Destroy(TObjNode& node);
  // Frees the queued controls unless script code is running.
  void FreePending();

  // What callbacks capture when they are wired.
  const RunHandle& Run() const { return run_; }

  QTimer MoruTimer;
  Pos TimerTarget;
  int dispatching = 0;  // DispatchEvent calls on the stack
  // The event filter of this run's controls (events.cpp makes it).
  std::unique_ptr<QObject> eventRouter;

 private:
  RunHandle run_;
  std::vector<std::unique_ptr<TObjNode>> objects_;
  std::vector<std::unique_ptr<TObjNode>> pending_;
  QTimer releaseTimer_;
};

GuiState& GuiStateOf(Interp& in);
TfrmMoru& MainForm();

// The number a control carries, or -1.
int ObjectNumberOf(const QObject* control);
void SetObjectNumber(QObject* control, int number);

// その becomes a copy of the word (its reserved flag stays its own).
void SetSono(Interp& in, const THashNode& word);
// Raw object text: a quoted one is evaluated, backquotes removed.
std::string ObjectNameOf(Interp& in, const std::string& raw);
// The record of a named object: "単語…定義されていません" / "…オブジェクトではありません" /
// "…作成されていません" as the property reader words them.
TObjNode& ObjectForRead(Interp& in, const std::string& name, THashNode** word = nullptr);
// The word of that name (objects are named by words), else
// "オブジェクト"%s"が特定できません。".
THashNode& IdentifiedWord(Interp& in, const std::string& name);
// The live object by FindObject, else "オブジェクト"%s"は、作成されていません。".
TObjNode& LiveObject(Interp& in, const std::string& name);
// The sentence reader joins "ボタン1の" and the next term into one member
// term when a word's の argument comes first (ボタン1の「幅」を…): such a term
// is split again at the "の" after an object's name. False when it is none.
bool SplitObjectTerm(Interp& in, const std::string& raw, std::string& object, std::string& rest);
// The integer value of 部品配置間隔 (8 when it is none).
int PlacementGap(Interp& in);

}  // namespace moruka
