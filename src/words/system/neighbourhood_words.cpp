// The network neighbourhood: the domains and computers that announce
// themselves by DNS-SD (through the Avahi daemon), and the disk shares of a
// computer (SMB, through libsmbclient). Both libraries are opened at the
// first of these words; each lookup runs on a worker thread for at most 5 s
// while events run. Without a library, or without its daemon or server, the
// result is the empty text, as an enumeration that found nothing.
#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/simple-watch.h>
#include <libsmbclient.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <memory>
#include <set>
#include <vector>

#include "base/sjis.h"
#include "core/word_api.h"
#include "platform/encoding.h"
#include "platform/shared_library.h"
#include "words/system/background_work.h"
#include "words/word_families.h"

namespace moruka {

namespace {

constexpr auto kLookupLimit = std::chrono::seconds(5);

#define MORUKA_AVAHI_COMMON(X) \
  X(avahi_simple_poll_new)     \
  X(avahi_simple_poll_get)     \
  X(avahi_simple_poll_iterate) \
  X(avahi_simple_poll_free)

#define MORUKA_AVAHI_CLIENT(X)    \
  X(avahi_client_new)             \
  X(avahi_client_free)            \
  X(avahi_client_get_domain_name) \
  X(avahi_domain_browser_new)     \
  X(avahi_domain_browser_free)    \
  X(avahi_service_browser_new)    \
  X(avahi_service_browser_free)   \
  X(avahi_service_resolver_new)   \
  X(avahi_service_resolver_free)

#define MORUKA_SMBCLIENT(X)              \
  X(smbc_new_context)                    \
  X(smbc_init_context)                   \
  X(smbc_free_context)                   \
  X(smbc_setDebug)                       \
  X(smbc_setTimeout)                     \
  X(smbc_setFunctionAuthDataWithContext) \
  X(smbc_getFunctionOpendir)             \
  X(smbc_getFunctionReaddir)             \
  X(smbc_getFunctionClosedir)

#define MORUKA_NAME(f) #f,
#define MORUKA_SLOT(f) decltype(&::f) f = nullptr;
#define MORUKA_FILL(f) fill(f);

// The libraries, shared by the run and any worker still busy with them, so
// that a late worker never finds them closed.
struct Libraries {
  SharedLibrary avahiCommon, avahiClient, smbclient;
  bool avahi = false, smb = false;
  MORUKA_AVAHI_COMMON(MORUKA_SLOT)
  MORUKA_AVAHI_CLIENT(MORUKA_SLOT)
  MORUKA_SMBCLIENT(MORUKA_SLOT)

  void Open() {
    static constexpr const char* kCommon[] = {MORUKA_AVAHI_COMMON(MORUKA_NAME)};
    static constexpr const char* kClient[] = {MORUKA_AVAHI_CLIENT(MORUKA_NAME)};
    static constexpr const char* kSmb[] = {MORUKA_SMBCLIENT(MORUKA_NAME)};
    std::string reason;  // not shown: a missing library gives the empty text
    avahi = avahiCommon.Open("libavahi-common.so.3", kCommon, reason) &&
            avahiClient.Open("libavahi-client.so.3", kClient, reason);
    if (avahi) {
      {
        FunctionFiller fill(avahiCommon);
        MORUKA_AVAHI_COMMON(MORUKA_FILL)
      }
      FunctionFiller fill(avahiClient);
      MORUKA_AVAHI_CLIENT(MORUKA_FILL)
    }
    smb = smbclient.Open("libsmbclient.so.0", kSmb, reason);
    if (smb) {
      FunctionFiller fill(smbclient);
      MORUKA_SMBCLIENT(MORUKA_FILL)
    }
  }
};

struct NeighbourhoodState : FamilyState {
  std::shared_ptr<Libraries> libraries;
};

std::shared_ptr<Libraries> LibrariesOf(Interp& in) {
  NeighbourhoodState& s = State<NeighbourhoodState>(in);
  if (!s.libraries) {
    s.libraries = std::make_shared<Libraries>();
    s.libraries->Open();
  }
  return s.libraries;
}

// ---- DNS-SD (Avahi) ----

// The service types that mark a computer in the neighbourhood: file servers
// and workstations.
constexpr const char* kComputerTypes[] = {"_smb._tcp", "_workstation._tcp"};

// One browse on a simple poll of its own: browsers and resolvers count as
// pending until they report all they know for now, or fail.
class Browse {
 public:
  explicit Browse(const Libraries& L) : L_(L) {}
  ~Browse() {
    for (AvahiServiceResolver* r : resolvers_) L_.avahi_service_resolver_free(r);
    for (AvahiServiceBrowser* b : services_) L_.avahi_service_browser_free(b);
    if (domains_) L_.avahi_domain_browser_free(domains_);
    if (client_) L_.avahi_client_free(client_);
    if (poll_) L_.avahi_simple_poll_free(poll_);
  }
  Browse(const Browse&) = delete;
  Browse& operator=(const Browse&) = delete;

