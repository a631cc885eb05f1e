// Reads and parses the head of one HTTP request for the fixture server.
#include "http_request.h"

#include <cerrno>

#include "connection.h"

namespace sorvik::fixture {
namespace {

constexpr std::size_t kMaxHead = 64 * 1024;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    char a = s[i];
    if (a >= 'A' && a <= 'Z') a = static_cast<char>(a - 'A' + 'a');
    if (a != prefix[i]) return false;
  }
  return true;
}

void ParseQuery(std::string_view query, std::map<std::string, std::string>& out) {
  while (!query.empty()) {
    std::size_t amp = query.find('&');
    std::string_view pair = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (pair.empty()) continue;
    std::size_t eq = pair.find('=');
    std::string name = PercentDecode(pair.substr(0, eq));
    std::string value = eq == std::string_view::npos ? std::string() : PercentDecode(pair.substr(eq + 1));
    out[name] = value;
  }
}

}  // namespace

bool ReadRequestHead(TConnection& conn, std::string& head) {
  head.clear();
  char buf[4096];
  // A byte at a time would be simpler but slow; reading past the head only swallows a request
  // body, which no route of ours looks at.
  while (head.size() < kMaxHead) {
    const ssize_t n = conn.Recv(buf, sizeof buf);
    if (n <= 0) return false;
    std::size_t from = head.size() >= 3 ? head.size() - 3 : 0;
    head.append(buf, static_cast<std::size_t>(n));
    std::size_t end = head.find("\r\n\r\n", from);
    std::size_t endLf = head.find("\n\n", from);
    if (end != std::string::npos) {
      head.resize(end + 4);
      return true;
    }
    if (endLf != std::string::npos) {
      head.resize(endLf + 2);
      return true;
    }
  }
  return false;
}

bool ParseRequest(const std::string& head, TRequest& req) {
  req = TRequest{};
  req.Head = head;
  std::size_t eol = head.find('\n');
  std::string_view line(head.data(), eol == std::string::npos ? head.size() : eol);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);

  std::size_t sp1 = line.find(' ');
  if (sp1 == std::string_view::npos) return false;
  std::size_t sp2 = line.find(' ', sp1 + 1);
  if (sp2 == std::string_view::npos) return false;
  req.Method = std::string(line.substr(0, sp1));
  req.Target = std::string(line.substr(sp1 + 1, sp2 - sp1 - 1));
  req.Version = std::string(line.substr(sp2 + 1));
  if (req.Method.empty() || req.Target.empty()) return false;
  if (req.Version != "HTTP/1.0" && req.Version != "HTTP/1.1") return false;

  if (req.Method == "CONNECT") {
    // Authority form, "host:port": nothing of a path.
    req.Tunnel = true;
    req.Path = "/";
    return req.Target.find(':') != std::string::npos;
  }
  std::string_view rest = req.Target;
  if (StartsWithNoCase(rest, "http://")) {
    // Absolute form: the client takes us for its proxy; what follows the authority is the path.
    req.Absolute = true;
    rest.remove_prefix(7);
    std::size_t slash = rest.find_first_of("/?");
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash);
  } else if (rest.front() != '/') {
    return false;
  }
  std::size_t q = rest.find('?');
  std::string_view path = rest.substr(0, q);
  req.Path = path.empty() ? std::string("/") : PercentDecode(path);
  if (req.Path.front() != '/') req.Path.insert(req.Path.begin(), '/');
  if (q != std::string_view::npos) ParseQuery(rest.substr(q + 1), req.Query);
  return true;
}

bool HeaderHas(const std::string& head, std::string_view name, std::string_view token) {
  std::string_view rest = head;
  while (!rest.empty()) {
    const std::size_t eol = rest.find('\n');
    std::string_view line = rest.substr(0, eol);
    rest = eol == std::string_view::npos ? std::string_view() : rest.substr(eol + 1);
    if (line.size() <= name.size() || line[name.size()] != ':' || !StartsWithNoCase(line, name)) continue;
    std::string value(line.substr(name.size() + 1));
    for (char& c : value) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (value.find(token) != std::string::npos) return true;
  }
  return false;
}

std::string PercentDecode(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size()) {
      int hi = HexDigit(s[i + 1]);
      int lo = HexDigit(s[i + 2]);
      if (hi >= 0 && lo >= 0) {
        out.push_back(static_cast<char>(hi * 16 + lo));
        i += 2;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

}  // namespace sorvik::fixture
