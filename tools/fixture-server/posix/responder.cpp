// Builds and sends the fixture server's answers, with the delivery faults of the query.
#include "responder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <optional>
#include <thread>
#include <utility>

#include "connection.h"

namespace sorvik::fixture {
namespace {

constexpr std::size_t kMaxPiece = 1024 * 1024;
constexpr std::size_t kDefaultPiece = 64 * 1024;

// Where the body's bytes come from; read front to back once.
class TBody {
 public:
  TBody() = default;
  TBody(const TBody&) = delete;
  TBody& operator=(const TBody&) = delete;
  ~TBody() {
    if (fd_ >= 0) close(fd_);
  }

  void SetText(std::string text) {
    text_ = std::move(text);
    size_ = text_.size();
    kind_ = Kind::Text;
  }
  void SetFile(int fd, std::uint64_t size) {
    fd_ = fd;
    size_ = size;
    kind_ = Kind::File;
  }
  void SetPattern(std::uint64_t size) {
    size_ = size;
    kind_ = Kind::Pattern;
  }
  // A pattern without end; the answer then promises no length.
  void SetEndless() {
    SetPattern(UINT64_MAX);
    endless_ = true;
  }
  std::uint64_t Size() const { return size_; }
  bool Endless() const { return endless_; }

  // The next up to `n` bytes; fewer only at the end (or when the file shrank under us).
  std::size_t Fill(char* buf, std::size_t n) {
    n = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - pos_));
    std::size_t got = 0;
    switch (kind_) {
      case Kind::Text:
        std::copy_n(text_.data() + pos_, n, buf);
        got = n;
        break;
      case Kind::Pattern:
        // 63 letters and a newline per line, so a dump of the body stays readable.
        for (std::size_t i = 0; i < n; ++i) {
          std::uint64_t at = pos_ + i;
          buf[i] = at % 64 == 63 ? '\n' : static_cast<char>('a' + at % 26);
        }
        got = n;
        break;
      case Kind::File:
        while (got < n) {
          ssize_t r = read(fd_, buf + got, n - got);
          if (r < 0 && errno == EINTR) continue;
          if (r <= 0) break;
          got += static_cast<std::size_t>(r);
        }
        break;
    }
    pos_ += got;
    return got;
  }

 private:
  enum class Kind { Text, File, Pattern };
  Kind kind_ = Kind::Text;
  std::string text_;
  int fd_ = -1;
  std::uint64_t size_ = 0;
  std::uint64_t pos_ = 0;
  bool endless_ = false;
};

struct TAnswer {
  int Status = 200;
  std::string Reason = "OK";
  std::string ContentType = "text/html";
  std::vector<std::pair<std::string, std::string>> Headers;
  TBody Body;
};

struct TDelivery {
  // Faults of the framing and of what follows a whole answer.
  bool Twice = false;
  std::string Tail;
  bool Junk = false;
  bool CloseDelimited = false;
  std::optional<std::uint64_t> ResetAfter;
  std::string Version = "HTTP/1.1";
  std::size_t ChunkPad = 0;
  long long SilenceBefore = 0;
  long long SilenceAfter = 0;
  long long ChunkEvery = 0;
  std::uint64_t ChunkSize = 0;
  bool Chunked = false;
  std::optional<std::uint64_t> CutAfter;
  std::string Hold;  // the hold's name; empty: none
  std::optional<std::uint64_t> HoldAfter;
};

// How long a hold lasts at most when no test releases it: longer than any test runs.
constexpr auto kLongestHold = std::chrono::minutes(10);

bool IsHoldName(const std::string& name) {
  return !name.empty() && name.size() <= 64 &&
         std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_'; });
}

