// Scheme test, refusal phrases and the percent-encoding of an address's bytes.
#include "harvest/http/web_address.h"

namespace sorvik {
namespace {

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::string AddressScheme(const std::string& url) {
  // A scheme is a letter, then letters, digits, "+", "-" or ".", up to the first ":".
  if (url.empty() || !IsAsciiLetter(url[0])) return "";
  std::string scheme;
  for (char c : url) {
    if (c == ':') return scheme;
    if (!IsAsciiLetter(c) && !IsAsciiDigit(c) && c != '+' && c != '-' && c != '.') return "";
    scheme += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  return "";
}

bool IsWebScheme(const std::string& scheme) { return scheme == "http" || scheme == "https"; }

bool IsInsecureRedirect(const std::string& fromScheme, const std::string& toScheme) {
  return fromScheme == "https" && toScheme == "http";
}

std::string UnsupportedSchemePhrase(const std::string& scheme) { return "Unsupported scheme \"" + scheme + "\""; }

std::string PercentEncodedAddress(const std::string& url) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(url.size());
  for (unsigned char c : url) {
    if (c <= 0x20 || c >= 0x7F) {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string AddressPath(const std::string& url) {
  std::size_t from = url.find("://");
  from = from == std::string::npos ? 0 : from + 3;
  const std::size_t end = url.find_first_of("?#", from);
  const std::size_t slash = url.find('/', from);
  if (slash == std::string::npos || slash >= end) return "/";
  return url.substr(slash, end == std::string::npos ? std::string::npos : end - slash);
}

}  // namespace sorvik