  // Connects to the daemon; false when there is none.
  bool Connect() {
    poll_ = L_.avahi_simple_poll_new();
    if (!poll_) return false;
    int error = 0;
    client_ = L_.avahi_client_new(L_.avahi_simple_poll_get(poll_), AvahiClientFlags(0), nullptr, nullptr, &error);
    return client_ != nullptr;
  }
  std::string DefaultDomain() const {
    const char* d = L_.avahi_client_get_domain_name(client_);
    return d ? d : "local";
  }
  // The browse domains the network announces besides the default one.
  std::vector<std::string> Domains() {
    domains_ = L_.avahi_domain_browser_new(client_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, nullptr,
                                           AVAHI_DOMAIN_BROWSER_BROWSE, AvahiLookupFlags(0), OnDomain, this);
    if (domains_) ++pending_;
    Run();
    return {found_.begin(), found_.end()};
  }
  // The computers of `domain`, by their host names less the domain.
  std::vector<std::string> Computers(const std::string& domain) {
    domain_ = domain;
    for (const char* type : kComputerTypes) {
      AvahiServiceBrowser* b = L_.avahi_service_browser_new(client_, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, type,
                                                            domain.c_str(), AvahiLookupFlags(0), OnService, this);
      if (!b) continue;
      services_.push_back(b);
      ++pending_;
    }
    Run();
    return {found_.begin(), found_.end()};
  }

 private:
  void Run() {
    const auto until = std::chrono::steady_clock::now() + kLookupLimit;
    while (pending_ > 0 && std::chrono::steady_clock::now() < until)
      if (L_.avahi_simple_poll_iterate(poll_, 50) < 0) break;
  }

  static void OnDomain(AvahiDomainBrowser*, AvahiIfIndex, AvahiProtocol, AvahiBrowserEvent event, const char* domain,
                       AvahiLookupResultFlags, void* self) {
    auto* b = static_cast<Browse*>(self);
    if (event == AVAHI_BROWSER_NEW && domain) b->found_.insert(domain);
    if (event == AVAHI_BROWSER_ALL_FOR_NOW || event == AVAHI_BROWSER_FAILURE) --b->pending_;
  }

  static void OnService(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol, AvahiBrowserEvent event,
                        const char* name, const char* type, const char* domain, AvahiLookupResultFlags, void* self) {
    auto* b = static_cast<Browse*>(self);
    if (event == AVAHI_BROWSER_NEW) {
      AvahiServiceResolver* r = b->L_.avahi_service_resolver_new(
          b->client_, interface, protocol, name, type, domain, AVAHI_PROTO_UNSPEC,
          AvahiLookupFlags(AVAHI_LOOKUP_NO_TXT | AVAHI_LOOKUP_NO_ADDRESS), OnResolved, b);
      if (r) {
        b->resolvers_.push_back(r);
        ++b->pending_;
      }
    }
    if (event == AVAHI_BROWSER_ALL_FOR_NOW || event == AVAHI_BROWSER_FAILURE) --b->pending_;
  }

  static void OnResolved(AvahiServiceResolver*, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event, const char*,
                         const char*, const char*, const char* host, const AvahiAddress*, uint16_t, AvahiStringList*,
                         AvahiLookupResultFlags, void* self) {
    auto* b = static_cast<Browse*>(self);
    if (event == AVAHI_RESOLVER_FOUND && host) b->found_.insert(b->HostLessDomain(host));
    --b->pending_;
  }

  std::string HostLessDomain(std::string host) const {
    const std::string suffix = "." + domain_;
    if (host.size() > suffix.size() && host.compare(host.size() - suffix.size(), suffix.size(), suffix) == 0)
      host.resize(host.size() - suffix.size());
    return host;
  }

  const Libraries& L_;
  AvahiSimplePoll* poll_ = nullptr;
  AvahiClient* client_ = nullptr;
  AvahiDomainBrowser* domains_ = nullptr;
  std::vector<AvahiServiceBrowser*> services_;
  std::vector<AvahiServiceResolver*> resolvers_;
  std::string domain_;
  std::set<std::string> found_;
  int pending_ = 0;
};

// Lines of names, each ending in CR LF.
std::string Lines(const std::vector<std::string>& names, const std::string& before = std::string()) {
  std::string text;
  for (const std::string& n : names) text += before + n + "\r\n";
  return text;
}

// The default domain and the announced ones (UTF-8), or none without a daemon.
std::vector<std::string> AllDomains(Browse& browse) {
  std::vector<std::string> domains = {browse.DefaultDomain()};
  for (std::string& d : browse.Domains())
    if (std::find(domains.begin(), domains.end(), d) == domains.end()) domains.push_back(std::move(d));
  return domains;
}

// The computers of one domain, or of every domain when `domain` is empty, as
// lines "\\name" (UTF-8); `withDomain` puts each one's domain in front.
std::string ComputerLines(const Libraries& L, const std::string& domain, bool withDomain) {
  std::vector<std::string> domains;
  if (domain.empty()) {
    Browse browse(L);
    if (!browse.Connect()) return std::string();
    domains = AllDomains(browse);
  } else {
    domains = {domain};
  }
  std::string text;
  for (const std::string& d : domains) {
    Browse browse(L);
    if (!browse.Connect()) return text;
    text += Lines(browse.Computers(d), (withDomain ? d : std::string()) + "\\\\");
  }
  return text;
}

// ---- SMB shares (libsmbclient) ----

// Anonymous: no user, no password (the server decides whether a guest may list).
void NoCredentials(SMBCCTX*, const char*, const char*, char*, int, char* user, int userLen, char* password,
                   int passwordLen) {
  if (userLen > 0) user[0] = 0;
  if (passwordLen > 0) password[0] = 0;
}

// "smb://host/" with the host percent-encoded where it is not a plain name.
std::string ShareListUrl(const std::string& host) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "smb://";
  for (unsigned char c : host) {
    if (std::isalnum(c) || c == '.' || c == '-' || c == '_') {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 15];
    }
  }
  return url + "/";
}

