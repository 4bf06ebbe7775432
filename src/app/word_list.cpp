// Prints the catalogue: name, kind, pattern or default, id, built or not.
#include "app/word_list.h"

#include <cstdio>
#include <string>

#include "core/interp.h"
#include "core/sjis_literal.h"
#include "platform/console_host.h"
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
      line = std::string(r.name) + "\t命令\t"_sj + r.pattern + "\t" + std::to_string(r.id) + "\t" + (ok ? "実装済み"_sj : "未実装"_sj);
    } else {
      const char* kind = r.kind == WordKind::Variable ? "変数"_sj : "予約変数"_sj;
      line = std::string(r.name) + "\t" + kind + "\t" +
             (r.source == DefaultSource::Computed ? std::string("(実行時に決定)"_sj) : std::string(r.pattern)) + "\t-1\t";
    }
    std::printf("%s\n", Utf8FromSjis(line).c_str());
  }
  std::printf("%s\n", Utf8FromSjis("命令 "_sj + std::to_string(commands) + " 語のうち "_sj + std::to_string(built) + " 語が実装済み"_sj).c_str());
  return 0;
}

bool ReadProgramFile(const std::string& sjisPath, std::string& out);

int PrintPrepared(const std::string& path) {
  ConsoleHost host([] {});
  Interp in(host);
  std::string text;
  if (!ReadProgramFile(path, text)) {
    std::fprintf(stderr, "%s\n", NativeNameFromSjis("起動ファイル「"_sj + path + "」が読込めません。"_sj).c_str());
    return 1;
  }
  in.ProgramFile = path;
  try {
    in.PrepareSource(text);
  } catch (const EMoru& e) {
    std::fprintf(stderr, "%s\n", Utf8FromSjis(e.message()).c_str());
    return 1;
  }
  std::string out = Utf8FromSjis(text);
  std::string lf;
  for (std::size_t i = 0; i < out.size(); ++i)
    if (!(out[i] == '\r' && i + 1 < out.size() && out[i + 1] == '\n')) lf += out[i];
  std::fwrite(lf.data(), 1, lf.size(), stdout);
  return 0;
}

}  // namespace moruka
