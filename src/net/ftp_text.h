// The parts of FTP that need no socket: listing lines, the data ports of
// the passive replies and the active commands. No Qt here, so unit tests
// and fuzz targets take these alone.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace moruka {

// One line of a detailed listing (LIST), Unix ("drwxr-xr-x 2 u g 4096 Dec
// 14 03:33 my docs") or DOS ("12-14-26  03:33AM  <DIR>  my docs"): the name
// after the date fields ("a -> b" of a link gives a), whether it is a
// folder. False for a line that names nothing ("total 12", an empty line).
struct ListingEntry {
  std::string name;
  bool folder = false;
  bool link = false;
};
bool ParseListingLine(std::string_view line, ListingEntry& out);

// The lines of a listing's bytes (CR LF or LF), empty lines left out.
std::vector<std::string> ListingLines(std::string_view bytes);

// The port of "229 … (|||port|)" or of "227 … (h1,h2,h3,h4,p1,p2)" (the
// address is ignored: data goes to the server the conversation is with);
// 0 when the reply holds none.
int PassivePort(std::string_view reply);

// EPRT's argument ("|1|127.0.0.1|5000|", "|2|::1|5000|") and PORT's
// ("127,0,0,1,19,136"; empty for an IPv6 address).
std::string EprtArgument(const std::string& address, bool ipv6, int port);
std::string PortArgument(const std::string& ipv4, int port);

}  // namespace moruka
