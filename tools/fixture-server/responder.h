// The fixture server's answers: files of its folder, and the faults a test asks for in the query.
#pragma once

#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "http_request.h"

namespace sorvik::fixture {

class TConnection;

// Routes and query parameters (any path; numbers are decimal; values are percent-decoded, so a
// reason phrase may carry any bytes, code page 932 included):
//
//   GET /some/file.html              the file below the root folder; 404 Not Found when missing or
//                                    no regular file, 403 Forbidden for a ".." segment or a path that
//                                    leaves the root through a symbolic link
//   ?status=N[&reason=TEXT]          status N with reason TEXT (default: the usual phrase) and a small
//                                    HTML body naming both
//   ?empty=1                         200 OK with an empty body
//   ?size=N                          a generated body of N bytes (lines of letters), no file needed
//   ?endless=1                       a generated body that never ends: no Content-Length, the
//                                    connection kept open while the client reads; with &chunked=1 in
//                                    chunks, with chunk-every a trickle that never ends
//   ?gzip-bomb=N                     a text/html body with "Content-Encoding: gzip" (whatever the
//                                    request accepts) that expands to N zero bytes
//   ?echo-headers=1                  the request line and headers as received, as a text/plain body
//   ?redirect=LOCATION               302 Found with that Location header
//   ?header=NAME:%20VALUE            one more header line beside any of the answers here (a cookie to
//                                    set, a cache lifetime)
//   ?silence-before-headers=MS       wait MS ms after reading the request before sending anything
//   ?silence-after-headers=MS        send the status line and headers, wait MS ms, then the body
//   ?chunk-every=MS&chunk-size=N     trickle the body: wait MS ms before each piece of N bytes
//                                    (at most 1 MB a piece); add &chunked=1 for chunked transfer
//                                    coding instead of Content-Length (HTTP/1.1 requests only)
//   ?cut-after=N                     Content-Length promises the whole body, but the connection is
//                                    closed after N body bytes
//   ?endless-head=block|line|status  a head that never ends, sent until the client lets go: header
//                                    lines without end, one header line without end, or a status
//                                    line without end; no other parameter applies
//   ?hold=NAME[&hold-after=N]        send the headers and the first N body bytes (default: half the
//                                    body, at least one), create __held/NAME below the root, and send
//                                    the rest only once __release/NAME is there (at most ten minutes
//                                    later); a released hold holds nothing. NAME: letters, digits,
//                                    "-" and "_". A test waits for the first file and writes the second.
//   ?twice=1                         the whole answer written twice in one go, as a server gone
//                                    wrong does on a kept connection
//   ?tail=TEXT                       TEXT written right after the counted body (a miscounted
//                                    Content-Length, a warning printed after the page)
//   ?junk=1                          (with --keep-alive) after the whole answer, junk on the kept
//                                    connection until the client goes
//   ?close-delimited=1               no Content-Length: the body ends where the connection does
//                                    (with cut-after: a close, over TLS without its close_notify)
//   ?reset-after=N                   after N body bytes, the connection reset (RST)
//   ?version=1.0                     the status line says HTTP/1.0 (chunked=1 still applies)
//   ?chunk-pad=N                     (with chunked=1) chunk sizes written with N hex digits, zeros
//                                    in front
//   ?raw-reason=1                    a bare CR in the reason stays (an LF never does)
//   ?reason-size=N                   a reason phrase of N letters
//   ?drop-next=1                     (with --keep-alive) the answer keeps the connection open, and
//                                    the next request on it is read and never answered: the
//                                    connection closes without a byte, as when a server ends an idle
//                                    connection just as the client reuses it
//   GET /__proxy-log                 the absolute addresses of every proxy request so far, one a line
//   CONNECT localhost:PORT           (as a proxy) a tunnel to that port of 127.0.0.1, for a client's
//                                    https request; recorded as "CONNECT localhost:PORT"; no other
//                                    host is reached
//
// Body choice, first match: empty, size, endless, gzip-bomb, echo-headers, redirect, status, the file. The delivery
// parameters (silences, trickle, cut, hold) combine with any of them. A request in absolute form
// ("GET http://host:port/path?query HTTP/1.1", as a client sends it to its proxy) is recorded and
// then answered by its path and query like any other. Every answer closes the connection, except
// with --keep-alive: then a whole HTTP/1.1 answer given at once (no delivery parameter, no
// close-delimited body) to an HTTP/1.1 request that does not ask to close keeps it open for the
// client's next request.

struct TServerContext {
  std::filesystem::path Root;       // canonical
  std::filesystem::path LogFile;    // empty: proxy requests are only kept in memory
  std::filesystem::path AnswerLog;  // empty: none kept
  bool KeepAlive = false;
  int TunnelStatus = 0;  // --tunnel-status: every CONNECT answered so; 0: tunnels are opened
  std::mutex Mutex;
  std::vector<std::string> ProxyLog;
};

// What becomes of the connection after an answer.
enum class TAfterAnswer {
  Close,
  KeepOpen,
  CloseAtNextRequest,  // ?drop-next: read the next request, then close without answering it
};

// Answers one parsed request on the connection.
TAfterAnswer Respond(TConnection& conn, const TRequest& req, TServerContext& ctx);

// Answers a head that is no request we understand.
void RespondBadRequest(TConnection& conn);

// One line of the answer log (--answer-log): the path of a request whose answer has been sent
// whole, the connection closed or left open for the next request. A test waits for it there.
void RecordAnswer(TServerContext& ctx, const TRequest& req);

// One line of the proxy log, kept in memory and appended to the log file.
void RecordProxyRequest(TServerContext& ctx, const std::string& line);

}  // namespace sorvik::fixture
