// libcurl's multi interface on the Qt event loop.
#include "net/http_client.h"

#include <QSocketNotifier>
#include <algorithm>
#include <cstdlib>

namespace moruka {

namespace {

// Sent as the User-Agent of every request Run builds.
constexpr const char* kUserAgent = "Mozilla/3.0 (compatible; Indy Library)";

// Returning fewer bytes than given makes libcurl end the transfer with a write error; sinkFailed
// lets Run report that as a failed write. An exception must not unwind through libcurl, so one
// from the sink counts as a failed write.
size_t OnBody(char* data, size_t, size_t size, void* user) {
  auto& t = *static_cast<HttpTransfer*>(user);
  // An error page is not the document: it is read and dropped.
  if (t.status >= 400) return size;
  try {
    if (t.sink(data, size)) return size;
  } catch (...) {
  }
  t.sinkFailed = true;
  return 0;
}

// Only status lines are read. After a redirect each new status line replaces the last, so the
// final response's code stays. "HTTP/1.1 404 Not Found\r\n" gives status 404 and statusLine
// without CR LF; a line with no number after its blank gives 0.
size_t OnHeader(char* data, size_t, size_t size, void* user) {
  auto& t = *static_cast<HttpTransfer*>(user);
  std::string_view line(data, size);
  if (line.substr(0, 5) == "HTTP/") {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    try {
      t.statusLine.assign(line);
    } catch (...) {
    }
    const std::size_t space = line.find(' ');
    t.status = space == line.npos ? 0 : std::strtol(std::string(line.substr(space + 1, 3)).c_str(), nullptr, 10);
  }
  return size;
}

// Stores the counts for Run's wait loop; returning 0 lets the transfer go on.
int OnProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
  auto& t = *static_cast<HttpTransfer*>(user);
  t.total = total;
  t.done = now;
  return 0;
}

}  // namespace

// One multi handle drives every transfer. The share handle carries cookies from one request of
// this client to the next. libcurl's socket and timer requests come back through Watch and timer_,
// and each timeout drives Act.
HttpClient::HttpClient() {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  multi_ = curl_multi_init();
  share_ = curl_share_init();
  curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_COOKIE);
  curl_multi_setopt(multi_, CURLMOPT_SOCKETFUNCTION, &HttpClient::OnSocket);
  curl_multi_setopt(multi_, CURLMOPT_SOCKETDATA, this);
  curl_multi_setopt(multi_, CURLMOPT_TIMERFUNCTION, &HttpClient::OnTimer);
  curl_multi_setopt(multi_, CURLMOPT_TIMERDATA, this);
  timer_.setSingleShot(true);
  QObject::connect(&timer_, &QTimer::timeout, [this] { Act(CURL_SOCKET_TIMEOUT, 0); });
}

HttpClient::~HttpClient() {
  curl_multi_cleanup(multi_);
  curl_share_cleanup(share_);
  curl_global_cleanup();
}

int HttpClient::OnSocket(CURL*, curl_socket_t fd, int what, void* self, void*) {
  static_cast<HttpClient*>(self)->Watch(fd, what);
  return 0;
}

// -1 stops the timer. The wait is clamped to 1,000,000 ms, so it fits QTimer's int.
int HttpClient::OnTimer(CURLM*, long ms, void* self) {
  auto* client = static_cast<HttpClient*>(self);
  // libcurl asks for a call after `ms`; it must not be called from here.
  if (ms < 0)
    client->timer_.stop();
  else
    client->timer_.start(static_cast<int>(std::min(ms, 1000000L)));
  return 0;
}

// The notifiers of a socket follow what libcurl waits for. Old ones are
// disabled and freed later: this may run inside one's own signal.
void HttpClient::Watch(curl_socket_t fd, int what) {
  // Notifiers live as children of timer_, named after their socket, so a socket's old ones are
  // found without a map. Clearing the name keeps a disabled notifier from being found again before
  // deleteLater frees it.
  const QString key = QStringLiteral("curl-%1").arg(fd);
  for (QSocketNotifier* n : timer_.findChildren<QSocketNotifier*>(key, Qt::FindDirectChildrenOnly)) {
    n->setEnabled(false);
    n->setObjectName(QString());
    n->deleteLater();
  }
  if (what == CURL_POLL_REMOVE) return;
  auto watch = [&](QSocketNotifier::Type type, int flag) {
    auto* n = new QSocketNotifier(fd, type, &timer_);
    n->setObjectName(key);
    QObject::connect(n, &QSocketNotifier::activated, n, [this, fd, flag] { Act(fd, flag); });
  };
  // For CURL_POLL_INOUT both a read and a write notifier are made under the same name.
  if (what == CURL_POLL_IN || what == CURL_POLL_INOUT) watch(QSocketNotifier::Read, CURL_CSELECT_IN);
  if (what == CURL_POLL_OUT || what == CURL_POLL_INOUT) watch(QSocketNotifier::Write, CURL_CSELECT_OUT);
}

