// Fuzzes what of ours still reads a server's bytes: the verdict on a head and the showing of a server's text. No
// bytes crash them; what is shown never holds a control byte nor passes its bound, and text that needs neither is
// shown as it came; a redirect followed leads where the head said, and only to the web.
//
// Input: the first byte sets the status (300 + its value, or 200 when even), the number of
// redirects so far and which fields are there; the rest, split at the first two NULs, is the
// Location's target, the Content-Encoding and the Transfer-Encoding.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "harvest/http/answer_verdict.h"
#include "harvest/http/server_text.h"
#include "harvest/http/web_address.h"

namespace {

using namespace sorvik;

void CheckShown(const std::string& text) {
  const std::string shown = ShownServerText(text);
  for (unsigned char c : shown) SORVIK_CHECK(c >= 0x20 && c != 0x7F);
  SORVIK_CHECK(shown.size() <= kMaxShownServerText + 3);
  bool plain = text.size() <= kMaxShownServerText;
  for (unsigned char c : text) plain = plain && c >= 0x20 && c != 0x7F;
  if (plain) SORVIK_CHECK(shown == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::uint8_t control = data[0];
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  CheckShown(rest);

  std::string parts[3];
  for (int i = 0, at = 0; i < 3; ++i) {
    const std::size_t nul = i < 2 ? rest.find('\0', at) : std::string::npos;
    parts[i] = rest.substr(at, nul == std::string::npos ? std::string::npos : nul - at);
    if (nul == std::string::npos) break;
    at = static_cast<int>(nul) + 1;
  }
  TAnswerHead head;
  head.Status = control % 2 == 0 ? 200 : 300 + control % 16;
  head.Http10 = control & 0x10;
  head.HasContentLength = control & 0x20;
  if (control & 0x40) head.Target = parts[0];
  if (control & 0x80) head.ContentEncoding = parts[1];
  if (!parts[2].empty()) head.TransferEncoding = parts[2];
  const int redirects = control % kMaxRedirects + (control & 0x08 ? kMaxRedirects : 0);
  const TAnswerVerdict verdict = WeighAnswer(head, "https://h/", redirects);
  switch (verdict.Kind) {
    case TAnswerVerdict::TKind::Follow:
      SORVIK_CHECK(head.Target && verdict.Target == *head.Target);
      SORVIK_CHECK(AddressScheme(verdict.Target) == "https");
      SORVIK_CHECK(redirects < kMaxRedirects);
      break;
    case TAnswerVerdict::TKind::Refuse:
      SORVIK_CHECK(verdict.Refusal.Failure != TTransferFailure::ServerStatus);
      for (unsigned char c : verdict.Refusal.Phrase) SORVIK_CHECK(c >= 0x20 && c != 0x7F);
      break;
    case TAnswerVerdict::TKind::Page:
      break;
  }
  SORVIK_CHECK(IsPageStatus(head.Status) == (head.Status == 200));
  return 0;
}