// Marks the hold as reached (a file __held/NAME below the root) and returns once the file
// __release/NAME is there. A released hold holds nothing any more.
void Hold(const std::filesystem::path& root, const std::string& name) {
  const std::filesystem::path release = root / "__release" / name;
  std::error_code ec;
  if (std::filesystem::exists(release, ec)) return;
  std::filesystem::create_directories(root / "__held", ec);
  { std::ofstream(root / "__held" / name, std::ios::binary | std::ios::app); }
  for (auto end = std::chrono::steady_clock::now() + kLongestHold;
       !std::filesystem::exists(release, ec) && std::chrono::steady_clock::now() < end;)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void SleepMs(long long ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

const char* UsualReason(int status) {
  switch (status) {
    case 200:
      return "OK";
    case 301:
      return "Moved Permanently";
    case 302:
      return "Found";
    case 304:
      return "Not Modified";
    case 400:
      return "Bad Request";
    case 403:
      return "Forbidden";
    case 404:
      return "Not Found";
    case 405:
      return "Method Not Allowed";
    case 500:
      return "Internal Server Error";
    case 501:
      return "Not Implemented";
    case 503:
      return "Service Unavailable";
    default:
      return "Status";
  }
}

// False when the parameter is there but no non-negative decimal number.
bool QueryNumber(const TRequest& req, const char* name, std::optional<std::uint64_t>& out) {
  auto it = req.Query.find(name);
  if (it == req.Query.end()) return true;
  std::uint64_t v = 0;
  const std::string& s = it->second;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return false;
  out = v;
  return true;
}

bool ReadDelivery(const TRequest& req, TDelivery& d) {
  std::optional<std::uint64_t> before, after, every, size, cut, pad;
  if (!QueryNumber(req, "silence-before-headers", before) || !QueryNumber(req, "silence-after-headers", after) ||
      !QueryNumber(req, "chunk-every", every) || !QueryNumber(req, "chunk-size", size) ||
      !QueryNumber(req, "cut-after", cut) || !QueryNumber(req, "hold-after", d.HoldAfter) ||
      !QueryNumber(req, "reset-after", d.ResetAfter) || !QueryNumber(req, "chunk-pad", pad) || pad.value_or(0) > 16)
    return false;
  auto flag = [&](const char* name) { return req.Query.count(name) && req.Query.at(name) == "1"; };
  d.Twice = flag("twice");
  d.Junk = flag("junk");
  d.CloseDelimited = flag("close-delimited");
  if (auto tail = req.Query.find("tail"); tail != req.Query.end()) d.Tail = tail->second;
  if (auto version = req.Query.find("version"); version != req.Query.end()) {
    if (version->second != "1.0" && version->second != "1.1") return false;
    d.Version = "HTTP/" + version->second;
  }
  d.ChunkPad = static_cast<std::size_t>(pad.value_or(0));
  if (auto hold = req.Query.find("hold"); hold != req.Query.end()) {
    if (!IsHoldName(hold->second)) return false;
    d.Hold = hold->second;
  }
  d.SilenceBefore = static_cast<long long>(before.value_or(0));
  d.SilenceAfter = static_cast<long long>(after.value_or(0));
  d.ChunkEvery = static_cast<long long>(every.value_or(0));
  d.ChunkSize = size.value_or(0);
  d.CutAfter = cut;
  d.Chunked = req.Query.count("chunked") && req.Query.at("chunked") == "1" && req.Version == "HTTP/1.1";
  return true;
}

// `size` zero bytes compressed with gzip: some thousand times smaller than what they expand to.
std::string GzipOfZeros(std::uint64_t size) {
  z_stream z{};
  // 15 window bits plus 16: a gzip wrapper rather than zlib's own.
  if (deflateInit2(&z, Z_BEST_SPEED, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) return {};
  std::vector<unsigned char> zeros(1 << 20, 0);
  std::vector<unsigned char> out(1 << 16);
  std::string gz;
  std::uint64_t left = size;
  int flush = Z_NO_FLUSH;
  do {
    const auto n = static_cast<uInt>(std::min<std::uint64_t>(left, zeros.size()));
    z.next_in = zeros.data();
    z.avail_in = n;
    left -= n;
    flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
    do {
      z.next_out = out.data();
      z.avail_out = static_cast<uInt>(out.size());
      deflate(&z, flush);
      gz.append(reinterpret_cast<const char*>(out.data()), out.size() - z.avail_out);
    } while (z.avail_out == 0);
  } while (flush != Z_FINISH);
  deflateEnd(&z);
  return gz;
}

std::string SmallPage(int status, const std::string& reason) {
  return "<html><head><title>" + std::to_string(status) + " " + reason + "</title></head><body><h1>" +
         std::to_string(status) + " " + reason + "</h1></body></html>\n";
}

void SetError(TAnswer& a, int status) {
  a.Status = status;
  a.Reason = UsualReason(status);
  a.ContentType = "text/html";
  a.Body.SetText(SmallPage(status, a.Reason));
}

std::string ContentTypeOf(const std::filesystem::path& p) {
  std::string ext = p.extension().string();
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  if (ext == ".html" || ext == ".htm") return "text/html";
  if (ext == ".txt" || ext == ".csv") return "text/plain";
  return "application/octet-stream";
}

// Only files below the root: no ".." segment, and no symbolic link that leads out of it.
void AnswerFile(const TRequest& req, const TServerContext& ctx, TAnswer& a) {
  if (req.Path.find('\0') != std::string::npos) return SetError(a, 400);
  std::filesystem::path rel;
  std::size_t start = 1;
  while (start <= req.Path.size()) {
    std::size_t slash = req.Path.find('/', start);
    std::string seg = req.Path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
    if (seg == "..") return SetError(a, 403);
    if (!seg.empty() && seg != ".") rel /= seg;
    if (slash == std::string::npos) break;
    start = slash + 1;
  }
  std::error_code ec;
  std::filesystem::path full = std::filesystem::canonical(ctx.Root / rel, ec);
  if (ec) return SetError(a, 404);
  auto [rootEnd, fullAt] = std::mismatch(ctx.Root.begin(), ctx.Root.end(), full.begin(), full.end());
  if (rootEnd != ctx.Root.end()) return SetError(a, 403);
  int fd = open(full.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return SetError(a, 404);
  struct stat st {};
  if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    close(fd);
    return SetError(a, 404);
  }
  a.ContentType = ContentTypeOf(full);
  a.Body.SetFile(fd, static_cast<std::uint64_t>(st.st_size));
}

// A reason phrase must stay on the status line, whatever bytes the test sent; with `bareCr` a CR
// stays (no HTTP reader ends a line there, but an editor may).
std::string OneLine(std::string s, bool bareCr = false) {
  std::erase_if(s, [bareCr](char c) { return (c == '\r' && !bareCr) || c == '\n'; });
  return s;
}

void BuildAnswer(const TRequest& req, TServerContext& ctx, TAnswer& a) {
  if (req.Method != "GET" && req.Method != "HEAD") return SetError(a, 501);
  if (req.Path == "/__proxy-log") {
    std::string list;
    {
      std::lock_guard lock(ctx.Mutex);
      for (const std::string& url : ctx.ProxyLog) list += url + "\n";
    }
    a.ContentType = "text/plain";
    a.Body.SetText(std::move(list));
    return;
  }
  std::optional<std::uint64_t> status, size, bomb;
  if (!QueryNumber(req, "status", status) || !QueryNumber(req, "size", size) || !QueryNumber(req, "gzip-bomb", bomb) ||
      (status && (*status < 100 || *status > 999))) {
    SetError(a, 400);
    a.Reason = "Bad Parameter";
    return;
  }
  if (status) {
    a.Status = static_cast<int>(*status);
    auto r = req.Query.find("reason");
    const bool bareCr = req.Query.count("raw-reason") && req.Query.at("raw-reason") == "1";
    a.Reason = r != req.Query.end() ? OneLine(r->second, bareCr) : UsualReason(a.Status);
    std::optional<std::uint64_t> reasonSize;
    if (QueryNumber(req, "reason-size", reasonSize) && reasonSize)
      a.Reason = std::string(static_cast<std::size_t>(std::min<std::uint64_t>(*reasonSize, 1 << 20)), 'x');
  }
  auto has = [&](const char* name) { return req.Query.count(name) > 0; };
  if (has("empty") && req.Query.at("empty") == "1") {
    a.Body.SetText("");
  } else if (size) {
    a.ContentType = "text/plain";
    a.Body.SetPattern(*size);
  } else if (has("endless") && req.Query.at("endless") == "1") {
    a.ContentType = "text/plain";
    a.Body.SetEndless();
  } else if (bomb) {
    // Sent whatever the request accepts, as a hostile server does.
    a.Headers.emplace_back("Content-Encoding", "gzip");
    a.Body.SetText(GzipOfZeros(*bomb));
  } else if (has("echo-headers") && req.Query.at("echo-headers") == "1") {
    a.ContentType = "text/plain";
    a.Body.SetText(req.Head);
  } else if (has("redirect")) {
    if (!status) {
      a.Status = 302;
      a.Reason = UsualReason(302);
    }
    a.Headers.emplace_back("Location", OneLine(req.Query.at("redirect")));
    a.Body.SetText(SmallPage(a.Status, a.Reason));
  } else if (status) {
    a.Body.SetText(SmallPage(a.Status, a.Reason));
  } else {
    AnswerFile(req, ctx, a);
  }
  if (has("header")) {
    // "Name: value", or the whole line as a name when it has no colon.
    const std::string line = OneLine(req.Query.at("header"));
    const std::size_t colon = line.find(':');
    const std::size_t value = colon == std::string::npos ? line.size() : line.find_first_not_of(' ', colon + 1);
    a.Headers.emplace_back(line.substr(0, colon), value == std::string::npos ? "" : line.substr(value));
  }
}

}  // namespace

void RecordAnswer(TServerContext& ctx, const TRequest& req) {
  if (ctx.AnswerLog.empty()) return;
  std::lock_guard lock(ctx.Mutex);
  std::ofstream log(ctx.AnswerLog, std::ios::app | std::ios::binary);
  log << req.Path << '\n';
}

void RecordProxyRequest(TServerContext& ctx, const std::string& url) {
  std::lock_guard lock(ctx.Mutex);
  ctx.ProxyLog.push_back(url);
  if (!ctx.LogFile.empty()) {
    std::ofstream log(ctx.LogFile, std::ios::app | std::ios::binary);
    log << url << '\n';
  }
}

namespace {

// The answers a client may keep its connection open after: whole, at once, and asked for so.
bool KeepsOpen(const TRequest& req, const TServerContext& ctx, const TDelivery& d) {
  return ctx.KeepAlive && req.Version == "HTTP/1.1" && !HeaderHas(req.Head, "connection", "close") &&
         d.SilenceBefore == 0 && d.SilenceAfter == 0 && d.ChunkEvery == 0 && !d.CutAfter && d.Hold.empty() &&
         !d.CloseDelimited && !d.ResetAfter && d.Version == "HTTP/1.1";
}

// Sends junk on a connection whose answer is over until the client goes: nothing a client asked
// for, which it must neither read as its next answer nor keep in memory.
void SendJunkUntilTheClientGoes(TConnection& conn) {
  const std::string junk(16 * 1024, 'j');
  while (conn.Send(junk)) {
  }
}

// True when the connection stays open for the client's next request.
bool Deliver(TConnection& conn, const TRequest& req, TAnswer& a, const TDelivery& d, bool keepOpen,
             const std::filesystem::path& root = {}) {
  std::string head = d.Version + " " + std::to_string(a.Status) + " " + a.Reason + "\r\n";
  head += "Content-Type: " + a.ContentType + "\r\n";
  for (const auto& [name, value] : a.Headers) head += name + ": " + value + "\r\n";
  if (d.Chunked)
    head += "Transfer-Encoding: chunked\r\n";
  else if (!a.Body.Endless() && !d.CloseDelimited)
    head += "Content-Length: " + std::to_string(a.Body.Size()) + "\r\n";
  head += keepOpen ? "Connection: keep-alive\r\n\r\n" : "Connection: close\r\n\r\n";
  if (d.Twice || !d.Tail.empty() || d.Junk) {
    // The whole answer, then the fault, in one write: a client reading in one piece sees them
    // arrive together, and a client that looks at its idle connection before the next request
    // finds the fault there however the two processes are scheduled.
    std::string answer = head;
    std::vector<char> buf(kDefaultPiece);
    while (std::size_t n = a.Body.Fill(buf.data(), buf.size())) answer.append(buf.data(), n);
    const std::string junk = d.Junk ? std::string(16 * 1024, 'j') : std::string();
    if (!conn.Send(answer + (d.Twice ? answer : std::string()) + d.Tail + junk)) return false;
    if (d.Junk) {
      SendJunkUntilTheClientGoes(conn);
      return false;
    }
    if (keepOpen) return true;
    conn.FinishGracefully();
    return false;
  }
  if (!conn.Send(head)) return false;
  if (req.Method == "HEAD") {
    if (keepOpen) return true;
    conn.FinishGracefully();
    return false;
  }

  SleepMs(d.SilenceAfter);
  std::uint64_t limit = d.CutAfter ? std::min(*d.CutAfter, a.Body.Size()) : a.Body.Size();
  if (d.ResetAfter) limit = std::min(limit, *d.ResetAfter);
  const std::size_t piece =
      d.ChunkEvery > 0 ? static_cast<std::size_t>(std::clamp<std::uint64_t>(d.ChunkSize, 1, kMaxPiece)) : kDefaultPiece;
  std::vector<char> buf(piece);
  std::uint64_t sent = 0;
  // The hold comes after the first part of the body (half of it, at least a byte), so the client
  // is inside the transfer, with bytes received, when the test sees it held.
  bool holding = !d.Hold.empty();
  const std::uint64_t holdAt =
      holding ? std::min(limit, d.HoldAfter.value_or(std::max<std::uint64_t>(1, limit / 2))) : 0;
  while (sent < limit) {
    if (holding && sent == holdAt) {
      holding = false;
      Hold(root, d.Hold);
    }
    SleepMs(d.ChunkEvery);
    std::uint64_t want = std::min<std::uint64_t>(piece, limit - sent);
    if (holding) want = std::min(want, holdAt - sent);
    std::size_t n = a.Body.Fill(buf.data(), static_cast<std::size_t>(want));
    if (n == 0) return false;  // the file shrank: the client sees a short body, as from a real server
    if (d.Chunked) {
      char digits[20];
      auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n, 16);
      const std::string hex(digits, end);
      const std::string line = std::string(d.ChunkPad > hex.size() ? d.ChunkPad - hex.size() : 0, '0') + hex + "\r\n";
      if (!conn.Send(line)) return false;
    }
    if (!conn.Send(buf.data(), n)) return false;
    if (d.Chunked && !conn.Send("\r\n", 2)) return false;
    sent += n;
  }
  if (holding) Hold(root, d.Hold);  // held at the end of the body: before the answer ends
  if (d.ResetAfter) {
    // As when a server or a box on the way gives up on the connection.
    conn.Reset();
    return false;
  }
  if (d.CutAfter && *d.CutAfter < a.Body.Size()) {
    conn.Cut();
    return false;
  }
  if (d.Chunked && !conn.Send(std::string(d.ChunkPad > 1 ? d.ChunkPad - 1 : 0, '0') + "0\r\n\r\n")) return false;
  if (keepOpen) return true;
  conn.FinishGracefully();
  return false;
}

// A head without end, sent until the client lets go: a header block of endless lines ("block"),
// one endless header line ("line"), or an endless status line ("status").
bool SendEndlessHead(TConnection& conn, const std::string& kind) {
  const std::string start = kind == "status" ? "HTTP/1.1 200 "
                            : kind == "line" ? "HTTP/1.1 200 OK\r\nX-Pad: "
                                             : "HTTP/1.1 200 OK\r\n";
  const std::string piece = kind == "block" ? "X-Pad: " + std::string(57, 'a') + "\r\n" : std::string(4096, 'a');
  if (!conn.Send(start)) return false;
  while (conn.Send(piece)) {
  }
  return false;
}

}  // namespace

TAfterAnswer Respond(TConnection& conn, const TRequest& req, TServerContext& ctx) {
  if (auto head = req.Query.find("endless-head"); head != req.Query.end()) {
    SendEndlessHead(conn, head->second);
    return TAfterAnswer::Close;
  }
  if (req.Absolute) RecordProxyRequest(ctx, req.Target);
  TDelivery d;
  TAnswer a;
  if (!ReadDelivery(req, d)) {
    SetError(a, 400);
    a.Reason = "Bad Parameter";
    Deliver(conn, req, a, TDelivery{}, false);
    return TAfterAnswer::Close;
  }
  SleepMs(d.SilenceBefore);
  BuildAnswer(req, ctx, a);
  const bool open = Deliver(conn, req, a, d, KeepsOpen(req, ctx, d), ctx.Root);
  RecordAnswer(ctx, req);
  if (!open) return TAfterAnswer::Close;
  const auto drop = req.Query.find("drop-next");
  return drop != req.Query.end() && drop->second == "1" ? TAfterAnswer::CloseAtNextRequest : TAfterAnswer::KeepOpen;
}

void RespondBadRequest(TConnection& conn) {
  TRequest req;
  req.Method = "GET";
  req.Version = "HTTP/1.1";
  TAnswer a;
  SetError(a, 400);
  Deliver(conn, req, a, TDelivery{}, false);
}

}  // namespace sorvik::fixture
