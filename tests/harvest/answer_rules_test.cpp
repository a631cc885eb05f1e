// The rules of what an answer means, the same on both platforms: the verdict on a head, which statuses are a page, a
// server's text shown.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "harvest/http/answer_verdict.h"
#include "harvest/http/server_text.h"

namespace sorvik {
namespace {

// --- The verdict on a final answer's head --------------------------------------------------------

using VKind = TAnswerVerdict::TKind;

struct VerdictRow {
  const char* name;
  int status;
  // The Location's target as the transport resolved it; null: no Location.
  const char* target;
  const char* contentEncoding;  // null: none
  const char* transferEncoding;
  const char* address;
  int redirects;
  VKind kind;
  TTransferFailure failure = TTransferFailure::Other;
  const char* phrase = "";  // of a refusal
  friend void PrintTo(const VerdictRow& r, std::ostream* os) { *os << r.name; }
};

const VerdictRow kVerdictRows[] = {
    {"Page", 200, nullptr, nullptr, nullptr, "http://h/a", 0, VKind::Page},
    {"ErrorPage", 404, nullptr, "gzip", nullptr, "http://h/a", 0, VKind::Page},
    {"Found", 302, "http://h/b?c=1", nullptr, nullptr, "http://h/a/x", 0, VKind::Follow},
    {"MovedPermanently", 301, "http://h/a/y", nullptr, nullptr, "http://h/a/x", 0, VKind::Follow},
    {"SeeOther", 303, "http://g/", nullptr, nullptr, "http://h/", 0, VKind::Follow},
    {"TemporaryRedirect", 307, "http://h/z", nullptr, nullptr, "http://h/a/x", 0, VKind::Follow},
    {"PermanentRedirect", 308, "https://h/", nullptr, nullptr, "http://h/", 0, VKind::Follow},
    {"UpToHttps", 302, "HTTPS://h/", nullptr, nullptr, "http://h/", 0, VKind::Follow},
    // Not followed, so no page either: IsPageStatus fails them with their status.
    {"RedirectWithoutLocation", 302, nullptr, nullptr, nullptr, "http://h/", 0, VKind::Page},
    {"MultipleChoices", 300, "http://h/b", nullptr, nullptr, "http://h/", 0, VKind::Page},
    // A server may not name the proxy we go through.
    {"UseProxy", 305, "http://proxy/", nullptr, nullptr, "http://h/", 0, VKind::Page},
    {"DownToHttp", 302, "http://h/", nullptr, nullptr, "https://h/", 0, VKind::Refuse,
     TTransferFailure::InsecureRedirect, "Insecure redirect"},
    {"ToAFile", 302, "file:///etc/passwd", nullptr, nullptr, "http://h/", 0, VKind::Refuse,
     TTransferFailure::UnsupportedScheme, "Unsupported scheme \"file\""},
    {"ToNothingResolved", 302, "", nullptr, nullptr, "http://h/", 0, VKind::Refuse, TTransferFailure::InvalidAddress,
     "Invalid address"},
    {"LastRedirectAllowed", 302, "http://h/b", nullptr, nullptr, "http://h/", kMaxRedirects - 1, VKind::Follow},
    {"OneRedirectTooMany", 302, "http://h/b", nullptr, nullptr, "http://h/", kMaxRedirects, VKind::Refuse,
     TTransferFailure::TooManyRedirects, "Too many redirects"},
    {"Compressed", 200, nullptr, " GZip ", nullptr, "http://h/", 0, VKind::Refuse, TTransferFailure::CompressedBody,
     "Unsupported content encoding \"gzip\""},
    {"IdentityIsNoCompression", 200, nullptr, "identity", "identity", "http://h/", 0, VKind::Page},
    {"EmptyCodingIsNoCompression", 200, nullptr, "", "", "http://h/", 0, VKind::Page},
    {"CompressedInTransfer", 200, nullptr, nullptr, "br, chunked", "http://h/", 0, VKind::Refuse,
     TTransferFailure::CompressedBody, "Unsupported content encoding \"br\""},
    {"ChunkedIsNoCompression", 200, nullptr, nullptr, "chunked", "http://h/", 0, VKind::Page},
    // The coding's name is the server's text: shown without its control bytes.
    {"CodingWithControlBytes", 200, nullptr, "x\r\x1b[31m", nullptr, "http://h/", 0, VKind::Refuse,
     TTransferFailure::CompressedBody, "Unsupported content encoding \"x  [31m\""},
};

class VerdictTable : public testing::TestWithParam<VerdictRow> {};

TEST_P(VerdictTable, PageFollowOrRefuse) {
  const VerdictRow& row = GetParam();
  TAnswerHead head;
  head.Status = row.status;
  if (row.target) head.Target = row.target;
  if (row.contentEncoding) head.ContentEncoding = row.contentEncoding;
  if (row.transferEncoding) head.TransferEncoding = row.transferEncoding;
  const TAnswerVerdict verdict = WeighAnswer(head, row.address, row.redirects);
  EXPECT_EQ(verdict.Kind, row.kind);
  EXPECT_EQ(verdict.Target, row.kind == VKind::Follow ? row.target : "");
  if (row.kind == VKind::Refuse) {
    EXPECT_EQ(verdict.Refusal.Failure, row.failure);
    EXPECT_EQ(verdict.Refusal.Phrase, row.phrase);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, VerdictTable, testing::ValuesIn(kVerdictRows),
                         [](const testing::TestParamInfo<VerdictRow>& info) { return std::string(info.param.name); });

// --- Which final answers are a page ------------------------------------------------------------

TEST(AnswerStatus, OnlyAWholeSuccessIsAPage) {
  for (int status : {200, 201, 203, 204, 299}) EXPECT_TRUE(IsPageStatus(status)) << status;
  for (int status : {0, 100, 199, 206, 300, 301, 304, 399, 400, 404, 407, 500})
    EXPECT_FALSE(IsPageStatus(status)) << status;
  EXPECT_EQ(StatusFailure(407), TTransferFailure::ProxyPassword);
  for (int status : {206, 300, 401, 404, 503}) EXPECT_EQ(StatusFailure(status), TTransferFailure::ServerStatus);
}

// --- A server's text, shown ---------------------------------------------------------------------

struct ShownRow {
  const char* name;
  std::string sent;
  std::string shown;
  friend void PrintTo(const ShownRow& r, std::ostream* os) { *os << r.name; }
};

// "ア" is 0x83 0x41 in code page 932.
const std::string kA = "\x83\x41";

std::string Times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

const ShownRow kShownRows[] = {
    {"Plain", "Not Found", "Not Found"},
    {"Empty", "", ""},
    {"CodePage932AsSent", kA + "x" + kA, kA + "x" + kA},
    // A bare CR would start a forged log line in an editor that ends lines there.
    {"ControlBytesBlanked", std::string("a\rb\nc\0d\x1b[2Je\x7f", 13), "a b c d [2Je "},
    {"TabBlanked", "a\tb", "a b"},
    {"AtTheBound", std::string(200, 'x'), std::string(200, 'x')},
    {"PastTheBound", std::string(60 * 1024, 'x'), std::string(200, 'x') + "..."},
    // A cut never splits a double-byte character: 99 of them and one byte more fit, not 100 and
    // a half.
    {"CutBeforeADoubleByteCharacter", "x" + Times(kA, 150), "x" + Times(kA, 99) + "..."},
    {"LeadByteBeforeAControlByte", "\x83\r", "\x83 "},
};

class ShownTable : public testing::TestWithParam<ShownRow> {};

TEST_P(ShownTable, ControlBytesBlankedAndCut) { EXPECT_EQ(ShownServerText(GetParam().sent), GetParam().shown); }

INSTANTIATE_TEST_SUITE_P(Rows, ShownTable, testing::ValuesIn(kShownRows),
                         [](const testing::TestParamInfo<ShownRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sorvik
