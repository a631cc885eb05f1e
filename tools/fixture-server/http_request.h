// One HTTP request as the fixture server reads it: the head from the socket, parsed into its parts.
#pragma once

#include <map>
#include <string>
#include <string_view>

namespace sorvik::fixture {

class TConnection;

struct TRequest {
  std::string Method;
  std::string Target;   // as sent: origin form "/a?b" or, from a client that uses us as proxy, "http://h:p/a?b"
                        // or, for CONNECT, "host:port"
  std::string Version;  // "HTTP/1.0" or "HTTP/1.1"
  bool Absolute = false;
  bool Tunnel = false;                       // CONNECT: the client asks its proxy for a tunnel to Target
  std::string Path;                          // percent-decoded, always starting with "/"
  std::map<std::string, std::string> Query;  // names and values percent-decoded ("+" stays "+")
  std::string Head;                          // the request line and header lines exactly as received
};

// Reads up to and including the blank line that ends the head. False on a closed connection, a
// read time-out or a head larger than 64 KB; the request body, if any, is never read.
// A client that keeps its connection open sends its next request only after our answer, so
// nothing of it is swallowed.
bool ReadRequestHead(TConnection& conn, std::string& head);

// Whether the head has a header NAME (case-insensitive) whose value holds `token`.
bool HeaderHas(const std::string& head, std::string_view name, std::string_view token);

// False when the head is no HTTP/1.x request line we can answer.
bool ParseRequest(const std::string& head, TRequest& req);

// "%HH" to the byte HH; anything else, a stray "%" included, unchanged.
std::string PercentDecode(std::string_view s);

}  // namespace sorvik::fixture
