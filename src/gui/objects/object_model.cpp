// The object list, the run's GUI state and the lookups every GUI word shares.
#include "gui/objects/object_model.h"

#include <QMenu>
#include <QVariant>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/host_api.h"
#include "core/word_api.h"
#include "gui/host/application.h"
#include "gui/host/main_window.h"
#include "gui/objects/events.h"
#include "gui/objects/object_kinds.h"

namespace moruka {

// Indexed by ObjKind, so the order must follow the enum: okForm is 7, so the eighth entry, "フォーム",
// is the form kind's name.
const char* const ObjectKindNames[kKindCount] = {
    "ボタン"_sj,     "エディタ"_sj,   "イメージ"_sj, "バー"_sj,           "コンボ"_sj,       "リスト"_sj,
    "メモ"_sj,       "フォーム"_sj,   "グリッド"_sj, "ラベル"_sj,         "チェック"_sj,     "トラック"_sj,
    "アニメ"_sj,     "メニュー"_sj,   "ブラウザ"_sj, "パネル"_sj,         "Tエディタ"_sj,    "ラジオ"_sj,
    "スクロール"_sj, "タブページ"_sj, "ツリー"_sj,   "リッチエディタ"_sj, "スプリッター"_sj, "ポップアップ"_sj,
};

namespace {
// Name of the Qt dynamic property where each control keeps its object number; ObjectNumberOf reads
// it and SetObjectNumber writes it.
const char* const kNumberProperty = "moruka_obj";
}

// Gives -1 for a null control, for a control that was never numbered, and for one whose number
// Destroy or the destructor reset to -1, so an event handler treats all three the same way.
int ObjectNumberOf(const QObject* control) {
  if (!control) return -1;
  QVariant v = control->property(kNumberProperty);
  return v.isValid() ? v.toInt() : -1;
}

void SetObjectNumber(QObject* control, int number) { control->setProperty(kNumberProperty, number); }

// run_ is the handle the wired callbacks capture, and the destructor nulls its target. 母艦 is
// appended here as record 0, so the next appended record sits at index 1.
GuiState::GuiState(Interp& in) : run_(std::make_shared<Interp*>(&in)) {
  auto ship = std::make_unique<TObjNode>();
  ship->Name = "母艦"_sj;
  ship->Kind = okForm;
  ship->ObjNo = 0;
  ship->Control = &MainForm();
  SetObjectNumber(&MainForm(), 0);
  TObjNode& node = Append(std::move(ship));
  WireEvents(*this, node);
  // Both timers are single-shot: each start from Destroy, or each re-arm in FreePending, gives
  // exactly one attempt to free.
  MoruTimer.setSingleShot(true);
  releaseTimer_.setSingleShot(true);
  QObject::connect(&releaseTimer_, &QTimer::timeout, [this] { FreePending(); });
}

GuiState::~GuiState() {
  *run_ = nullptr;
  MoruTimer.stop();
  releaseTimer_.stop();
  // First every control forgets its object: events its deletion causes
  // must not reach this state while it goes.
  for (auto* list : {&pending_, &objects_})
    for (auto& node : *list)
      if (node && node->Control) SetObjectNumber(node->Control.data(), -1);
  // Each list is walked back to front. Entries that Destroy emptied, and 母艦 (ObjNo 0), are
  // skipped, because 母艦's control belongs to the main window.
  for (auto* list : {&pending_, &objects_}) {
    for (auto it = list->rbegin(); it != list->rend(); ++it) {
      if (!*it || (*it)->ObjNo == 0) continue;
      delete (*it)->Control.data();
    }
  }
  eventRouter.reset();  // 母艦 outlives the run: it stops reporting to it
}

// A running MoruTimer is enough on its own. Otherwise windows must be seen and at least one form
// other than 母艦 must be visible.
bool GuiState::CanDeliverEvents() const {
  if (MoruTimer.isActive()) return true;
  // A form delivers events only where someone can see and use it.
  if (!WindowsAreSeen()) return false;
  for (const auto& node : objects_)
    if (node && node->ObjNo != 0 && node->Kind == okForm && node->Control && node->Control->isVisible()) return true;
  return false;
}

// A negative or past-the-end number gives null, and so does a destroyed object's slot, because
// Destroy moved its record out.
TObjNode* GuiState::ObjectAt(int number) const {
  if (number < 0 || number >= Length()) return nullptr;
  return objects_[static_cast<std::size_t>(number)].get();
}

// Linear search, so the first match in list order wins. Empty slots are skipped, so a destroyed
// object's name is never found.
TObjNode* GuiState::FindObject(const std::string& name) const {
  for (const auto& node : objects_)
    if (node && node->Name == name) return node.get();
  return nullptr;
}

// ObjNo is not set here. Destroy indexes objects_ by ObjNo, so a record's ObjNo must equal its
// index, as the constructor sets 0 for 母艦.
TObjNode& GuiState::Append(std::unique_ptr<TObjNode> node) {
  objects_.push_back(std::move(node));
  return *objects_.back();
}

void GuiState::Destroy(TObjNode& node) {
  // The number is read first because node is owned by the slot that is moved from below.
  const int number = node.ObjNo;
  ResetForDestroy(node);
  if (QWidget* w = node.Control.data()) {
    // Disconnected at once: no event of it reaches the script any more.
    SetObjectNumber(w, -1);
    w->hide();
  }
  // The slot stays in objects_ as null, so later objects keep their indices and a number is never
  // reused.
  std::unique_ptr<TObjNode>& slot = objects_[static_cast<std::size_t>(number)];
  slot->Name.clear();
  // The record, with its control, waits in pending_. The zero-delay timer frees it only after
  // control returns to the event loop, so an object can destroy itself from inside its own event
  // code.
  pending_.push_back(std::move(slot));
  releaseTimer_.start(0);
}

void GuiState::FreePending() {
  Interp* in = *run_;
  // While a DispatchEvent is on the stack or the interpreter is stepping, the attempt is retried
  // every 10 ms. A null interpreter does not block freeing.
  if (dispatching > 0 || (in && StepRunning(*in))) {
    releaseTimer_.start(10);
    return;
  }
  // The queue is taken whole before anything is deleted, so a Destroy reached during the deletions
  // appends to an empty pending_ rather than to the vector being walked.
  std::vector<std::unique_ptr<TObjNode>> freeing = std::move(pending_);
  pending_.clear();
  for (auto& node : freeing)
    if (QWidget* w = node->Control.data()) delete w;
}

GuiState& GuiStateOf(Interp& in) { return State<GuiState>(in); }

TfrmMoru& MainForm() {
  EnsureGui();
  return *TfrmMoru::Instance();
}

// Leaves その unchanged when it is the word itself. Otherwise that word's fields are copied in, but
// その keeps its own Reserved flag.
void SetSono(Interp& in, const THashNode& word) {
  if (!(&So(in)) || (&So(in)) == &word) return;
  bool reserved = So(in).Reserved;
  std::string name = So(in).Name;
  So(in).CopyFieldsFrom(word);
  So(in).Reserved = reserved;
}

// Only text beginning with a double quote or a backquote is evaluated as a term. Any other text is
// used trimmed, e.g. " ボタン1 " gives "ボタン1".
std::string ObjectNameOf(Interp& in, const std::string& raw) {
  std::string t = Trim(raw);
  if (!t.empty() && (t[0] == '"' || t[0] == '`')) return EvaluateTerm(in, t);
  return t;
}

// Raises three distinct errors: the word is missing, the word is not of object kind, or its Id
// names no live record. word is an optional out-parameter.
TObjNode& ObjectForRead(Interp& in, const std::string& name, THashNode** word) {
  THashNode* w = FindWord(in, name);
  if (!w) RaiseError("単語\"%s\"は、定義されていません。"_sj, {name});
  if (w->Kind != kObject) RaiseError("\"%s\"は、オブジェクトではありません。"_sj, {name});
  TObjNode* node = GuiStateOf(in).ObjectAt(w->Id);
  if (!node) RaiseError("オブジェクト\"%s\"は、作成されていません。"_sj, {name});
  if (word) *word = w;
  return *node;
}

// Looks the object up by its record name, not by a word's Id.
TObjNode& LiveObject(Interp& in, const std::string& name) {
  TObjNode* node = GuiStateOf(in).FindObject(name);
  if (!node) RaiseError("オブジェクト\"%s\"は、作成されていません。"_sj, {name});
  return *node;
}

// Steps through the text by characters using CharLen and tries each "の" after the start in turn,
// so the earliest split with an object word before it wins. E.g. "ボタン1の幅" gives "ボタン1" and "幅".
bool SplitObjectTerm(Interp& in, const std::string& raw, std::string& object, std::string& rest) {
  const std::string no = "の"_sj;
  for (std::size_t i = 0; i < raw.size(); i += CharLen(raw, i)) {
    if (i == 0 || raw.compare(i, no.size(), no) != 0) continue;
    THashNode* w = FindWord(in, std::string_view(raw).substr(0, i));
    if (!w || w->Kind != kObject) continue;
    object = raw.substr(0, i);
    rest = raw.substr(i + no.size());
    return true;
  }
  return false;
}

// Returns 8 when the word is missing, is not an integer, or lies outside ±kMaxCoordinate. A value
// of " 12 " gives 12.
int PlacementGap(Interp& in) {
  THashNode* w = FindWord(in, "部品配置間隔"_sj);
  int64_t n;
  if (!w || !ParseIntegerText(Trim(w->Value), n) || n < -kMaxCoordinate || n > kMaxCoordinate) return 8;
  return static_cast<int>(n);
}

}  // namespace moruka

namespace moruka {
// Unlike ObjectForRead, a word of any kind is accepted.
THashNode& IdentifiedWord(Interp& in, const std::string& name) {
  THashNode* w = FindWord(in, name);
  if (!w) RaiseError("オブジェクト\"%s\"が特定できません。"_sj, {name});
  return *w;
}

}  // namespace moruka
