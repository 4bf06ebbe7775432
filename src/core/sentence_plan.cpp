// Sentence plans: the terms of a sentence pushed at once.
//
// A sentence is read term by term, one step each, and its verb runs at its
// end. When every term of a sentence was read from the text alone (a word,
// a number, a literal that embeds nothing, each with its particle), what it
// pushes depends only on the text and on the grammar epoch (where words are
// cut, which names are callable). Such a sentence is recorded at its start
// on its second pass (a script that runs straight through records nothing);
// later passes push its terms in one step and go on at its end, where the
// verb runs as before. An assignment is remembered as one
// (core/statement.cpp); any other sentence is marked, and read term by term
// as always.
//
// Pushing the terms at once counts the steps reading them would take, and
// is done only where they all fit under a step limit: the limit is reached
// at the same step as always.
#include <utility>

#include "core/interp.h"

namespace moruka {

namespace {

bool AtSentenceEnd(const std::string& t, std::size_t at) {
  if (at >= t.size()) return at == t.size();  // a block's last line ends with its text
  const char c = t[at];
  if (c == ';') return true;
  // A line break after a comma continues the sentence on the next line.
  return (c == '\r' || c == '\n') && !(at > 0 && t[at - 1] == ',');
}

std::size_t AfterGaps(const std::string& t, std::size_t at) {
  while (at < t.size() && IsGapChar(static_cast<unsigned char>(t[at]))) ++at;
  return at;
}

}  // namespace

void Interp::PlannedStep(Pos& cur, SentenceRecording& rec) {
  textPushes_ = 0;
  otherPush_ = false;
  const ProgramText& text = *cur.text;
  if (!text.rememberCuts) {
    rec.active = false;
    ExecuteStep(cur);
    return;
  }
  if (rec.active && rec.text != cur.text) rec.active = false;
  const std::size_t at = AfterGaps(text, cur.off);
  if (rec.active && AtSentenceEnd(text, at)) {
    // The sentence's terms are all on the stack: remember them.
    if (ArgStack.size() == rec.terms.size()) RememberSentence(rec, std::move(rec.terms), rec.end, rec.steps, false);
    rec.active = false;
  } else if (ArgStack.empty() && at < text.size() && !AtSentenceEnd(text, at)) {
    if (!text.SeenAt(at)) {
      // A first pass: nothing is recorded.
      rec.active = false;
      ExecuteStep(cur);
      text.MarkSeen(at);
      return;
    }
    auto& plans = text.sentences;
    if (plans) {
      auto it = plans->find(at);
      if (it != plans->end() && it->second.grammarEpoch == Words.GrammarEpoch()) {
        rec.active = false;
        switch (it->second.shape) {
          case SentencePlan::kTerms:
            // The run loop counts this step; the others are counted here.
            if (Options.maxSteps >= 0 && StepCount + it->second.steps > Options.maxSteps) break;
            if (Options.maxSteps >= 0) StepCount += it->second.steps - 1;
            ++Paths.sentencePlans;
            ArgStack = it->second.terms;
            cur.off = it->second.end;
            verbMemo_ = &it->second.verb;
            verbMemoText_ = cur.text;
            // A verb that ran in the step pushing it runs now again; at the
            // text's end the run loop reads no more, so the verb runs now, as
            // it did in the step that pushed the last term.
            if (it->second.verbAtOnce) {
              ExecuteVerb();
            } else if (cur.atEnd()) {
              ExecuteStep(cur);
            }
            return;
          case SentencePlan::kAssignment:
            ++Paths.assignmentPlans;
            RunAssignmentPlan(it->second, cur);
            return;
          case SentencePlan::kTermByTerm:
            break;
        }
        ++Paths.sentencesRead;
        ExecuteStep(cur);
        return;
      }
    } else {
      plans = std::make_unique<std::unordered_map<std::size_t, SentencePlan>>();
    }
    ++Paths.sentencesRead;
    if (plans->size() >= kRememberedPerText) {
      rec.active = false;
      ExecuteStep(cur);
      return;
    }
    // Marked as read term by term until the sentence proves otherwise.
    SentencePlan& mark = (*plans)[at];
    mark = SentencePlan{};
    mark.grammarEpoch = Words.GrammarEpoch();
    rec.active = true;
    rec.text = cur.text;
    rec.start = at;
    rec.grammarEpoch = Words.GrammarEpoch();
    rec.terms.clear();
    rec.steps = 0;
  }
  if (!rec.active) {
    ExecuteStep(cur);
    return;
  }
  const std::size_t before = ArgStack.size();
  recording_ = &rec;
  try {
    ExecuteStep(cur);
  } catch (...) {
    recording_ = nullptr;
    rec.active = false;
    throw;
  }
  recording_ = nullptr;
  const std::size_t pushed = static_cast<std::size_t>(textPushes_);
  if (!otherPush_ && pushed > 0 && ArgStack.size() == before + pushed && cur.text == rec.text) {
    rec.terms.insert(rec.terms.end(), ArgStack.end() - static_cast<std::ptrdiff_t>(pushed), ArgStack.end());
    rec.end = cur.off;
    ++rec.steps;
  } else {
    rec.active = false;
  }
}

void Interp::RememberSentence(SentenceRecording& rec, std::vector<std::string> terms, std::size_t end, int steps,
                              bool verbAtOnce) {
  if (rec.grammarEpoch != Words.GrammarEpoch()) return;
  SentencePlan& plan = (*rec.text->sentences)[rec.start];
  plan.shape = SentencePlan::kTerms;
  plan.terms = std::move(terms);
  plan.end = end;
  plan.steps = steps;
  plan.grammarEpoch = rec.grammarEpoch;
  plan.verbAtOnce = verbAtOnce;
}

// The step pushing a sentence's verb (just pushed, `fromText` or not) runs
// it at once: the terms are remembered just before, when this step and
// every one before it pushed only terms read from the text. The step then
// counts as pushing something else: nothing more is recorded after it.
void Interp::RememberSentenceRunningNow(const Pos& cur, bool fromText, bool verbAtOnce) {
  SentenceRecording* rec = std::exchange(recording_, nullptr);
  const bool recordable = fromText && !otherPush_ && rec && rec->active && rec->text == cur.text;
  const std::size_t pushed = static_cast<std::size_t>(textPushes_) + 1;
  NotePush(false);
  if (!recordable) return;
  if (ArgStack.size() != rec->terms.size() + pushed) return;
  std::vector<std::string> terms = rec->terms;
  terms.insert(terms.end(), ArgStack.end() - static_cast<std::ptrdiff_t>(pushed), ArgStack.end());
  RememberSentence(*rec, std::move(terms), cur.off, rec->steps + 1, verbAtOnce);
  rec->active = false;
}

}  // namespace moruka
