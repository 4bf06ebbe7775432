// The DDE transport on Qt's local sockets (frames: net/dde_frame.h).
//
// A listener serves topics under the run's service: on "<service>" when
// that is free, else on "<service>-<pid>". It answers a request on receipt
// and hands the command to its topic's handler later, from the event loop,
// in order. A sender tries "<service>", then every "<service>-<pid>", until
// one serves the topic, letting events run meanwhile (so a run reaches its
// own topics).
#pragma once
#include <functional>
#include <memory>
#include <string>

#include "core/word_api.h"
#include "debugger/editor_link.h"

namespace moruka {

class DdeListener;

// One listener per owner: the script's topics (DDEサーバー作成) and the
// editor link each have their own.
class DdeTopics {
 public:
  explicit DdeTopics(Interp& in);
  ~DdeTopics();
  DdeTopics(const DdeTopics&) = delete;
  DdeTopics& operator=(const DdeTopics&) = delete;

  // Listens from the first call on; false with the reason.
  bool Listen(std::string& why);
  // Topics compare ignoring ASCII case.
  bool Serves(const std::string& topic) const;
  void Add(const std::string& topic, std::function<void(const std::string&)> handler);
  std::size_t Count() const;

 private:
  std::unique_ptr<DdeListener> listener_;
};

enum class DdeSendEnd { kTaken, kNoLink, kNoAnswer };

// Sends `command` to `service`'s `topic` (CP932 texts). When no socket of
// the service exists and `startServer` is given, it is called once and the
// sockets are tried again for 10 s.
DdeSendEnd DdeSend(Interp& in, const std::string& service, const std::string& topic, const std::string& command,
                   const std::function<void()>& startServer);

// The transport as the editor link reaches it.
DdeEndpoint& DdeTransport();

}  // namespace moruka
