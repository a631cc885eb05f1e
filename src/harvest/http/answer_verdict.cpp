// The redirect rule, the refusal of compressed bodies and the statuses that are no page, once for every answer.
#include "harvest/http/answer_verdict.h"

#include <algorithm>

#include "harvest/http/server_text.h"
#include "harvest/http/web_address.h"

namespace sorvik {
namespace {

bool IsRedirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::string Lowered(std::string s) {
  for (char& c : s) c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  return s;
}

// The first coding of `value` that is neither "identity" nor, for a transfer coding, "chunked".
std::optional<std::string> Compression(const std::optional<std::string>& value, bool transfer) {
  if (!value) return std::nullopt;
  std::string list = Lowered(*value);
  std::size_t at = 0;
  while (at <= list.size()) {
    const std::size_t comma = std::min(list.find(',', at), list.size());
    std::string item = list.substr(at, comma - at);
    const std::size_t first = item.find_first_not_of(" \t");
    const std::size_t last = item.find_last_not_of(" \t");
    item = first == std::string::npos ? "" : item.substr(first, last - first + 1);
    if (!item.empty() && item != "identity" && !(transfer && item == "chunked")) return item;
    at = comma + 1;
  }
  return std::nullopt;
}

// Whether the last coding of a Transfer-Encoding list is "chunked", which alone ends a body by itself.
bool EndsInChunked(const std::string& value) {
  const std::string list = Lowered(value);
  const std::size_t comma = list.rfind(',');
  std::string last = list.substr(comma == std::string::npos ? 0 : comma + 1);
  const std::size_t first = last.find_first_not_of(" \t");
  const std::size_t end = last.find_last_not_of(" \t");
  return first != std::string::npos && last.substr(first, end - first + 1) == "chunked";
}

TAnswerVerdict Refuse(TTransferFailure failure, std::string phrase) {
  return {TAnswerVerdict::TKind::Refuse, {}, {failure, std::move(phrase)}};
}

}  // namespace

std::string HeadTooLargePhrase() { return "Answer head larger than " + std::to_string(kMaxHeadBytes) + " bytes"; }

TAnswerVerdict WeighAnswer(const TAnswerHead& head, const std::string& address, int redirects) {
  if (head.TransferEncoding && (head.Http10 || (head.HasContentLength && !EndsInChunked(*head.TransferEncoding))))
    return Refuse(TTransferFailure::MalformedAnswer, kUnclearFramingPhrase);
  if (IsRedirect(head.Status) && head.Target) {
    const std::string& target = *head.Target;
    const std::string toScheme = AddressScheme(target);
    if (target.empty()) return Refuse(TTransferFailure::InvalidAddress, kInvalidAddressPhrase);
    if (!IsWebScheme(toScheme))
      return Refuse(TTransferFailure::UnsupportedScheme, UnsupportedSchemePhrase(ShownServerText(toScheme)));
    if (IsInsecureRedirect(AddressScheme(address), toScheme))
      return Refuse(TTransferFailure::InsecureRedirect, kInsecureRedirectPhrase);
    if (redirects >= kMaxRedirects) return Refuse(TTransferFailure::TooManyRedirects, "Too many redirects");
    return {TAnswerVerdict::TKind::Follow, target, {}};
  }
  // Pages are stored as they come; a redirect's body is never read, and an error's is thrown
  // away with its status.
  if (head.Status < 300) {
    std::optional<std::string> coding = Compression(head.ContentEncoding, false);
    if (!coding) coding = Compression(head.TransferEncoding, true);
    if (coding) return Refuse(TTransferFailure::CompressedBody, UnsupportedEncodingPhrase(*coding));
  }
  return {};
}

bool IsPageStatus(int status) { return status >= 200 && status < 300 && status != 206; }

TTransferFailure StatusFailure(int status) {
  return status == 407 ? TTransferFailure::ProxyPassword : TTransferFailure::ServerStatus;
}

}  // namespace sorvik
