// The word dictionary: word records, the 256-bucket hash table and its scopes.
//
// Every name a script can use is a word record (`THashNode`): a command, a
// label, a variable, a GUI object, a DLL function or a dictionary. Values are
// CP932 byte strings with a kind tag ("s" text, "e" number, "hs" dictionary;
// anything else is neither). A table keeps its records in 256 buckets chosen
// by the byte sum of the name, each bucket in insertion order; scripts see
// that order through 変数名列挙 and dictionary texts. The table owns its
// records; a record's address stays fixed while it is in the table.
#pragma once
#include <array>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/position.h"
#include "core/value.h"
#include "core/word_record.h"

namespace moruka {

class THashHi;

class THash {
 public:
  THash() = default;
  THash(const THash&) = delete;
  THash& operator=(const THash&) = delete;

  // Forgets every record without freeing it (see THashHi::LeaveToTheSystem).
  void LeaveRecords();
  static unsigned Bucket(std::string_view name);

  // Adds r; replaces a non-reserved record of the same name (freeing it);
  // raises the reserved-word error for a reserved one. Returns the record.
  THashNode* Add(std::unique_ptr<THashNode> r);
  THashNode* Find(std::string_view name, bool normalise) const;
  // Returns the new count, or -1 when nothing was removed.
  int Remove(std::string_view name, bool normalise);
  // Takes a record out of the table without freeing it (for renaming).
  std::unique_ptr<THashNode> Detach(const THashNode* r);
  void Clear();
  int Count() const { return count_; }
  // The longest name ever added (never shrinks): bounds the reader's searches.
  std::size_t MaxNameLength() const { return maxNameLength_; }
  std::vector<THashNode*> AllRecords() const;
  std::string NamesText() const;
  std::string AsText() const;
  // One variable record per line: trimmed key before the first "=", value after it.
  void LoadText(std::string_view text, int level);
  std::string ValueOf(std::string_view name) const;
  void CopyFrom(const THash& src);
  // Makes this table a level of a scope hierarchy (0 global, 1… scopes):
  // every record added or taken out is reported to it.
  void AttachTo(THashHi* owner, int depth) {
    owner_ = owner;
    depth_ = depth;
  }

 private:
  THashNode* FindExact(std::string_view name) const;
  void IndexWhenLarge();
  THashHi* owner_ = nullptr;
  int depth_ = 0;
  using BucketList = std::vector<std::unique_ptr<THashNode>>;
  // Only the buckets in use, in bucket order: a scope holding one local
  // costs one small node, not 256 lists.
  std::map<unsigned, BucketList> buckets_;
  // Every name, once the table holds more than a few (a call's locals do not).
  static constexpr int kUnindexed = 8;
  std::unordered_map<std::string_view, THashNode*> index_;
  bool indexed_ = false;
  int count_ = 0;
  std::size_t maxNameLength_ = 0;
};

// The global table plus a stack of local scopes, innermost last.
//
// Beside the tables it keeps, per name, the stack of records bound to that
// name (one per level at most, innermost last), so a lookup costs the same
// at any call depth while resolving exactly as a search of the scopes from
// the innermost outwards would.
//
// Two counters say what may have changed. The binding epoch moves whenever
// any name may resolve to another record. The grammar epoch moves only when
// the set of visible names, each with whether it is callable (or an
// object), changes: that is what decides where the reader cuts words. A
// local that shadows a visible name of the same class, and its pop, leave
// the grammar epoch alone, unless the name is also another visible word's
// key without okurigana (or has okurigana itself).
class THashHi {
 public:
  THashHi() { global_.AttachTo(this, 0); }
  THashHi(const THashHi&) = delete;
  THashHi& operator=(const THashHi&) = delete;
  THash& Global() { return global_; }
  const THash& Global() const { return global_; }
  // Resolves as a search of the scopes from the innermost outwards, then
  // the global table, would.
  THashNode* Find(std::string_view name, bool normalise) const;
  // The same, answered from `memo` while what it read is unchanged: a
  // place that looks up the same name each time it runs skips the hashing.
  THashNode* FindRemembered(std::string_view name, bool normalise, FindMemo& memo) const;
  THashNode* Add(std::unique_ptr<THashNode> r) { return global_.Add(std::move(r)); }
  THashNode* AddLocal(std::unique_ptr<THashNode> r);
  void PushScope();
  void PopScope();
  std::size_t ScopeCount() const { return scopes_.size(); }
  // A scope's table, or null while it holds nothing.
  const THash* Scope(std::size_t i) const { return scopes_[i].get(); }
  // No visible name is longer (an upper bound: it never shrinks).
  std::size_t MaxNameLength() const { return maxNameLength_; }
  void Clear();
  // The process is ending: the records are left to the system, which takes
  // the memory back at once (freeing a large dictionary record by record
  // only adds time). The tables are empty afterwards.
  void LeaveToTheSystem();
  // Equal only for states whose visible names cut the same (up to a 64-bit
  // hash collision): a counter of changes no later state matches, mixed
  // with the terms of the plain locals visible now.
  unsigned long long GrammarEpoch() const { return grammarMix_ ^ grammarTerms_; }
  unsigned long long BindingEpoch() const { return bindingEpoch_; }
  // A record changed in place (kind, copied fields): both epochs move.
  void Touch() {
    CountGrammarChange();
    ++bindingEpoch_;
  }

