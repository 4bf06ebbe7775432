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
#include "core/interp.h"

namespace moruka {

namespace {

bool AtSentenceEnd(const std::string& t, std::size_t at) {
  if (at >= t.size()) return false;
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
    if (ArgStack.size() == rec.terms.size() && rec.grammarEpoch == Words.GrammarEpoch()) {
      SentencePlan& plan = (*text.sentences)[rec.start];
      plan.shape = SentencePlan::kTerms;
      plan.terms = std::move(rec.terms);
      plan.end = rec.end;
      plan.steps = rec.steps;
      plan.grammarEpoch = rec.grammarEpoch;
    }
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
            ArgStack = it->second.terms;
            cur.off = it->second.end;
            verbMemo_ = &it->second.verb;
            verbMemoText_ = cur.text;
            return;
          case SentencePlan::kAssignment:
            RunAssignmentPlan(it->second, cur);
            return;
          case SentencePlan::kTermByTerm:
            break;
        }
        ExecuteStep(cur);
        return;
      }
    } else {
      plans = std::make_unique<std::unordered_map<std::size_t, SentencePlan>>();
    }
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
  try {
    ExecuteStep(cur);
  } catch (...) {
    rec.active = false;
    throw;
  }
  const std::size_t pushed = static_cast<std::size_t>(textPushes_);
  if (!otherPush_ && pushed > 0 && ArgStack.size() == before + pushed && cur.text == rec.text) {
    rec.terms.insert(rec.terms.end(), ArgStack.end() - static_cast<std::ptrdiff_t>(pushed), ArgStack.end());
    rec.end = cur.off;
    ++rec.steps;
  } else {
    rec.active = false;
  }
}

}  // namespace moruka
