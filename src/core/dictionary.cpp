// The word dictionary: byte-sum buckets with insertion order, plus scopes.
#include "core/dictionary.h"

#include <algorithm>

#include "base/sjis.h"
#include "base/sjis_literal.h"
#include "core/errors.h"

namespace moruka {

THashNode::THashNode() = default;
THashNode::THashNode(std::string name, unsigned char kind) : Name(std::move(name)), Kind(kind) {}
THashNode::~THashNode() = default;
THashNode::THashNode(THashNode&&) noexcept = default;
THashNode& THashNode::operator=(THashNode&&) noexcept = default;

void THashNode::CopyFieldsFrom(const THashNode& src) {
  Pattern = src.Pattern;
  Value = src.Value;
  Tag = src.Tag;
  Kind = src.Kind;
  Id = src.Id;
  Target = src.Target;
  Handle = src.Handle;
  Reserved = src.Reserved;
  Assignable = src.Assignable;
  if (src.Dict) {
    Dict = std::make_unique<THash>();
    Dict->CopyFrom(*src.Dict);
  } else {
    Dict.reset();
  }
}

unsigned THash::Bucket(std::string_view name) {
  unsigned sum = 0;
  for (unsigned char c : name) sum += c;
  return sum & 0xFF;
}

THashNode* THash::FindExact(std::string_view name) const {
  if (indexed_) {
    auto it = index_.find(name);
    return it == index_.end() ? nullptr : it->second;
  }
  auto bucket = buckets_.find(Bucket(name));
  if (bucket == buckets_.end()) return nullptr;
  for (const auto& r : bucket->second)
    if (r->Name == name) return r.get();
  return nullptr;
}

// A small table (a call's locals) finds a name in its bucket; a larger one
// keeps an index, so that adding many names stays linear.
void THash::IndexWhenLarge() {
  if (indexed_ || count_ <= kUnindexed) return;
  for (const auto& [bucket, list] : buckets_)
    for (const auto& r : list) index_.emplace(std::string_view(r->Name), r.get());
  indexed_ = true;
}

THashNode* THash::Add(std::unique_ptr<THashNode> r) {
  BucketList& list = buckets_[Bucket(r->Name)];
  THashNode* raw = r.get();
  if (r->Name.size() > maxNameLength_) maxNameLength_ = r->Name.size();
  if (THashNode* existing = FindExact(raw->Name)) {
    for (auto& slot : list) {
      if (slot.get() != existing) continue;
      if (slot->Reserved) RaiseError("\"%s\"は予約語なので、登録できません。"_sj, {r->Name});
      if (owner_) owner_->Unbind(slot.get(), depth_);
      // The key views the old record's name: it goes with it.
      if (indexed_) index_.erase(std::string_view(existing->Name));
      slot = std::move(r);
      if (indexed_) index_.emplace(std::string_view(raw->Name), raw);
      if (owner_) owner_->Bind(raw, depth_);
      return raw;
    }
  }
  list.push_back(std::move(r));
  ++count_;
  if (indexed_)
    index_.emplace(std::string_view(raw->Name), raw);
  else
    IndexWhenLarge();
  if (owner_) owner_->Bind(raw, depth_);
  return raw;
}

// Exactly when StripOkurigana changes the name: a hiragana character after
// a double-byte one that is not (もし and フィボ keep theirs), found without
// building the key.
static bool LosesOkurigana(std::string_view name) {
  bool afterKanji = false;
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t len = CharLen(name, i);
    if (len == 2) {
      if (!IsHiraganaAt(name, i))
        afterKanji = true;
      else if (afterKanji)
        return true;
    }
    i += len;
  }
  return false;
}

THashNode* THash::Find(std::string_view name, bool normalise) const {
  if (count_ == 0) return nullptr;
  if (normalise && LosesOkurigana(name)) {
    // The key is built in a buffer kept between calls: lookups are frequent.
    static thread_local std::string key;
    StripOkuriganaInto(name, key);
    if (THashNode* r = FindExact(key)) return r;
  }
  return FindExact(name);
}

std::unique_ptr<THashNode> THash::Detach(const THashNode* r) {
  auto bucket = buckets_.find(Bucket(r->Name));
  if (bucket == buckets_.end()) return nullptr;
  BucketList& list = bucket->second;
  for (auto it = list.begin(); it != list.end(); ++it) {
    if (it->get() == r) {
      if (owner_) owner_->Unbind(it->get(), depth_);
      std::unique_ptr<THashNode> out = std::move(*it);
      list.erase(it);
      if (list.empty()) buckets_.erase(bucket);
      if (indexed_) index_.erase(std::string_view(out->Name));
      --count_;
      return out;
    }
  }
  return nullptr;
}

int THash::Remove(std::string_view name, bool normalise) {
  bool removed = false;
  if (normalise) {
    std::string key = StripOkurigana(name);
    if (THashNode* r = FindExact(key)) removed = Detach(r) != nullptr;
  }
  if (THashNode* r = FindExact(name)) removed = Detach(r) != nullptr || removed;
  return removed ? count_ : -1;
}

