// Prints the catalogue: name, kind, pattern or default, id, built or not.
#include "app/word_list.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/console_host.h"
#include "base/sjis_literal.h"
#include "check/checker.h"
#include "core/interp.h"
#include "platform/encoding.h"
#include "words/catalogue.h"

namespace moruka {

int PrintWordList(const RoutineTable& table) {
  const CatalogueRow* rows = CatalogueRows();
  int built = 0, commands = 0;
  for (std::size_t i = 0; i < CatalogueSize(); ++i) {
    const CatalogueRow& r = rows[i];
    std::string line;
    if (r.kind == WordKind::Command) {
      ++commands;
      bool ok = table[r.id] != nullptr;
      built += ok;
      line = std::string(r.name) + "\t命令\t"_sj + r.pattern + "\t" + std::to_string(r.id) + "\t" +
             (ok ? "実装済み"_sj : "未実装"_sj);
    } else {
      const char* kind = r.kind == WordKind::Variable ? "変数"_sj : "予約変数"_sj;
      line = std::string(r.name) + "\t" + kind + "\t" +
             (r.source == DefaultSource::Computed ? std::string("(実行時に決定)"_sj) : std::string(r.pattern)) +
             "\t-1\t";
    }
    std::printf("%s\n", Utf8FromSjis(line).c_str());
  }
  std::printf("%s\n", Utf8FromSjis("命令 "_sj + std::to_string(commands) + " 語のうち "_sj + std::to_string(built) +
                                   " 語が実装済み"_sj)
                          .c_str());
  return 0;
}

bool ReadProgramFile(const std::string& sjisPath, std::string& out);

// The prepared text for reading: the marker "N:" that follows the line break
// ending line N (so in the text it begins line N+1) is printed at the start
// of line N itself; lines broken inside a literal have none. `markers` are the
// offsets of the markers in the text. CR LF become LF; the listing ends with
// a line feed.
std::string PreparedListing(const std::string& prepared, const std::vector<std::size_t>& markers) {
  std::string_view t(prepared);
  std::string out;
  std::size_t m = 0;  // the next marker
  for (std::size_t start = 0; start < t.size();) {
    std::size_t br = t.find("\r\n", start);
    std::size_t end = br == std::string_view::npos ? t.size() : br;
    std::size_t next = br == std::string_view::npos ? t.size() : br + 2;
    std::string_view line = t.substr(start, end - start);
    if (m < markers.size() && markers[m] == next) {
      std::size_t colon = t.find(':', next);
      out += std::string(t.substr(next, colon + 1 - next));
      next = colon + 1;
      ++m;
    }
    out += NativeNameFromSjis(line);
    out += '\n';
    start = next;
  }
  return out;
}

int PrintPrepared(const std::string& path, const WordSource& words) {
  ConsoleHost host([] {});
  Interp in({.host = host, .words = &words});
  std::string text;
  if (!ReadProgramFile(path, text)) {
    std::fprintf(stderr, "%s\n", NativeNameFromSjis("起動ファイル「"_sj + path + "」が読込めません。"_sj).c_str());
    return 1;
  }
  in.ProgramFile = path;
  std::vector<std::size_t> markers;
  try {
    in.PrepareSource(text, &markers);
  } catch (const EMoru& e) {
    std::fprintf(stderr, "%s\n", Utf8FromSjis(e.message()).c_str());
    return 1;
  }
  std::string out = PreparedListing(text, markers);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

int PrintCheck(const std::vector<std::string>& paths, const WordSource& words, bool json) {
  std::vector<Finding> all;
  bool unreadable = false;
  for (const std::string& path : paths) {
    std::string text;
    if (!ReadProgramFile(path, text)) {
      std::fprintf(stderr, "%s\n", NativeNameFromSjis("起動ファイル「"_sj + path + "」が読込めません。"_sj).c_str());
      unreadable = true;
      continue;
    }
    ConsoleHost host([] {});
    Interp in({.host = host, .words = &words});
    std::vector<Finding> found = CheckScript(in, words, path, text);
    all.insert(all.end(), found.begin(), found.end());
  }
  std::string out;
  if (json) {
    out = FindingsJson(all);
  } else {
    for (const Finding& f : all) out += FindingLine(f) + "\n";
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  // Notes alone (info level) leave the status 0: a script may keep them.
  const bool warned = std::any_of(all.begin(), all.end(), [](const Finding& f) { return !f.note; });
  return warned || unreadable ? 1 : 0;
}

}  // namespace moruka
