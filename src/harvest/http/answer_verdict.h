// What an answer means, for both platforms' clients: a page, a redirect to follow, or a refusal; and which final
// answers are no page.
#pragma once

#include <optional>
#include <string>

#include "harvest/http/http_client.h"

namespace sorvik {

// What a transport read of a final answer's head (interim 1xx answers are none).
struct TAnswerHead {
  bool Http10 = false;  // the status line says HTTP/1.0
  int Status = 0;
  // The Location field's target resolved against the address asked for, percent-encoded;
  // none when the answer has no Location, "" when it has one that names no address.
  std::optional<std::string> Target;
  // The fields' values as sent, repeated fields joined with ", "; none when absent.
  std::optional<std::string> ContentEncoding;
  std::optional<std::string> TransferEncoding;
  bool HasContentLength = false;
};

struct TAnswerVerdict {
  enum class TKind {
    Page,    // the body is the answer (whatever its status: an error page is read and thrown away)
    Follow,  // a redirect to Target, an address checked like the first
    Refuse,  // the GET fails as Refusal says
  };
  TKind Kind = TKind::Page;
  std::string Target;
  TNoAnswer Refusal;
};

// How large an answer's head may grow: its status line and header lines, the interim (1xx)
// answers and a proxy's answer to CONNECT before it each count against it. Real heads are a few
// hundred bytes to a few kilobytes; 64 KiB leaves room for any site's cookies and still ends a
// head that never ends within a millisecond.
inline constexpr std::size_t kMaxHeadBytes = 64 * 1024;
std::string HeadTooLargePhrase();
inline constexpr const char* kUnclearFramingPhrase = "Answer framing unclear";

// A redirect's body is read and thrown away so that its connection can carry the next request,
// when it ends within this many bytes; else the connection is given up.
inline constexpr std::size_t kMaxRedirectBody = 64 * 1024;

// Weighs `head`, the answer to a GET of `address` (percent-encoded) after `redirects` redirects.
// An answer whose end cannot be told for sure is refused first, whatever its status: a
// Transfer-Encoding in an HTTP/1.0 answer (which has none: its chunk lines would be taken for the
// page), or one that does not end in "chunked" beside a Content-Length (the one says the body
// runs to the close, the other gives a length: the two ways a server's answer and the next one
// are told apart wrongly). A 301, 302, 303, 307 or 308 with a Location is followed, unless its
// target is no http: or https: address, goes from https: down to http:, or is one redirect too
// many. A body below 300 in a content or transfer coding we would have to expand is refused
// before any of it is read.
TAnswerVerdict WeighAnswer(const TAnswerHead& head, const std::string& address, int redirects);

// Whether the body of a final answer with `status` is the page asked for. A redirect that was not
// followed (no Location, a 300, a 304) names no page, and a 206 holds part of one that nobody
// asked for: like a 4xx they fail with their status.
bool IsPageStatus(int status);

// The failure a final answer that is no page raises: the server's status; for a 407, which only a
// proxy sends, that the proxy asks for a password.
TTransferFailure StatusFailure(int status);

}  // namespace sorvik
