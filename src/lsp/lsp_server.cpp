// The language server: JSON-RPC messages framed by Content-Length headers,
// one open document per URI (whole text on every change), answers built from
// the catalogue and the document's ScriptIndex.
#include "lsp/lsp_server.h"

#include <istream>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string_view>

#include "lsp/script_index.h"
#include "platform/encoding.h"
#include "platform/frames.h"
#include "words/catalogue.h"

namespace moruka::lsp {

using json = nlohmann::json;

namespace {

// JSON-RPC and LSP numbers used here.
constexpr int kParseError = -32700, kInvalidRequest = -32600, kMethodNotFound = -32601, kInternalError = -32603,
              kServerNotInitialized = -32002;
constexpr int kCompletionFunction = 3, kCompletionVariable = 6, kCompletionConstant = 21;
constexpr int kSymbolFunction = 12;

// A built-in word as the editor shows it (UTF-8).
struct Builtin {
  std::string name, kind, pattern, usage;
  int completionKind;
};

// "?の,?から,?へ" + 文字コード変換 → "AのBからCへ文字コード変換"; an element
// without a particle makes the call form "名前(A,B)".
std::string Usage(const std::string& name, const std::string& pattern) {
  // A word without arguments is shown by its name alone.
  if (pattern.empty()) return name;
  std::vector<std::string> parts;
  bool bare = false;
  // The loop runs while from <= size, so a trailing comma yields one more, empty, part.
  for (std::size_t from = 0; from <= pattern.size();) {
    std::size_t comma = pattern.find(',', from);
    std::string part = pattern.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    // A single part that is exactly "?" switches the whole usage to the call form.
    bare = bare || part == "?";
    parts.push_back(part);
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  std::string out;
  for (std::size_t i = 0; i < parts.size(); ++i) {
    std::string letter(1, static_cast<char>('A' + i % 26));
    std::string part = parts[i];
    // Each leading "?" becomes a letter by position: "?の,?から" gives "Aの" and "Bから". Letters wrap
    // after Z because of i % 26.
    if (!part.empty() && part[0] == '?') part = letter + part.substr(1);
    if (bare)
      out += (i ? "," : "") + letter;
    else
      out += part;
  }
  return bare ? name + "(" + out + ")" : out + name;
}

const std::vector<Builtin>& Builtins() {
  // The list is built on the first call and kept; the conversion from the catalogue's encoding
  // happens only once.
  static const std::vector<Builtin> all = [] {
    std::vector<Builtin> list;
    const CatalogueRow* rows = CatalogueRows();
    for (std::size_t i = 0; i < CatalogueSize(); ++i) {
      const CatalogueRow& r = rows[i];
      Builtin b;
      b.name = Utf8FromSjis(r.name);
      if (r.kind == WordKind::Command) {
        b.kind = "命令";
        b.pattern = Utf8FromSjis(r.pattern);
        b.usage = Usage(b.name, b.pattern);
        b.completionKind = kCompletionFunction;
      } else {
        b.kind = r.kind == WordKind::Variable ? "システム変数" : "予約変数";
        // Values computed at run time have no fixed default, so a placeholder text is shown in
        // their place.
        b.pattern = r.source == DefaultSource::Computed ? "(実行時に決まる)" : Utf8FromSjis(r.pattern);
        b.completionKind = r.kind == WordKind::Variable ? kCompletionVariable : kCompletionConstant;
      }
      list.push_back(std::move(b));
    }
    return list;
  }();
  return all;
}

// The first row of each name (synonyms and overloads share a name rarely).
const Builtin* FindBuiltin(std::string_view name) {
  // This is a linear search through all rows, and the first match wins.
  for (const Builtin& b : Builtins())
    if (b.name == name) return &b;
  return nullptr;
}

std::string BuiltinDetail(const Builtin& b) {
  if (b.kind == "命令") return "命令 " + (b.pattern.empty() ? std::string("(引数なし)") : b.pattern);
  return b.kind + (b.pattern.empty() ? std::string() : " (既定: " + b.pattern + ")");
}

const json& BuiltinItems() {
  // The completion list of built-in words is built once and cached; each Completion request copies
  // it and then appends the script's own names.
  static const json items = [] {
    json list = json::array();
    for (const Builtin& b : Builtins()) {
      json item = {{"label", b.name}, {"kind", b.completionKind}, {"detail", BuiltinDetail(b)}};
      if (!b.usage.empty()) item["documentation"] = b.usage;
      list.push_back(std::move(item));
    }
    return list;
  }();
  return items;
}

std::string ScriptDetail(const ScriptName& n) {
  switch (n.kind) {
    case ScriptName::Label:
      // Script positions count lines from 0, so one is added for display.
      return "ラベル (" + std::to_string(n.at.line + 1) + "行目)";
    case ScriptName::Function:
      return "関数 (" + n.pattern + ") (" + std::to_string(n.at.line + 1) + "行目)";
    case ScriptName::Variable:
      return "変数 (" + std::to_string(n.at.line + 1) + "行目)";
  }
  return {};
}

json Range(int line, int from, int to) {
  return {{"start", {{"line", line}, {"character", from}}}, {"end", {{"line", line}, {"character", to}}}};
}

// "file:///a%20b.mrk" → "/a b.mrk"; anything else is kept as it is.
std::string PathOfUri(const std::string& uri) {
  // rfind with position 0 only tests the prefix; for file URIs, each %XX with two hex digits is
  // decoded to one byte.
  if (uri.rfind("file://", 0) != 0) return uri;
  std::string out;
  for (std::size_t i = 7; i < uri.size(); ++i) {
    // i + 2 < size makes sure both digits exist; a '%' near the end is copied as it stands.
    if (uri[i] == '%' && i + 2 < uri.size() && std::isxdigit(static_cast<unsigned char>(uri[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(uri[i + 2]))) {
      out += static_cast<char>(std::stoi(uri.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += uri[i];
    }
  }
  return out;
}

class Server {
 public:
  Server(std::istream& in, std::ostream& out, const ServerConfig& config) : in_(in), out_(out), config_(config) {}

  int Run() {
    std::string body;
    while (!exited_ && Read(body)) Handle(body);
    // Only an exit that follows a shutdown ends with 0; the end of input, or exit without
    // shutdown, gives 1.
    return exited_ && shutDown_ ? 0 : 1;
  }

 private:
  // One framed message into `body`; false at the end of input or on a
  // frame that cannot be read (no way to find the next one).
  bool Read(std::string& body) { return ReadFrame(in_, body) == FrameRead::kMessage; }

  void Send(const json& message) {
    // The replace handler turns bytes that are not valid UTF-8 into U+FFFD instead of throwing.
    // The flush makes each message reach the client at once.
    out_ << FrameText(message.dump(-1, ' ', false, json::error_handler_t::replace));
    out_.flush();
  }

  void Reply(const json& id, json result) { Send({{"jsonrpc", "2.0"}, {"id", id}, {"result", std::move(result)}}); }

  void Fail(const json& id, int code, const std::string& message) {
    Send({{"jsonrpc", "2.0"}, {"id", id}, {"error", {{"code", code}, {"message", message}}}});
  }

  void Handle(const std::string& body) {
    json message = json::parse(body, nullptr, false);
    // The message is parsed without exceptions; an unreadable message is answered with a null id,
    // as the client's id cannot be known.
    if (message.is_discarded() || !message.is_object()) return Fail(nullptr, kParseError, "not a JSON-RPC message");
    json id = message.contains("id") ? message["id"] : json();
    // Only requests carry an id; a message without one is a notification and gets no reply.
    bool request = message.contains("id");
    std::string method = message.value("method", std::string());
    if (method.empty()) return;  // a response to nothing we asked
    try {
      json params = message.contains("params") ? message["params"] : json::object();
      if (request)
        Request(id, method, params);
      else
        Notification(method, params);
    } catch (const std::exception& e) {
      // Exceptions from at() or get() on malformed params become an internal error for requests
      // and are dropped for notifications.
      if (request) Fail(id, kInternalError, e.what());
    }
  }

  void Request(const json& id, const std::string& method, const json& params) {
    // initialize is answered whenever it comes, even twice; textDocumentSync 1 asks the client for
    // the whole text on every change.
    if (method == "initialize") {
      initialized_ = true;
      return Reply(id, {{"capabilities",
                         {{"textDocumentSync", 1},
                          {"completionProvider", json::object()},
                          {"hoverProvider", true},
                          {"definitionProvider", true},
                          {"documentSymbolProvider", true}}},
                        {"serverInfo", {{"name", "moruka"}}}});
    }
    // The checks run in this order so that every request before initialize fails, and everything
    // after shutdown fails, a second shutdown included.
    if (!initialized_) return Fail(id, kServerNotInitialized, "initialize first");
    if (shutDown_) return Fail(id, kInvalidRequest, "the server is shutting down");
    if (method == "shutdown") {
      shutDown_ = true;
      return Reply(id, nullptr);
    }
    if (method == "textDocument/completion") return Reply(id, Completion(params));
    if (method == "textDocument/hover") return Reply(id, Hover(params));
    if (method == "textDocument/definition") return Reply(id, Definition(params));
    if (method == "textDocument/documentSymbol") return Reply(id, Symbols(params));
    Fail(id, kMethodNotFound, "not served: " + method);
  }

  void Notification(const std::string& method, const json& params) {
    if (method == "exit") {
      exited_ = true;
    } else if (method == "textDocument/didOpen") {
      const json& doc = params.at("textDocument");
      Update(doc.at("uri").get<std::string>(), doc.at("text").get<std::string>());
    } else if (method == "textDocument/didChange") {
      // With full sync, each change carries the whole text, so the last one is the current
      // document.
      const json& changes = params.at("contentChanges");
      if (!changes.empty())
        Update(params.at("textDocument").at("uri").get<std::string>(), changes.back().at("text").get<std::string>());
    } else if (method == "textDocument/didClose") {
      std::string uri = params.at("textDocument").at("uri").get<std::string>();
      documents_.erase(uri);
      // An empty list clears the diagnostics the editor still shows for the closed document.
      Publish(uri, {});
    }
  }

  void Update(const std::string& uri, const std::string& text) {
    // The index is replaced before publishing, because Publish reads its lines to find where a
    // line ends.
    documents_[uri] = ScriptIndex(text);
    std::vector<Finding> findings;
    for (const FindingSource& source : config_.findings) {
      // Each source gets a file path decoded from the URI and the UTF-8 text; the findings of all
      // sources are joined in order.
      std::vector<Finding> more = source(PathOfUri(uri), text);
      findings.insert(findings.end(), more.begin(), more.end());
    }
    Publish(uri, findings);
  }

  void Publish(const std::string& uri, const std::vector<Finding>& findings) {
    json list = json::array();
    const ScriptIndex* doc = Document(uri);
    for (const Finding& f : findings) {
      // Finding lines count from 1 and LSP lines from 0, so 1 is subtracted and the result is
      // clamped at 0.
      int line = std::max(f.line - 1, 0);
      int end = f.endColumn;
      // A negative end means the end of the line, measured in UTF-16 units; without the document
      // or the line, the range shrinks to the start column.
      if (end < 0)
        end = doc && line < static_cast<int>(doc->Lines().size()) ? Utf16Column(doc->Lines()[line], std::string::npos)
                                                                  : f.column;
      // The max keeps the end from coming before the start. The Severity values 1 to 3 are the
      // same numbers LSP uses.
      list.push_back({{"range", Range(line, f.column, std::max(end, f.column))},
                      {"severity", static_cast<int>(f.severity)},
                      {"source", "moruka"},
                      {"message", f.message}});
    }
    Send({{"jsonrpc", "2.0"},
          {"method", "textDocument/publishDiagnostics"},
          {"params", {{"uri", uri}, {"diagnostics", std::move(list)}}}});
  }

  const ScriptIndex* Document(const std::string& uri) const {
    auto it = documents_.find(uri);
    return it == documents_.end() ? nullptr : &it->second;
  }

  // The document and the byte under the position of a request, or nullptr.
  const ScriptIndex* At(const json& params, int& line, std::size_t& byte) const {
    const ScriptIndex* doc = Document(params.at("textDocument").at("uri").get<std::string>());
    line = params.at("position").at("line").get<int>();
    // A request for an unknown document or a line outside it gets nullptr; the UTF-16 column is
    // turned into a byte offset within that line.
    if (!doc || line < 0 || line >= static_cast<int>(doc->Lines().size())) return nullptr;
    byte = ByteOfColumn(doc->Lines()[line], params.at("position").at("character").get<int>());
    return doc;
  }

  json Completion(const json& params) {
    json items = BuiltinItems();
    if (const ScriptIndex* doc = Document(params.at("textDocument").at("uri").get<std::string>())) {
      for (const ScriptName& n : doc->Names()) {
        // Labels and functions both show as functions; only variables get the variable kind.
        int kind = n.kind == ScriptName::Variable ? kCompletionVariable : kCompletionFunction;
        items.push_back({{"label", n.name}, {"kind", kind}, {"detail", ScriptDetail(n)}});
      }
    }
    return {{"isIncomplete", false}, {"items", std::move(items)}};
  }

  // Every name the document knows: its own first, then the built-in words.
  static std::vector<std::string_view> KnownNames(const ScriptIndex& doc) {
    std::vector<std::string_view> names;
    for (const ScriptName& n : doc.Names()) names.push_back(n.name);
    for (const Builtin& b : Builtins()) names.push_back(b.name);
    return names;
  }

  json Hover(const json& params) {
    int line = 0;
    std::size_t byte = 0;
    const ScriptIndex* doc = At(params, line, byte);
    if (!doc) return nullptr;
    std::size_t start = 0;
    // NameAt sets start to the byte where the found name begins; no name under the cursor means a
    // null hover.
    std::string name = NameAt(doc->Lines()[line], byte, KnownNames(*doc), &start);
    if (name.empty()) return nullptr;
    std::string text;
    // The script's own name is looked up before the built-in words, so it wins when both share a
    // name.
    if (const ScriptName* own = doc->Find(name)) {
      text = "**" + name + "** — " + ScriptDetail(*own);
    } else if (const Builtin* b = FindBuiltin(name)) {
      text = "**" + name + "** — " + BuiltinDetail(*b);
      if (!b->usage.empty()) text += "\n\n`" + b->usage + "`";
    }
    const std::string& l = doc->Lines()[line];
    // The byte offsets of the name are turned back into UTF-16 columns for the range.
    return {{"contents", {{"kind", "markdown"}, {"value", text}}},
            {"range", Range(line, Utf16Column(l, start), Utf16Column(l, start + name.size()))}};
  }

  json Definition(const json& params) {
    int line = 0;
    std::size_t byte = 0;
    const ScriptIndex* doc = At(params, line, byte);
    if (!doc) return nullptr;
    std::vector<std::string_view> own;
    for (const ScriptName& n : doc->Names()) own.push_back(n.name);
    // Only the script's own names are offered, so built-in words have no definition to go to.
    const ScriptName* target = doc->Find(NameAt(doc->Lines()[line], byte, own));
    if (!target) return nullptr;
    // The URI is sent back as the client gave it, without decoding.
    return {{"uri", params.at("textDocument").at("uri")},
            {"range", Range(target->at.line, target->at.column, target->endColumn)}};
  }

  json Symbols(const json& params) {
    json list = json::array();
    const ScriptIndex* doc = Document(params.at("textDocument").at("uri").get<std::string>());
    if (!doc) return list;
    for (const ScriptName& n : doc->Names()) {
      // Variables are left out, and labels and functions are both reported with the function
      // symbol kind.
      if (n.kind == ScriptName::Variable) continue;
      const std::string& l = doc->Lines()[n.at.line];
      list.push_back({{"name", n.name},
                      {"detail", n.kind == ScriptName::Function ? "(" + n.pattern + ")" : std::string("ラベル")},
                      {"kind", kSymbolFunction},
                      {"range", Range(n.at.line, 0, Utf16Column(l, std::string::npos))},
                      {"selectionRange", Range(n.at.line, n.at.column, n.endColumn)}});
    }
    return list;
  }

  std::istream& in_;
  std::ostream& out_;
  const ServerConfig& config_;
  std::map<std::string, ScriptIndex> documents_;
  // initialized_, shutDown_ and exited_ only ever go from false to true; exited_ stops the loop in
  // Run.
  bool initialized_ = false, shutDown_ = false, exited_ = false;
};

}  // namespace

// Each call makes a fresh server, so no documents or flags carry over between calls.
int Serve(std::istream& in, std::ostream& out, const ServerConfig& config) { return Server(in, out, config).Run(); }

}  // namespace moruka::lsp
