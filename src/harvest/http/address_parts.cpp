// Taking an http: or https: address apart: scheme, host, port, request target.
#include "harvest/http/address_parts.h"

#include <algorithm>

#include "harvest/http/web_address.h"

namespace sorvik {
namespace {

// Splits a web address in one pass from left to right and can write the parts back in the forms a
// request needs. SplitAddress finds where the authority ends, takes host and port out of it, and
// checks every character of both before accepting them; the rest up to the fragment becomes the
// target. The character tests work on plain ASCII, so the locale has no say. The methods that
// write a host rely on SplitAddress having removed the brackets of an IPv6 address.
char Lower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (Lower(c) >= 'a' && Lower(c) <= 'f'); }
// Letters, digits, '-', '.', '_' and '~': what a host name may hold. A percent-encoded host is
// some other script's name, which nothing on the site uses.
bool IsNameChar(char c) {
  return IsDigit(c) || (Lower(c) >= 'a' && Lower(c) <= 'z') || c == '-' || c == '.' || c == '_' || c == '~';
}

}  // namespace

std::string TAddressParts::HostAndPort() const {
  // A colon can only come from the bracketed form, as IsNameChar refuses it in a plain name, so it
  // is enough to tell that the brackets must go back: "::1" with port 8080 becomes "[::1]:8080".
  const std::string host = Host.find(':') != std::string::npos ? "[" + Host + "]" : Host;
  return DefaultPort() ? host : host + ":" + std::to_string(Port);
}

std::string TAddressParts::HostAndExplicitPort() const {
  const std::string host = Host.find(':') != std::string::npos ? "[" + Host + "]" : Host;
  return host + ":" + std::to_string(Port);
}

std::string TAddressParts::AbsoluteForm() const { return Scheme + "://" + HostAndPort() + Target; }

std::optional<TAddressParts> SplitAddress(const std::string& url) {
  TAddressParts parts;
  parts.Scheme = AddressScheme(url);
  if (!IsWebScheme(parts.Scheme)) return std::nullopt;
  const std::size_t slashes = parts.Scheme.size() + 1;
  if (url.compare(slashes, 2, "//") != 0) return std::nullopt;
  const std::size_t from = slashes + 2;
  const std::size_t authorityEnd = std::min(url.find_first_of("/?#", from), url.size());
  std::string authority = url.substr(from, authorityEnd - from);
  // The last '@' counts, so an '@' inside the password goes with it and does not end up in the
  // host.
  if (const std::size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);

  std::string port;
  if (!authority.empty() && authority.front() == '[') {
    const std::size_t close = authority.find(']');
    if (close == std::string::npos) return std::nullopt;
    parts.Host = authority.substr(1, close - 1);
    if (parts.Host.empty() ||
        !std::all_of(parts.Host.begin(), parts.Host.end(), [](char c) { return IsHex(c) || c == ':' || c == '.'; }))
      return std::nullopt;
    const std::string rest = authority.substr(close + 1);
    if (!rest.empty() && rest.front() != ':') return std::nullopt;
    if (!rest.empty()) port = rest.substr(1);
  } else {
    // Cuts at the first colon; a second one stays in the port text and fails the digit check
    // below.
    const std::size_t colon = authority.find(':');
    parts.Host = authority.substr(0, colon);
    if (colon != std::string::npos) port = authority.substr(colon + 1);
    if (parts.Host.empty() || !std::all_of(parts.Host.begin(), parts.Host.end(), IsNameChar)) return std::nullopt;
  }
  std::transform(parts.Host.begin(), parts.Host.end(), parts.Host.begin(), Lower);

  parts.Port = parts.Scheme == "https" ? 443 : 80;
  // A colon with nothing after it leaves the port empty, which keeps the scheme's own.
  if (!port.empty()) {
    // Five digits at most keep std::stoi in range; the next check then refuses 0 and 65536 to
    // 99999.
    if (port.size() > 5 || !std::all_of(port.begin(), port.end(), IsDigit)) return std::nullopt;
    parts.Port = std::stoi(port);
    if (parts.Port < 1 || parts.Port > 65535) return std::nullopt;
  }

  const std::size_t fragment = std::min(url.find('#', authorityEnd), url.size());
  parts.Target = url.substr(authorityEnd, fragment - authorityEnd);
  // A request target must begin with a slash: "?x=1" becomes "/?x=1", and an empty one "/".
  if (parts.Target.empty() || parts.Target.front() == '?') parts.Target.insert(0, "/");
  return parts;
}

}  // namespace sorvik