void THash::Clear() {
  if (owner_)
    for (const auto& [bucket, list] : buckets_)
      for (const auto& r : list) owner_->Unbind(r.get(), depth_);
  index_.clear();
  indexed_ = false;
  buckets_.clear();
  count_ = 0;
}

void THash::LeaveRecords() {
  for (auto& [bucket, list] : buckets_)
    for (auto& r : list) static_cast<void>(r.release());
  index_.clear();
  indexed_ = false;
  buckets_.clear();
  count_ = 0;
}

std::vector<THashNode*> THash::AllRecords() const {
  std::vector<THashNode*> out;
  out.reserve(count_);
  for (const auto& [bucket, list] : buckets_)
    for (const auto& r : list) out.push_back(r.get());
  return out;
}

std::string THash::NamesText() const {
  std::string out;
  for (THashNode* r : AllRecords()) {
    out += r->Name;
    out += "\r\n";
  }
  return Trim(out);
}

std::string THash::AsText() const {
  std::string out;
  for (THashNode* r : AllRecords()) {
    out += r->Name;
    out += '=';
    out += r->Value;
    out += "\r\n";
  }
  return Trim(out);
}

void THash::LoadText(std::string_view text, int level) {
  std::vector<std::string> lines;
  SplitLines(text, lines);
  for (const std::string& line : lines) {
    std::size_t eq = line.find('=');
    auto r = std::make_unique<THashNode>();
    r->Kind = kVariable;
    r->Id = level;
    if (eq == std::string::npos) {
      r->Name = Trim(line);
    } else {
      r->Name = Trim(std::string_view(line).substr(0, eq));
      r->Value = line.substr(eq + 1);
    }
    r->Tag = kTagText;
    Add(std::move(r));
  }
}

std::string THash::ValueOf(std::string_view name) const {
  THashNode* r = FindExact(name);
  return r ? r->Value.str() : std::string();
}

void THash::CopyFrom(const THash& src) {
  Clear();
  for (THashNode* r : src.AllRecords()) {
    auto copy = std::make_unique<THashNode>();
    copy->Name = r->Name;
    copy->CopyFieldsFrom(*r);
    Add(std::move(copy));
  }
}

namespace {

// What decides where the reader cuts: callable, object, or a plain value.
int NameClass(const THashNode* r) {
  switch (r->Kind) {
    case kCommand:
    case kLabel:
    case kDllFunction:
      return 1;
    case kObject:
      return 2;
    default:
      return 0;
  }
}

}  // namespace

const THashHi::NameBindings* THashHi::Slot(std::string_view name) const {
  auto it = bindings_.find(name);
  return it == bindings_.end() ? nullptr : &it->second;
}

const THashHi::Binding* THashHi::Top(std::string_view name) const {
  const NameBindings* slot = Slot(name);
  return slot && !slot->stack.empty() ? &slot->stack.back() : nullptr;
}

THashNode* THashHi::Resolve(const NameBindings* byName, const NameBindings* byKey) {
  const Binding* name = byName && !byName->stack.empty() ? &byName->stack.back() : nullptr;
  const Binding* key = byKey && !byKey->stack.empty() ? &byKey->stack.back() : nullptr;
  // Within one level the key without okurigana is tried first.
  if (key && (!name || key->depth >= name->depth)) return key->record;
  return name ? name->record : nullptr;
}

const THashHi::NameBindings* THashHi::KeySlot(std::string_view name, bool normalise) const {
  if (!normalise || !LosesOkurigana(name)) return nullptr;
  static thread_local std::string key;
  StripOkuriganaInto(name, key);
  return Slot(key);
}

THashNode* THashHi::Find(std::string_view name, bool normalise) const {
  return Resolve(Slot(name), KeySlot(name, normalise));
}

THashNode* THashHi::FindRemembered(std::string_view name, bool normalise, FindMemo& memo) const {
  auto unchanged = [](const void* slot, uint64_t version) {
    return !slot || static_cast<const NameBindings*>(slot)->version == version;
  };
  // The slots are compared only while the names epoch vouches that they live.
  if (memo.names == namesEpoch_ && memo.name == name && unchanged(memo.byName, memo.nameVersion) &&
      unchanged(memo.byKey, memo.keyVersion))
    return static_cast<THashNode*>(memo.result);
  const NameBindings* byName = Slot(name);
  const NameBindings* byKey = KeySlot(name, normalise);
  THashNode* found = Resolve(byName, byKey);
  memo.name.assign(name);
  memo.byName = byName;
  memo.byKey = byKey;
  memo.nameVersion = byName ? byName->version : 0;
  memo.keyVersion = byKey ? byKey->version : 0;
  memo.names = namesEpoch_;
  memo.result = found;
  return found;
}

bool THashHi::ShadowNeutral(const THashNode* r, const THashNode* other) const {
  if (!other || NameClass(r) != NameClass(other)) return false;
  return ReadsPlainly(r);
}

bool THashHi::ReadsPlainly(const THashNode* r) const {
  if (LosesOkurigana(r->Name)) return false;
  auto owners = keyOwners_.find(std::string_view(r->Name));
  return owners == keyOwners_.end() || owners->second == 0;
}

