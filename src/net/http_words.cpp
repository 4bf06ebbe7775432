// HTTPダウンロード and HTTPポスト over the run's HTTP client.
#include <climits>

#include "net/http_client.h"
#include "net/net_families.h"
#include "net/net_text.h"
#include "packaging/security.h"
#include "platform/paths.h"

namespace moruka {

namespace {

HttpClient& ClientOf(Interp& in) {
  PrepareSockets(in);
  return State<HttpClient>(in);
}

// A transfer with the progress window; empty, or why it failed.
std::string Transfer(Interp& in, HttpTransfer& t, const std::string& message) {
  HttpClient& client = ClientOf(in);
  // libcurl keeps its own limits; this one only catches a transfer it lost.
  NetWait wait(in, SilenceLimitMs() + ConnectLimitMs());
  NetProgress progress(in, message, [&wait] { wait.Stop(); });
  return client.Run(in, t, wait);
}

// HTTPダウンロード (URL ?を, file ?へ): streamed into a temporary file beside
// the target, which replaces it only when the whole document came.
void Download(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string url = a.Text(0);
  const std::string file = a.Text(1);
  const std::string shown = MaskUrlPassword(url);
  std::string target;
  if (SecurityRefuses(in, file, "\""_sj + shown + "\"から、ファイル\""_sj + file + "\"へダウンロードします。"_sj,
                      &target))
    return;
  HttpTransfer t;
  t.url = url;
  std::string why;
  const bool written = ReplaceFileWith(target, [&](int fd) {
    t.sink = [fd](const char* data, std::size_t size) { return WriteAllTo(fd, std::string_view(data, size)); };
    why = Transfer(in, t, "\""_sj + shown + "\" よりHTTPデータ取得中"_sj);
    return why.empty();
  });
  if (!written) RaiseError("\"%s\"からのダウンロードに失敗"_sj, {shown});
}

// HTTPポスト (lines ?を, URL ?へ): the lines as a form; それ gets the response.
void Post(Interp& in, THashNode& word) {
  Args a(in, word);
  const std::string fields = a.Text(0);
  const std::string url = a.Text(1);
  HttpTransfer t;
  t.url = url;
  t.post = true;
  t.body = FormBody(fields);
  std::string response;
  t.sink = [&response](const char* data, std::size_t size) {
    response.append(data, size);
    return true;
  };
  const std::string why = Transfer(in, t, "\""_sj + MaskUrlPassword(url) + "\" よりHTTPポスト中"_sj);
  if (!why.empty()) RaiseError(why);
  SetResultText(in, std::move(response));
}

const WordDef kWords[] = {
    {"HTTPダウンロード"_sj, Download},
    {"HTTPポスト"_sj, Post},
};

}  // namespace

const WordFamily kHttpFamily{"http", kWords, kNoState, kActsOutside};

}  // namespace moruka
