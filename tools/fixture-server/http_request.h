// One HTTP request as the fixture server reads it: the head from the socket, parsed into its parts.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace sorvik::fixture {

struct TRequest {
  std::string Method;
  std::string Target;   // as sent: origin form "/a?b" or, from a client that uses us as proxy, "http://h:p/a?b"
  std::string Version;  // "HTTP/1.0" or "HTTP/1.1"
  bool Absolute = false;
  std::string Path;                          // percent-decoded, always starting with "/"
  std::map<std::string, std::string> Query;  // names and values percent-decoded ("+" stays "+")
  std::string Head;                          // the request line and header lines exactly as received
};

// Reads up to and including the blank line that ends the head. False on a closed connection, a
// read time-out or a head larger than 64 KB; the request body, if any, is never read.
bool ReadRequestHead(int fd, std::string& head);

// False when the head is no HTTP/1.x request line we can answer.
bool ParseRequest(const std::string& head, TRequest& req);

// "%HH" to the byte HH; anything else, a stray "%" included, unchanged.
std::string PercentDecode(std::string_view s);

}  // namespace sorvik::fixture
