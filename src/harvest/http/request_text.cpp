// Writes the GET and CONNECT requests byte for byte.
#include "harvest/http/request_text.h"

#include "harvest/http/http_client.h"

namespace sorvik {

std::string GetRequestText(const TAddressParts& address, bool toProxy) {
  std::string text = "GET ";
  text += toProxy ? address.AbsoluteForm() : address.Target;
  text += " HTTP/1.1\r\nHost: ";
  text += address.HostAndPort();
  text += "\r\nUser-Agent: ";
  text += kAgent;
  text += "\r\nAccept: ";
  text += kAccept;
  text += "\r\nAccept-Encoding: identity\r\n\r\n";
  return text;
}

std::string ConnectRequestText(const TAddressParts& address) {
  const std::string target = address.HostAndExplicitPort();
  return "CONNECT " + target + " HTTP/1.1\r\nHost: " + target + "\r\nUser-Agent: " + kAgent + "\r\n\r\n";
}

}  // namespace sorvik