// The disk shares of `host` (UTF-8) whose names do not end in "$".
std::vector<std::string> DiskShares(const Libraries& L, const std::string& host) {
  std::vector<std::string> shares;
  SMBCCTX* ctx = L.smbc_new_context();
  if (!ctx) return shares;
  L.smbc_setDebug(ctx, 0);
  L.smbc_setTimeout(ctx, static_cast<int>(std::chrono::milliseconds(kLookupLimit).count()));
  L.smbc_setFunctionAuthDataWithContext(ctx, NoCredentials);
  if (!L.smbc_init_context(ctx)) {
    L.smbc_free_context(ctx, 1);
    return shares;
  }
  if (SMBCFILE* dir = L.smbc_getFunctionOpendir(ctx)(ctx, ShareListUrl(host).c_str())) {
    while (smbc_dirent* e = L.smbc_getFunctionReaddir(ctx)(ctx, dir)) {
      std::string name(e->name);
      if (e->smbc_type == SMBC_FILE_SHARE && !name.empty() && name.back() != '$') shares.push_back(name);
    }
    L.smbc_getFunctionClosedir(ctx)(ctx, dir);
  }
  L.smbc_free_context(ctx, 1);
  return shares;
}

// ---- the words ----

// Runs a lookup on a worker and gives its lines (UTF-8) as the script's text.
void SetLookupResult(Interp& in, std::function<std::string()> lookup) {
  SetResultText(in, SjisFromUtf8(RunWhilePumping(in, kLookupLimit, std::move(lookup)).value_or("")));
}

// ネットワークドメイン列挙
void DomainList(Interp& in, THashNode&) {
  std::shared_ptr<Libraries> L = LibrariesOf(in);
  if (!L->avahi) return SetResultText(in, std::string());
  SetLookupResult(in, [L] {
    Browse browse(*L);
    return browse.Connect() ? Lines(AllDomains(browse)) : std::string();
  });
}

void ComputerList(Interp& in, THashNode& word, bool withDomain) {
  const std::string domain = NativeNameFromSjis(Trim(Args(in, word).Text(0)));
  std::shared_ptr<Libraries> L = LibrariesOf(in);
  if (!L->avahi) return SetResultText(in, std::string());
  SetLookupResult(in, [L, domain, withDomain] { return ComputerLines(*L, domain, withDomain); });
}

// ネットワークコンピューター列挙 (?の)
void Computers(Interp& in, THashNode& word) { ComputerList(in, word, false); }
// ネットワークコンピューター列挙ドメイン付き (?の)
void ComputersWithDomain(Interp& in, THashNode& word) { ComputerList(in, word, true); }

// 共有フォルダ列挙 (?の): "\\host\share" lines.
void ShareList(Interp& in, THashNode& word) {
  std::string computer = Trim(Args(in, word).Text(0));
  if (computer.compare(0, 2, "\\\\") != 0) computer = "\\\\" + computer;
  std::shared_ptr<Libraries> L = LibrariesOf(in);
  if (!L->smb || computer.size() == 2) return SetResultText(in, std::string());
  const std::string host = NativeNameFromSjis(computer.substr(2));
  const std::string prefix = NativeNameFromSjis(computer) + "\\";
  SetLookupResult(in, [L, host, prefix] { return Lines(DiskShares(*L, host), prefix); });
}

const WordDef kWords[] = {
    {"ネットワークドメイン列挙"_sj, DomainList},
    {"ネットワークコンピューター列挙"_sj, Computers},
    {"ネットワークコンピューター列挙ドメイン付き"_sj, ComputersWithDomain},
    {"共有フォルダ列挙"_sj, ShareList},
};

}  // namespace

const WordFamily kNeighbourhoodFamily{"neighbourhood", kWords, kNoState, kActsOutside};

}  // namespace moruka
