// The spreadsheet and word-processor words over the run's workbook and
// document (one each, made by 起動, dropped by 終了). OOXML packages are
// read and written by our own code; LibreOffice, when installed, runs
// macros, prints and converts the formats outside that subset.
#include <unistd.h>

#include <cstring>
#include <memory>

#include "archive/archive_words.h"
#include "base/sjis.h"
#include "office/document.h"
#include "office/libreoffice.h"
#include "office/office_family.h"
#include "office/workbook.h"
#include "office/xml_stream.h"
#include "packaging/bundle.h"
#include "packaging/security.h"
#include "platform/encoding.h"
#include "platform/paths.h"
#include "words/files/file_paths.h"
#include "words/numbers/coordinates.h"

namespace moruka {

namespace {

// In these templates, Format1 puts the name the script gave at %s. Several callers append a reason
// after the filled template.
constexpr const auto& kUnsupported = "\"%s\"は、扱えない形式です。"_sj;
constexpr const auto& kBroken = "\"%s\"は、壊れています。"_sj;
constexpr const auto& kBadCell = "セルの位置\"%s\"が不正です。"_sj;
constexpr const auto& kNoBookmark = "ブックマーク\"%s\"がありません。"_sj;
constexpr const auto& kBookmarkSpans = "ブックマーク\"%s\"の範囲を置き換えられません。"_sj;
constexpr const auto& kMacroFailed = "マクロ\"%s\"を実行できません。"_sj;
constexpr const auto& kPrintFailed = "印刷できません。"_sj;

// One of the two programs: its messages and the formats it reads itself or
// through LibreOffice.
struct Program {
  // Fail puts this in front of every message of the program.
  const char* prefix;
  const char* notStarted;
  const char* ownFormats[2];     // OOXML
  // Excel's third entry is empty, and IsConverted skips empty entries, so "" never matches a file
  // without an extension.
  const char* converted[3];      // through LibreOffice
  const char* defaultExtension;  // of a name without one
  // Indexed like ownFormats: [0] is the type without macros and [1] the type with macros.
  // SavePackage swaps one for the other.
  const char* mainTypes[2];      // the main part's content type, by ownFormats
};

const Program kExcel{"Excelのエラー。"_sj,
                     "エクセルが起動していません。"_sj,
                     {".xlsx", ".xlsm"},
                     {".xls", ".ods", ""},
                     ".xlsx",
                     {"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml",
                      "application/vnd.ms-excel.sheet.macroEnabled.main+xml"}};
const Program kWord{"Wordのエラー。"_sj,
                    "ワードが起動していません。"_sj,
                    {".docx", ".docm"},
                    {".doc", ".odt", ".rtf"},
                    ".docx",
                    {"application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml",
                     "application/vnd.ms-word.document.macroEnabled.main+xml"}};

// There is one per run, shared by both programs. A null book or doc means that program has not
// been started, and Started rejects every word but 起動 then.
struct OfficeState : FamilyState {
  std::unique_ptr<Workbook> book;
  std::string bookName;  // as the script named it, for messages
  // This is ".xlsm" only for a book opened from .xlsm, and ".xlsx" otherwise. Copies handed to
  // LibreOffice are written with it, so macro-enabled books stay macro-enabled.
  std::string bookExtension = ".xlsx";
  std::unique_ptr<Document> doc;
  std::string docName;
  std::string docExtension = ".docx";
};

// Raises the script error and never returns, which lets callers use it where a value is expected.
[[noreturn]] void Fail(const Program& p, const std::string& message) { RaiseError(std::string(p.prefix) + message); }

// Lowercased, so "Book.XLSX" and "book.xlsx" both give ".xlsx".
std::string Extension(const std::string& name) { return AsciiLower(CutExtension(name)); }

bool IsOwn(const Program& p, const std::string& ext) { return ext == p.ownFormats[0] || ext == p.ownFormats[1]; }

bool IsConverted(const Program& p, const std::string& ext) {
  for (const char* e : p.converted)
    if (*e && ext == e) return true;
  return false;
}

// Runs `f`, a damaged part becoming the broken-file message.
template <class F>
auto Guarded(const Program& p, const std::string& shown, F f) {
  try {
    return f();
  } catch (const XmlFault& e) {
    Fail(p, Format1(kBroken, shown) + e.what());
  }
}

const Libarchive& Zip(Interp& in, const Program& p) {
  std::string reason;
  // libarchive is looked up at use, not at start. When it is missing, the message names the
  // library and the reason.
  const Libarchive* L = LibarchiveFor(in, reason);
  if (!L) Fail(p, NeedsLibrary("Office", kLibarchiveSoname) + reason);
  return *L;
}

// The file a script names, to read: its native path, or the read failure.
std::string SourceFile(Interp& in, const Program& p, const std::string& name) {
  std::string native = NativeOrFail(ResolveFilePath(in, name));
  // A folder or unreadable file fails with the read/write message here, before any parsing.
  if (::access(native.c_str(), R_OK) != 0 || IsFolder(native)) Fail(p, Format1(kReadWriteFailed, name));
  return native;
}

Package ReadPackage(Interp& in, const Program& p, const std::string& native, const std::string& shown) {
  Package pkg;
  std::string why;
  // Package::Read reports in English UTF-8, which is converted before it is appended to the
  // message.
  if (!pkg.Read(Zip(in, p), native, why)) Fail(p, Format1(kBroken, shown) + SjisFromUtf8(why));
  return pkg;
}

// A file outside our formats, converted by LibreOffice to `to` (native path).
std::string Converted(Interp& in, const Program& p, const std::string& native, const std::string& shown,
                      const std::string& to) {
  // Without soffice, a format outside OOXML is reported as unsupported rather than broken.
  if (!HasSoffice()) Fail(p, Format1(kUnsupported, shown) + kNoSoffice);
  std::string out, why;
  // The converted file lands in the run folder's converted folder, and its path replaces the
  // original for reading.
  if (!SofficeConvert(in, native, to, out, why)) Fail(p, Format1(kBroken, shown) + why);
  return out;
}

// The bytes of a file written through a temporary beside it: the old file
// stays whole when anything fails.
void WriteFile(const Program& p, const std::string& acting, const std::string& shown,
               const std::function<bool(int)>& fill) {
  if (!ReplaceFileWith(acting, fill)) Fail(p, Format1(kReadWriteFailed, shown));
}

void WritePackage(Interp& in, const Program& p, const Package& pkg, const std::string& acting,
                  const std::string& shown) {
  const Libarchive& L = Zip(in, p);
  std::string why;
  // The package is written inside the temporary-file callback, so the target is only replaced once
  // the whole zip is written.
  WriteFile(p, acting, shown, [&](int fd) { return pkg.Write(L, fd, why); });
}

// The package written to a file of the run folder (for LibreOffice).
std::string PackageInRunFolder(Interp& in, const Program& p, const Package& pkg, const std::string& extension) {
  // The copy gets the extension LibreOffice should see, so a .xlsm or .docm copy keeps its macros.
  std::string path = BundleOf(in).Temp.NewFile("office" + extension);
  if (path.empty()) Fail(p, Format1(kReadWriteFailed, "office" + extension));
  WritePackage(in, p, pkg, path, "office" + extension);
  return path;
}

// Where a save goes: false when the security level refuses it.
bool SaveTarget(Interp& in, const Program& p, std::string& name, std::string& acting) {
  // A name without an extension gets the program's default: "売上" becomes "売上.xlsx". name is
  // changed in place, so the caller writes and reports the extended name.
  if (CutExtension(name).empty()) name += p.defaultExtension;
  // SecurityRefuses fills acting with the path actually written. When it refuses, the save words
  // return without writing and without an error.
  return !SecurityRefuses(in, name, "\""_sj + name + "\"へ保存します。"_sj, &acting);
}

// Saves a package as `name`: ours directly, the converted formats through
// LibreOffice from a copy in the run folder.
void SavePackage(Interp& in, const Program& p, const Package& pkg, const std::string& ownExtension,
                 const std::string& name, const std::string& acting) {
  // The target's extension, not the opened file's, decides between a direct write and a
  // conversion.
  std::string ext = Extension(name);
  if (IsOwn(p, ext)) {
    // The main part's content type follows the extension (with macros or
    // without), or the office programs refuse the file.
    bool macros = ext == p.ownFormats[1];
    Package copy;
    const Package* out = &pkg;
    for (const PackagePart& part : pkg.parts) {
      // The type to look for is the opposite one. For example, a book opened as .xlsm and saved as
      // "a.xlsx" has macros false, so the macro-enabled type is searched for and replaced with the
      // plain type.
      std::size_t at = part.name == "[Content_Types].xml" ? part.data.find(p.mainTypes[!macros]) : std::string::npos;
      if (at == std::string::npos) continue;
      // The copy is made only when the type has to change, so a package that already matches is
      // written as it is, and the package in the state is never altered.
      copy = pkg;
      // Only the first occurrence in [Content_Types].xml is replaced.
      copy.Find(part.name)->data.replace(at, std::strlen(p.mainTypes[!macros]), p.mainTypes[macros]);
      out = &copy;
      break;
    }
    return WritePackage(in, p, *out, acting, name);
  }
  if (!IsConverted(p, ext)) Fail(p, Format1(kUnsupported, name));
  // The package is written with the extension it was opened under, converted by LibreOffice to ext
  // (for example ".xls"), and the result's bytes are then written to the target.
  std::string made = Converted(in, p, PackageInRunFolder(in, p, pkg, ownExtension), name, ext);
  std::string bytes;
  if (!ReadWholeFile(made, bytes)) Fail(p, Format1(kReadWriteFailed, name));
  WriteFile(p, acting, name, [&](int fd) { return WriteAllTo(fd, bytes); });
}

// ---- the spreadsheet ----

OfficeState& Started(Interp& in, const Program& p) {
  OfficeState& s = State<OfficeState>(in);
  // Excel is told from Word by the identity of the Program object, so only kExcel and kWord may be
  // passed.
  if (&p == &kExcel ? !s.book : !s.doc) Fail(p, p.notStarted);
  return s;
}

// A cell position "x,y" (0-based column and row), as the term is written or
// as it evaluates.
void ReadCell(Interp& in, const std::string& raw, uint32_t& col, uint32_t& row) {
  std::vector<long double> v;
  std::string shown = raw;
  // A quoted or backquoted term is evaluated only for the message, so the message shows the
  // position text and not the quotes.
  if (!raw.empty() && (raw[0] == '`' || raw[0] == '"')) shown = EvaluateTerm(in, raw);
  // The term as written is tried first, for example "2,3", giving column 2 and row 3. Exactly two
  // numbers are required.
  bool ok = ReadCoordinates(in, raw, v, true) && v.size() == 2;
  // Only an unquoted term, or one that evaluated to itself, is evaluated and tried again, for
  // example a variable holding "2,3". An evaluation error just leaves ok false.
  if (!ok && shown == raw) {
    try {
      std::string value = Trim(EvaluateTerm(in, raw));
      v.clear();
      if (ReadCoordinates(in, value, v, true) && v.size() == 2) {
        ok = true;
        shown = value;
      }
    } catch (const RunError&) {
    }
  }
  // Both numbers must lie in 0..kMaxColumn and 0..kMaxRow and be whole. "1.5,0" fails the cast
  // comparison, and "-1,0" fails the range.
  ok = ok && v[0] >= 0 && v[0] <= kMaxColumn && v[1] >= 0 && v[1] <= kMaxRow && v[0] == static_cast<uint32_t>(v[0]) &&
       v[1] == static_cast<uint32_t>(v[1]);
  if (!ok) Fail(kExcel, Format1(kBadCell, shown));
  col = static_cast<uint32_t>(v[0]);
  row = static_cast<uint32_t>(v[1]);
}

void ExcelStart(Interp& in, THashNode&) {
  OfficeState& s = State<OfficeState>(in);
  // This replaces any open workbook without saving it.
  s.book = std::make_unique<Workbook>();
  s.bookName.clear();
  s.bookExtension = ".xlsx";
}

void ExcelOpen(Interp& in, THashNode& word) {
  Args a(in, word);
  std::string name = a.Text(0);
  // Started comes before the file is read, so 開く needs a prior 起動 even though it replaces the
  // workbook.
  OfficeState& s = Started(in, kExcel);
  std::string native = SourceFile(in, kExcel, name), ext = Extension(name);
  std::unique_ptr<Workbook> book;
  if (ext == ".csv") {
    std::string bytes;
    if (!ReadWholeFile(native, bytes)) Fail(kExcel, Format1(kReadWriteFailed, name));
    // Bytes starting with the UTF-8 byte order mark are taken as UTF-8, without those three bytes.
    // Anything else is read as CP932.
    book = Workbook::FromCsv(bytes.starts_with("\xEF\xBB\xBF") ? bytes.substr(3) : Utf8FromSjis(bytes));
  } else {
    // .xls and .ods are converted to .xlsx in the run folder and then read like an own file.
    if (IsConverted(kExcel, ext))
      native = Converted(in, kExcel, native, name, ".xlsx");
    else if (!IsOwn(kExcel, ext))
      Fail(kExcel, Format1(kUnsupported, name));
    Package pkg = ReadPackage(in, kExcel, native, name);
    book = Guarded(kExcel, name, [&] {
      auto b = std::make_unique<Workbook>(std::move(pkg));
      b->Get(0, 0);  // a damaged active sheet is found now
      return b;
    });
  }
  // The state changes only after the whole open has succeeded, so a failed open keeps the previous
  // workbook.
  s.book = std::move(book);
  s.bookName = name;
  // A book opened from .csv, .xls or .ods is handled as .xlsx from here on.
  s.bookExtension = ext == ".xlsm" ? ".xlsm" : ".xlsx";
}

void SaveCsv(Interp& in, OfficeState& s, std::string name) {
  std::string acting;
  if (!SaveTarget(in, kExcel, name, acting)) return;
  // The CSV is written in CP932, matching how a CSV without a byte order mark is read.
  std::string csv = SjisFromUtf8(Guarded(kExcel, s.bookName, [&] { return s.book->Csv(); }));
  WriteFile(kExcel, acting, name, [&](int fd) { return WriteAllTo(fd, csv); });
}

void ExcelSave(Interp& in, THashNode& word) {
  Args a(in, word);
  std::string name = a.Text(0);
  OfficeState& s = Started(in, kExcel);
  // A ".csv" target goes to SaveCsv before SaveTarget, because SaveCsv runs its own SaveTarget.
  if (Extension(name) == ".csv") return SaveCsv(in, s, name);
  std::string acting;
  if (!SaveTarget(in, kExcel, name, acting)) return;
  // Saved() returns a reference into the workbook, so pkg is valid only while s.book is unchanged.
  const Package& pkg = Guarded(kExcel, s.bookName, [&]() -> const Package& { return s.book->Saved(); });
  SavePackage(in, kExcel, pkg, s.bookExtension, name, acting);
}

void ExcelCsvSave(Interp& in, THashNode& word) {
  Args a(in, word);
  std::string name = a.Text(0);
  SaveCsv(in, Started(in, kExcel), name);
}

void ExcelQuit(Interp& in, THashNode&) {
  OfficeState& s = State<OfficeState>(in);
  s.book.reset();
  s.bookName.clear();
}

void ExcelSet(Interp& in, THashNode& word) {
  Args a(in, word);
  // The first argument is the value and the second the cell. The value is converted to UTF-8 for
  // the workbook.
  std::string value = Utf8FromSjis(a.Text(0));
  OfficeState& s = Started(in, kExcel);
  uint32_t col = 0, row = 0;
  ReadCell(in, a.Raw(1), col, row);
  Guarded(kExcel, s.bookName, [&] { s.book->Set(col, row, value); });
}

void ExcelGet(Interp& in, THashNode& word) {
  Args a(in, word);
  OfficeState& s = Started(in, kExcel);
  uint32_t col = 0, row = 0;
  ReadCell(in, a.Raw(0), col, row);
  std::string value = SjisFromUtf8(Guarded(kExcel, s.bookName, [&] { return s.book->Get(col, row); }));
  // The value is stored, as text, in the variable that the second argument names.
  SetVariable(in, TargetVariable(in, a.Raw(1)), value, kTagText);
}

// A macro or printing through LibreOffice: the workbook or document goes to
// the run folder and, after a macro, is read back.
void ExcelMacro(Interp& in, THashNode& word) {
  Args a(in, word);
  std::string macro = a.Text(0);
  OfficeState& s = Started(in, kExcel);
  if (!HasSoffice()) Fail(kExcel, Format1(kMacroFailed, macro) + kNoSoffice);
  // The book is written, the macro runs on that copy in the run folder, and the stored copy is
  // read back. Any failure leaves the state's workbook as it was.
  const Package& pkg = Guarded(kExcel, s.bookName, [&]() -> const Package& { return s.book->Saved(); });
  std::string path = PackageInRunFolder(in, kExcel, pkg, s.bookExtension), why;
  if (!SofficeRunMacro(in, path, macro, why)) Fail(kExcel, Format1(kMacroFailed, macro) + why);
  // The macro's name stands in for the file name in a broken-file message about the returned copy.
  Package back = ReadPackage(in, kExcel, path, macro);
  // The book read back replaces the old one. bookName and bookExtension stay, so later saves and
  // messages still use the opened name.
  s.book = Guarded(kExcel, s.bookName, [&] { return std::make_unique<Workbook>(std::move(back)); });
}

void ExcelPrint(Interp& in, THashNode&) {
  OfficeState& s = Started(in, kExcel);
  if (!HasSoffice()) Fail(kExcel, std::string(kPrintFailed) + kNoSoffice);
  const Package& pkg = Guarded(kExcel, s.bookName, [&]() -> const Package& { return s.book->Saved(); });
  std::string path = PackageInRunFolder(in, kExcel, pkg, s.bookExtension), why;
  // Only the copy in the run folder is printed. The state is left as it is.
  if (!SofficePrint(in, path, why)) Fail(kExcel, kPrintFailed + why);
}

// ---- the word processor ----

void WordStart(Interp& in, THashNode&) {
  OfficeState& s = State<OfficeState>(in);
  // This replaces any open document without saving it.
  s.doc = std::make_unique<Document>();
  s.docName.clear();
  s.docExtension = ".docx";
}

void WordOpen(Interp& in, THashNode& word) {
  Args a(in, word);
  std::string name = a.Text(0);
  OfficeState& s = Started(in, kWord);
  std::string native = SourceFile(in, kWord, name), ext = Extension(name);
  // .doc, .odt and .rtf are converted to .docx in the run folder first.
  if (IsConverted(kWord, ext))
    native = Converted(in, kWord, native, name, ".docx");
  else if (!IsOwn(kWord, ext))
    Fail(kWord, Format1(kUnsupported, name));
  Package pkg = ReadPackage(in, kWord, native, name);
  // The document is parsed before the state changes, so a damaged file keeps the previous
  // document.
  s.doc = Guarded(kWord, name, [&] { return std::make_unique<Document>(std::move(pkg)); });
  s.docName = name;
  s.docExtension = ext == ".docm" ? ".docm" : ".docx";
}

void WordSave(Interp& in, THashNode& word) {
  Args a(in, word);
  std::string name = a.Text(0);
  OfficeState& s = Started(in, kWord);
  std::string acting;
  if (!SaveTarget(in, kWord, name, acting)) return;
  SavePackage(in, kWord, s.doc->Saved(), s.docExtension, name, acting);
}

void WordQuit(Interp& in, THashNode&) {
  OfficeState& s = State<OfficeState>(in);
  s.doc.reset();
  s.docName.clear();
}

void WordBookmark(Interp& in, THashNode& word) {
  Args a(in, word);
  std::string value = Utf8FromSjis(a.Text(0)), name = a.Text(1);
  OfficeState& s = Started(in, kWord);
  std::string why;
  bool ok = Guarded(kWord, s.docName, [&] { return s.doc->SetBookmark(Utf8FromSjis(name), value, why); });
  // Only the exact reason "no bookmark" gives the missing-bookmark message. Any other reason is
  // reported as a range that cannot be replaced.
  if (!ok) Fail(kWord, Format1(why == "no bookmark" ? kNoBookmark : kBookmarkSpans, name));
}

void WordInsert(Interp& in, THashNode& word) {
  Args a(in, word);
  std::string text = Utf8FromSjis(a.Text(0));
  OfficeState& s = Started(in, kWord);
  // The text goes to Document::Append in UTF-8, so line breaks split it into paragraphs there.
  Guarded(kWord, s.docName, [&] { s.doc->Append(text); });
}

void WordText(Interp& in, THashNode&) {
  OfficeState& s = Started(in, kWord);
  // The body's text is returned as the word's result, converted to CP932.
  SetResultText(in, SjisFromUtf8(Guarded(kWord, s.docName, [&] { return s.doc->Text(); })));
}

void WordMacro(Interp& in, THashNode& word) {
  Args a(in, word);
  std::string macro = a.Text(0);
  OfficeState& s = Started(in, kWord);
  if (!HasSoffice()) Fail(kWord, Format1(kMacroFailed, macro) + kNoSoffice);
  std::string path = PackageInRunFolder(in, kWord, s.doc->Saved(), s.docExtension), why;
  if (!SofficeRunMacro(in, path, macro, why)) Fail(kWord, Format1(kMacroFailed, macro) + why);
  Package back = ReadPackage(in, kWord, path, macro);
  // As with the workbook, the stored copy replaces the document only once it has been read back
  // and parsed.
  s.doc = Guarded(kWord, s.docName, [&] { return std::make_unique<Document>(std::move(back)); });
}

void WordPrint(Interp& in, THashNode&) {
  OfficeState& s = Started(in, kWord);
  if (!HasSoffice()) Fail(kWord, std::string(kPrintFailed) + kNoSoffice);
  std::string path = PackageInRunFolder(in, kWord, s.doc->Saved(), s.docExtension), why;
  if (!SofficePrint(in, path, why)) Fail(kWord, kPrintFailed + why);
}

// These names are what scripts call. Each handler receives the interpreter and the word's node,
// from which Args reads the arguments.
const WordDef kWords[] = {
    {"エクセル起動"_sj, ExcelStart},    {"エクセル開く"_sj, ExcelOpen},
    {"エクセル保存"_sj, ExcelSave},     {"エクセルCSV形式保存"_sj, ExcelCsvSave},
    {"エクセル終了"_sj, ExcelQuit},     {"エクセル設定"_sj, ExcelSet},
    {"エクセル得る"_sj, ExcelGet},      {"エクセルマクロ実行"_sj, ExcelMacro},
    {"エクセル印刷"_sj, ExcelPrint},    {"ワード起動"_sj, WordStart},
    {"ワード開く"_sj, WordOpen},        {"ワード保存"_sj, WordSave},
    {"ワード終了"_sj, WordQuit},        {"ワードブックマーク設定"_sj, WordBookmark},
    {"ワード文字挿入"_sj, WordInsert},  {"ワード本文を得る"_sj, WordText},
    {"ワードマクロ実行"_sj, WordMacro}, {"ワード印刷"_sj, WordPrint},
};

}  // namespace

// NewState gives each run its own OfficeState.
const WordFamily kOfficeFamily{"office", kWords, NewState<OfficeState>, kActsOutside};

}  // namespace moruka
