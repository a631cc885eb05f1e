// TAddressParts: an http: or https: address taken apart into what a connection and a request need.
#pragma once

#include <optional>
#include <string>

namespace sorvik {

struct TAddressParts {
  std::string Scheme;  // "http" or "https", in small letters
  std::string Host;    // in small letters, an IPv6 address without its brackets
  int Port = 0;        // the scheme's own when the address names none
  std::string Target;  // the path ("/" when there is none) and the query, no fragment

  bool DefaultPort() const { return Port == (Scheme == "https" ? 443 : 80); }
  // "host" or "host:port" (the port only when it is not the scheme's own), IPv6 in brackets:
  // the Host header's value.
  std::string HostAndPort() const;
  // "host:port" always: the target of a CONNECT.
  std::string HostAndExplicitPort() const;
  // "scheme://host[:port]/path?query": the target of a request sent to a proxy.
  std::string AbsoluteForm() const;
};

// The parts of `url`, an address already percent-encoded (PercentEncodedAddress); none when it is
// no http: or https: address with a host we could connect to. A user name and password in the
// address are dropped: nothing is sent for them.
std::optional<TAddressParts> SplitAddress(const std::string& url);

}  // namespace sorvik
