// A whole run on the offscreen platform for the picture tests: the script
// runs at construction (console host, output and errors kept); Draw runs
// its label 描く later, after the test has set something up.
#pragma once
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <sstream>
#include <string>

#include "app/console_host.h"
#include "core/interp.h"
#include "gui/host/main_window.h"
#include "platform/encoding.h"
#include "test_words.h"

namespace moruka {

struct ScriptRun {
  TfrmMoru window;
  std::istringstream input;  // before the host that reads it
  std::ostringstream out, err;
  ConsoleHost host{[] { QCoreApplication::processEvents(); }, input, out, err};
  Interp in{TestSetup(host)};
  // `answers`: standard input (UTF-8), e.g. "全てはい\n" for the security question.
  explicit ScriptRun(const std::string& utf8Script, const std::string& answers = "") : input(answers) {
    in.ProgramFile = "t.mrk";
    in.SourceText = SjisFromUtf8(utf8Script);
    in.StartRoutine();
  }
  // Runs the label 描く (the script waits meanwhile).
  void Draw() {
    THashNode* label = in.Words.Find(SjisFromUtf8("描く"), false);
    ASSERT_NE(label, nullptr);
    in.RunHandler(label->Target);
  }
  QRgb At(int x, int y) { return window.Canvas().pixel(x, y); }
  std::string Err() const { return err.str(); }  // the console writes UTF-8
  std::string Out() const { return out.str(); }
};

}  // namespace moruka
