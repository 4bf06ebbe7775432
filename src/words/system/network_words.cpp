// Network and machine facts: the user's and the computer's names and the
// IPv4 address of a host. Each result goes into それ as text.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <pwd.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>

#include "base/sjis.h"
#include "core/word_api.h"
#include "platform/encoding.h"
#include "words/system/background_work.h"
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

// The first IPv4 address of an interface that is up and not the loopback,
// else 127.0.0.1: what the machine's own name means to the network.
std::string OwnAddress() {
  std::string address = "127.0.0.1";
  ifaddrs* all = nullptr;
  if (getifaddrs(&all) != 0) return address;
  for (const ifaddrs* i = all; i; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
    char text[INET_ADDRSTRLEN];
    if (inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr, text, sizeof text)) {
      address = text;
      break;
    }
  }
  freeifaddrs(all);
  return address;
}

// The host's first IPv4 address by the resolver, or "" when it has none.
std::string ResolveIpv4(const std::string& host) {
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  std::string address;
  if (getaddrinfo(host.c_str(), nullptr, &hints, &found) == 0 && found) {
    char text[INET_ADDRSTRLEN];
    const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    if (inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text)) address = text;
  }
  if (found) freeaddrinfo(found);
  return address;
}

// IPアドレス取得 (?の): the host's first IPv4 address, or "(N/A)". An empty
// name or the machine's own gives its network address, not the loopback
// that /etc/hosts often lists for it.
void IpAddress(Interp& in, THashNode& word) {
  const std::string host = NativeNameFromSjis(Trim(Args(in, word).Text(0)));
  char own[256] = {};
  if (gethostname(own, sizeof own - 1) != 0) own[0] = 0;
  std::string address;
  if (host.empty() || strcasecmp(host.c_str(), own) == 0)
    address = OwnAddress();
  else  // the resolver cannot be interrupted: a slow one is left to finish alone
    address = RunWhilePumping(in, std::chrono::seconds(20), [host] { return ResolveIpv4(host); }).value_or("");
  SetResultText(in, address.empty() ? "(N/A)" : address);
}

const WordDef kWords[] = {
    {"ユーザー名取得"_sj, UserName},
    {"コンピューター名取得"_sj, ComputerName},
    {"IPアドレス取得"_sj, IpAddress},
};

}  // namespace

const WordFamily kNetworkFamily{"network", kWords, kNoState, kActsOutside};

}  // namespace moruka
