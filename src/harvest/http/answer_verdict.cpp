// The redirect rule and the refusal of compressed bodies, once for every answer.
#include "harvest/http/answer_verdict.h"

#include <algorithm>
#include <optional>

#include "harvest/http/address_parts.h"
#include "harvest/http/address_resolution.h"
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

TAnswerVerdict Refuse(TTransferFailure failure, std::string phrase) {
  return {TAnswerVerdict::TKind::Refuse, {}, {failure, std::move(phrase)}};
}

}  // namespace

TAnswerVerdict WeighAnswer(const TAnswerHead& head, const std::string& address, int redirects) {
  const std::optional<std::string> location = head.Field("Location");
  if (IsRedirect(head.Status) && location && !location->empty()) {
    const std::string target = ResolveAddress(address, PercentEncodedAddress(*location));
    const std::string toScheme = AddressScheme(target);
    if (!IsWebScheme(toScheme)) return Refuse(TTransferFailure::UnsupportedScheme, UnsupportedSchemePhrase(toScheme));
    if (!SplitAddress(target)) return Refuse(TTransferFailure::InvalidAddress, kInvalidAddressPhrase);
    if (IsInsecureRedirect(AddressScheme(address), toScheme))
      return Refuse(TTransferFailure::InsecureRedirect, kInsecureRedirectPhrase);
    if (redirects >= kMaxRedirects) return Refuse(TTransferFailure::TooManyRedirects, "Too many redirects");
    return {TAnswerVerdict::TKind::Follow, target, {}};
  }
  // Pages are stored as they come; a redirect's body is never read, and an error's is thrown
  // away with its status.
  if (head.Status < 300) {
    std::optional<std::string> coding = Compression(head.Field("Content-Encoding"), false);
    if (!coding) coding = Compression(head.Field("Transfer-Encoding"), true);
    if (coding) return Refuse(TTransferFailure::CompressedBody, UnsupportedEncodingPhrase(*coding));
  }
  return {};
}

bool SendOnceMore(bool keptConnection, const TAnswerReader& reader, bool sentAgainAlready) {
  return keptConnection && !sentAgainAlready && !reader.Began() && reader.State() == TAnswerReader::TState::Failed &&
         reader.Failure().Failure == TTransferFailure::ConnectionLost;
}

}  // namespace sorvik