 private:
  friend class THash;
  struct Binding {
    THashNode* record;
    int depth;
  };
  struct NameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
  };
  // The records bound to one name, innermost last; `version` moves with
  // every change, for the lookups remembered by their places.
  struct NameBindings {
    std::vector<Binding> stack;
    uint64_t version = 0;
  };
  using NameMap = std::unordered_map<std::string, NameBindings, NameHash, std::equal_to<>>;
  void Bind(THashNode* r, int depth);
  void Unbind(THashNode* r, int depth);
  const NameBindings* Slot(std::string_view name) const;
  // The bindings of the name's key without okurigana, when normalising
  // gives another key.
  const NameBindings* KeySlot(std::string_view name, bool normalise) const;
  const Binding* Top(std::string_view name) const;
  // Find's answer from the bindings of the name and of its key.
  static THashNode* Resolve(const NameBindings* byName, const NameBindings* byKey);
  // True when binding or unbinding r over (or from above) `other`, a record
  // of the same name, leaves every cut the reader makes as it was.
  bool ShadowNeutral(const THashNode* r, const THashNode* other) const;
  // r's name keeps its okurigana and is no other visible word's key: what
  // its binding changes is only whether its class is seen under it.
  bool ReadsPlainly(const THashNode* r) const;
  // r's binding or unbinding changed the record seen by its name from
  // `before` to `after` (either may be null).
  void GrammarChanged(const THashNode* r, const THashNode* before, const THashNode* after, int depth);

  THash global_;
  std::vector<std::unique_ptr<THash>> scopes_;
  static constexpr std::size_t kSpareScopes = 64;
  std::vector<std::unique_ptr<THash>> spareScopes_;  // emptied, detached
  NameMap bindings_;
  // Moves when a name gets its first binding or the bindings are cleared.
  uint64_t namesEpoch_ = 0;
  // Per key without okurigana: how many visible records, named otherwise, have it.
  std::unordered_map<std::string, int, NameHash, std::equal_to<>> keyOwners_;
  void CountGrammarChange();
  unsigned long long grammarEpoch_ = 0;
  uint64_t grammarMix_ = 0;    // the counter mixed (0 mixes to 0)
  uint64_t grammarTerms_ = 0;  // XOR of GrammarTerm over the plain locals
  unsigned long long bindingEpoch_ = 0;
  std::size_t maxNameLength_ = 0;
};

}  // namespace moruka
