// Network and machine facts: the user's and the computer's names and the
// IPv4 address of a host. Each result goes into それ as text.
#include <arpa/inet.h>
#include <netdb.h>
#include <pwd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "base/sjis.h"
#include "core/word_api.h"
#include "platform/encoding.h"
#include "words/word_families.h"

namespace moruka {

namespace {

constexpr std::size_t kNameLimit = 255;

// A name the system gives (UTF-8) as the script's text, at most 255 characters.
std::string SystemName(const std::string& native) {
  std::string name = SjisFromUtf8(native);
  std::size_t end = 0, chars = 0;
  while (end < name.size() && chars < kNameLimit) {
    end += CharLen(name, end);
    ++chars;
  }
  return name.substr(0, end);
}

// ユーザー名取得: the account the run belongs to.
void UserName(Interp& in, THashNode&) {
  std::string name;
  if (const passwd* pw = getpwuid(geteuid()))
    name = pw->pw_name;
  else if (const char* user = std::getenv("USER"))
    name = user;
  SetResultText(in, SystemName(name));
}

// コンピューター名取得
void ComputerName(Interp& in, THashNode&) {
  char host[256] = {};
  if (gethostname(host, sizeof host - 1) != 0) host[0] = 0;
  SetResultText(in, SystemName(host));
}

// IPアドレス取得 (?の): the host's first IPv4 address, or "(N/A)".
void IpAddress(Interp& in, THashNode& word) {
  const std::string host = NativeNameFromSjis(Args(in, word).Text(0));
  addrinfo hints{};
  hints.ai_family = AF_INET;
  addrinfo* found = nullptr;
  std::string address = "(N/A)";
  if (getaddrinfo(host.empty() ? nullptr : host.c_str(), nullptr, &hints, &found) == 0 && found) {
    char text[INET_ADDRSTRLEN];
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    if (inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text)) address = text;
  }
  if (found) freeaddrinfo(found);
  SetResultText(in, address);
}

const WordDef kWords[] = {
    {"ユーザー名取得"_sj, UserName},
    {"コンピューター名取得"_sj, ComputerName},
    {"IPアドレス取得"_sj, IpAddress},
};

}  // namespace

const WordFamily kNetworkFamily{"network", kWords, kNoState, kActsOutside};

}  // namespace moruka
