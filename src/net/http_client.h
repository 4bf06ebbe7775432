// HTTP and HTTPS for the run: libcurl's multi interface driven by the Qt
// event loop (socket notifiers and a timer). Transfers never block the
// thread: the word that runs one waits, letting events run, and libcurl's
// callbacks only move bytes (they never let events run or throw).
//
// One client per run keeps the cookies of every transfer (a share handle).
// Certificates are verified (SSL_CERT_FILE, when set, names the CA file);
// redirects are followed ten times at most, over http and https only.
#pragma once
#include <curl/curl.h>

#include <QTimer>
#include <functional>
#include <string>

#include "core/word_api.h"
#include "net/net_wait.h"

namespace moruka {

struct HttpTransfer {
  std::string url;
  bool post = false;
  std::string body;  // the request body of a POST
  // Takes the response body as it comes; false abandons the transfer.
  std::function<bool(const char* data, std::size_t size)> sink;

  // Filled as the transfer runs.
  long status = 0;
  std::string statusLine;  // of the last response ("HTTP/1.1 404 Not Found")
  curl_off_t total = 0, done = 0;
  bool finished = false;
  bool sinkFailed = false;
  CURLcode result = CURLE_OK;
  char error[CURL_ERROR_SIZE] = {};
};

class HttpClient : public FamilyState {
 public:
  HttpClient();
  ~HttpClient() override;
  HttpClient(const HttpClient&) = delete;
  HttpClient& operator=(const HttpClient&) = delete;

  // Runs the transfer to its end, the stop or the silence limit. Empty on
  // success (a status under 400); otherwise why it failed.
  std::string Run(Interp& in, HttpTransfer& t, NetWait& wait);

 private:
  static int OnSocket(CURL*, curl_socket_t fd, int what, void* self, void*);
  static int OnTimer(CURLM*, long ms, void* self);
  void Watch(curl_socket_t fd, int what);
  void Act(curl_socket_t fd, int flags);
  void CollectFinished();

  CURLM* multi_ = nullptr;
  CURLSH* share_ = nullptr;
  QTimer timer_;
};

}  // namespace moruka