namespace {

// A bijective mix of 64 bits (splitmix64's finaliser).
uint64_t Mix64(uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// What one name, seen as `top`, adds to the grammar's signature; nothing
// while nothing of that name is visible.
uint64_t GrammarTerm(std::string_view name, const THashNode* top) {
  if (!top) return 0;
  return Mix64(std::hash<std::string_view>{}(name) + static_cast<uint64_t>(NameClass(top)) + 1);
}

}  // namespace

// A local whose name reads plainly (no okurigana, no other name's key)
// changes the cuts only by its class being visible or not: its term is
// toggled in the signature, so leaving the call gives back the signature of
// before, and a label called again finds the plans it made last time.
// Anything else moves the counter, which no later state ever matches.
void THashHi::GrammarChanged(const THashNode* r, const THashNode* before, const THashNode* after, int depth) {
  if (depth > 0 && ReadsPlainly(r)) {
    grammarTerms_ ^= GrammarTerm(r->Name, before) ^ GrammarTerm(r->Name, after);
  } else {
    CountGrammarChange();
  }
}

void THashHi::CountGrammarChange() {
  ++grammarEpoch_;
  grammarMix_ = Mix64(grammarEpoch_);
}

void THashHi::Bind(THashNode* r, int depth) {
  ++bindingEpoch_;
  maxNameLength_ = std::max(maxNameLength_, r->Name.size());
  auto it = bindings_.find(std::string_view(r->Name));
  if (it == bindings_.end()) {
    it = bindings_.emplace(r->Name, NameBindings()).first;
    ++namesEpoch_;
  }
  ++it->second.version;
  std::vector<Binding>& stack = it->second.stack;
  std::size_t at = stack.size();
  while (at > 0 && stack[at - 1].depth > depth) --at;
  // A local over a visible record of the same class changes no cut; below
  // the top it changes no lookup at all.
  const bool onTop = at == stack.size();
  const THashNode* below = stack.empty() ? nullptr : stack.back().record;
  if (!(depth > 0 && (!onTop || ShadowNeutral(r, below)))) GrammarChanged(r, below, r, depth);
  stack.insert(stack.begin() + static_cast<std::ptrdiff_t>(at), Binding{r, depth});
  if (LosesOkurigana(r->Name)) ++keyOwners_[StripOkurigana(r->Name)];
}

void THashHi::Unbind(THashNode* r, int depth) {
  ++bindingEpoch_;
  auto it = bindings_.find(std::string_view(r->Name));
  if (it == bindings_.end()) {
    CountGrammarChange();
    return;
  }
  ++it->second.version;
  std::vector<Binding>& stack = it->second.stack;
  std::size_t at = stack.size();
  while (at > 0 && stack[at - 1].record != r) --at;
  if (at == 0) {
    CountGrammarChange();
    return;
  }
  --at;
  const bool onTop = at + 1 == stack.size();
  if (LosesOkurigana(r->Name)) {
    auto owners = keyOwners_.find(std::string_view(StripOkurigana(r->Name)));
    if (owners != keyOwners_.end() && owners->second > 0) --owners->second;
  }
  const THashNode* below = at > 0 ? stack[at - 1].record : nullptr;
  if (!(depth > 0 && (!onTop || ShadowNeutral(r, below)))) GrammarChanged(r, r, below, depth);
  stack.erase(stack.begin() + static_cast<std::ptrdiff_t>(at));
}

THashNode* THashHi::AddLocal(std::unique_ptr<THashNode> r) {
  if (scopes_.empty()) return global_.Add(std::move(r));
  std::unique_ptr<THash>& scope = scopes_.back();
  if (!scope) {
    if (spareScopes_.empty()) {
      scope = std::make_unique<THash>();
    } else {
      scope = std::move(spareScopes_.back());
      spareScopes_.pop_back();
    }
    scope->AttachTo(this, static_cast<int>(scopes_.size()));
  }
  return scope->Add(std::move(r));
}

// A scope's table is made when its first local is declared: most calls
// declare none.
void THashHi::PushScope() { scopes_.push_back(nullptr); }

// A scope's emptied table is kept for the next call that declares a local:
// a call in a loop makes no table of its own.
void THashHi::PopScope() {
  if (scopes_.empty()) return;
  if (std::unique_ptr<THash> scope = std::move(scopes_.back())) {
    scope->Clear();
    scope->AttachTo(nullptr, 0);
    if (spareScopes_.size() < kSpareScopes) spareScopes_.push_back(std::move(scope));
  }
  scopes_.pop_back();
}

void THashHi::LeaveToTheSystem() {
  global_.LeaveRecords();
  for (auto& scope : scopes_)
    if (scope) scope->LeaveRecords();
  scopes_.clear();
  bindings_.clear();
  ++namesEpoch_;
  keyOwners_.clear();
}

void THashHi::Clear() {
  Touch();
  for (auto& s : scopes_)
    if (s) s->AttachTo(nullptr, 0);
  scopes_.clear();
  global_.Clear();
  bindings_.clear();
  ++namesEpoch_;
  keyOwners_.clear();
}

}  // namespace moruka