void HttpClient::Act(curl_socket_t fd, int flags) {
  int running = 0;
  curl_multi_socket_action(multi_, fd, flags, &running);
  CollectFinished();
}

// Each finished handle's HttpTransfer comes back through CURLOPT_PRIVATE, set in Run; setting
// finished ends Run's wait.
void HttpClient::CollectFinished() {
  int left = 0;
  while (CURLMsg* m = curl_multi_info_read(multi_, &left)) {
    if (m->msg != CURLMSG_DONE) continue;
    HttpTransfer* t = nullptr;
    curl_easy_getinfo(m->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&t));
    if (!t) continue;
    t->result = m->data.result;
    t->finished = true;
  }
}

// Builds one easy handle for t, adds it to the multi handle and spins the event loop until
// CollectFinished marks t. Returns empty on success, else the reason.
std::string HttpClient::Run(Interp& in, HttpTransfer& t, NetWait& wait) {
  CURL* e = curl_easy_init();
  if (!e) return "メモリが足りません"_sj;
  curl_slist* headers = curl_slist_append(nullptr, "Accept: text/html, */*");
  if (!t.post) headers = curl_slist_append(headers, "Content-Type: text/html");
  curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
  curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
  curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error);
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
  curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
  curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
  curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
  curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
  curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  // Large reads: fewer trips through the event loop per megabyte.
  curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 512L * 1024);
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
  // Redirects are limited to http and https as well.
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(ConnectLimitMs()));
  // Silence: less than a byte a second for the limit ends the transfer.
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
  // The silence limit is turned into whole seconds, at least 1: 30000 ms gives 30, 500 ms gives 1.
  curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, std::max(1L, static_cast<long>(SilenceLimitMs() / 1000)));
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  if (const char* ca = std::getenv("SSL_CERT_FILE"); ca && *ca) curl_easy_setopt(e, CURLOPT_CAINFO, ca);
  curl_easy_setopt(e, CURLOPT_SHARE, share_);
  // An empty cookie file name turns on cookie handling without reading any file.
  curl_easy_setopt(e, CURLOPT_COOKIEFILE, "");
  curl_easy_setopt(e, CURLOPT_USERAGENT, kUserAgent);
  curl_easy_setopt(e, CURLOPT_HTTPHEADER, headers);
  if (t.post) {
    curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t.body.size()));
    // libcurl does not copy POSTFIELDS, so t.body must stay unchanged until the handle is removed
    // below. The explicit size lets the body hold zero bytes.
    curl_easy_setopt(e, CURLOPT_POSTFIELDS, t.body.data());
  }
  curl_multi_add_handle(multi_, e);
  // -1 makes the first check report progress. Each change in bytes done resets the wait's silence
  // clock and updates the host's progress.
  curl_off_t seen = -1;
  const WaitEnd end = wait.Until([&] {
    if (t.done != seen) {
      seen = t.done;
      wait.Touch();
      HostOf(in).SetProgress(t.done, t.total);
    }
    return t.finished;
  });
  // Removal comes first on every path, including a stopped or timed-out wait, so no callback
  // reaches t after Run returns.
  curl_multi_remove_handle(multi_, e);
  curl_easy_cleanup(e);
  curl_slist_free_all(headers);
  if (end != WaitEnd::kDone) return WaitFailureText(end);
  if (t.result != CURLE_OK) {
    // A failed write is reported in place of libcurl's own write-error text.
    if (t.sinkFailed) return "書き込みに失敗しました"_sj;
    return t.error[0] ? std::string(t.error) : std::string(curl_easy_strerror(t.result));
  }
  // The transfer itself succeeded but the server answered with an error, so its status line
  // ("HTTP/1.1 404 Not Found") is the reason.
  if (t.status >= 400) return t.statusLine;
  return std::string();
}

}  // namespace moruka
