// What a GET does with the head of a final answer: take its body as the page, follow its redirect, or refuse it.
#pragma once

#include <string>

#include "harvest/http/answer_reader.h"
#include "harvest/http/http_client.h"

namespace sorvik {

// A redirect's body is read and thrown away so that its connection can carry the next request,
// when it ends before the close and within this many bytes; else the connection is given up.
inline constexpr std::size_t kMaxRedirectBody = 64 * 1024;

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

// Weighs `head`, the answer to a GET of `address` (percent-encoded) after `redirects` redirects.
// A 301, 302, 303, 307 or 308 with a Location is followed, unless its target is no http: or
// https: address, goes from https: down to http:, or is one redirect too many. A body below 300
// in a content or transfer coding we would have to expand is refused before any of it is read.
TAnswerVerdict WeighAnswer(const TAnswerHead& head, const std::string& address, int redirects);

// Whether a GET is sent once more on a new connection: only when it went out on a kept one that
// the server had closed before any byte of the answer came (servers close idle connections at
// will), and only once. A GET asks for nothing to change, so sending it again is safe; any other
// failure is the answer.
bool SendOnceMore(bool keptConnection, const TAnswerReader& reader, bool sentAgainAlready);

}  // namespace sorvik
