// The request side of HTTP/1.1: addresses taken apart, Locations resolved, the request bytes, the verdict on a head.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "harvest/http/address_parts.h"
#include "harvest/http/address_resolution.h"
#include "harvest/http/answer_verdict.h"
#include "harvest/http/request_text.h"

namespace sorvik {
namespace {

// --- Addresses taken apart ---------------------------------------------------------------------

struct SplitRow {
  const char* name;
  const char* url;
  bool valid;
  const char* scheme = "";
  const char* host = "";
  int port = 0;
  const char* target = "";
  const char* hostAndPort = "";
  friend void PrintTo(const SplitRow& r, std::ostream* os) { *os << r.name; }
};

const SplitRow kSplitRows[] = {
    {"PortPathQuery", "http://127.0.0.1:8080/a/b.htm?x=1&y#frag", true, "http", "127.0.0.1", 8080, "/a/b.htm?x=1&y",
     "127.0.0.1:8080"},
    {"HostOnly", "https://WWW.Example.COM", true, "https", "www.example.com", 443, "/", "www.example.com"},
    {"QueryWithoutPath", "HTTP://h?q=1", true, "http", "h", 80, "/?q=1", "h"},
    {"DefaultPortWritten", "http://h:80/p", true, "http", "h", 80, "/p", "h"},
    {"HttpsOnPort80", "https://h:80/p", true, "https", "h", 80, "/p", "h:80"},
    {"UserInfoDropped", "http://user:secret@h/p", true, "http", "h", 80, "/p", "h"},
    {"Ipv6", "http://[::1]:81/x", true, "http", "::1", 81, "/x", "[::1]:81"},
    {"EmptyPortIsTheDefault", "http://h:/p", true, "http", "h", 80, "/p", "h"},
    {"NoHost", "http:///p", false},
    {"NoSlashes", "http:p", false},
    {"PortZero", "http://h:0/", false},
    {"PortTooLarge", "http://h:65536/", false},
    {"PortNotANumber", "http://h:8x/", false},
    {"PercentEncodedHost", "http://%83%41/", false},
    {"HostWithABlank", "http://a%20b/", false},
    {"UnclosedIpv6", "http://[::1/", false},
    {"NotTheWeb", "ftp://h/p", false},
};

class SplitTable : public testing::TestWithParam<SplitRow> {};

TEST_P(SplitTable, PartsOfTheAddress) {
  const SplitRow& row = GetParam();
  const std::optional<TAddressParts> parts = SplitAddress(row.url);
  ASSERT_EQ(parts.has_value(), row.valid);
  if (!parts) return;
  EXPECT_EQ(parts->Scheme, row.scheme);
  EXPECT_EQ(parts->Host, row.host);
  EXPECT_EQ(parts->Port, row.port);
  EXPECT_EQ(parts->Target, row.target);
  EXPECT_EQ(parts->HostAndPort(), row.hostAndPort);
}

INSTANTIATE_TEST_SUITE_P(Rows, SplitTable, testing::ValuesIn(kSplitRows),
                         [](const testing::TestParamInfo<SplitRow>& info) { return std::string(info.param.name); });

// --- Locations resolved --------------------------------------------------------------------------

struct ResolveRow {
  const char* reference;
  const char* resolved;
};

// RFC 3986's own examples (section 5.4), against its base address, and a few of ours.
TEST(ResolveAddress, TheStandardsExamples) {
  const char* base = "http://a/b/c/d;p?q";
  const ResolveRow rows[] = {
      {"g:h", "g:h"},
      {"g", "http://a/b/c/g"},
      {"./g", "http://a/b/c/g"},
      {"g/", "http://a/b/c/g/"},
      {"/g", "http://a/g"},
      {"//g", "http://g"},
      {"?y", "http://a/b/c/d;p?y"},
      {"g?y", "http://a/b/c/g?y"},
      {"#s", "http://a/b/c/d;p?q#s"},
      {"g#s", "http://a/b/c/g#s"},
      {"g?y#s", "http://a/b/c/g?y#s"},
      {";x", "http://a/b/c/;x"},
      {"g;x", "http://a/b/c/g;x"},
      {"", "http://a/b/c/d;p?q"},
      {".", "http://a/b/c/"},
      {"./", "http://a/b/c/"},
      {"..", "http://a/b/"},
      {"../", "http://a/b/"},
      {"../g", "http://a/b/g"},
      {"../..", "http://a/"},
      {"../../", "http://a/"},
      {"../../g", "http://a/g"},
      {"../../../g", "http://a/g"},
      {"../../../../g", "http://a/g"},
      {"/./g", "http://a/g"},
      {"/../g", "http://a/g"},
      {"g.", "http://a/b/c/g."},
      {".g", "http://a/b/c/.g"},
      {"g..", "http://a/b/c/g.."},
      {"..g", "http://a/b/c/..g"},
      {"./../g", "http://a/b/g"},
      {"./g/.", "http://a/b/c/g/"},
      {"g/./h", "http://a/b/c/g/h"},
      {"g/../h", "http://a/b/c/h"},
      {"g;x=1/./y", "http://a/b/c/g;x=1/y"},
      {"g;x=1/../y", "http://a/b/c/y"},
      {"g?y/./x", "http://a/b/c/g?y/./x"},
      {"g?y/../x", "http://a/b/c/g?y/../x"},
      {"g#s/./x", "http://a/b/c/g#s/./x"},
      {"g#s/../x", "http://a/b/c/g#s/../x"},
      {"http:g", "http:g"},
      // Ours: a scheme in capitals, another host, a base without a path.
      {"HTTPS://Other/x/../y", "https://Other/y"},
  };
  for (const ResolveRow& row : rows) EXPECT_EQ(ResolveAddress(base, row.reference), row.resolved) << row.reference;
  EXPECT_EQ(ResolveAddress("http://h", "p.htm"), "http://h/p.htm");
  EXPECT_EQ(ResolveAddress("http://h:81/list/j_1.htm?x#top", "/login.htm?size=30"), "http://h:81/login.htm?size=30");
}

// --- The request bytes ---------------------------------------------------------------------------

TEST(RequestText, AGetCarriesTheFetchersHeadersAndNothingElse) {
  const TAddressParts direct = *SplitAddress("http://127.0.0.1:8080/a/b.htm?x=%83%41#f");
  EXPECT_EQ(GetRequestText(direct, false),
            "GET /a/b.htm?x=%83%41 HTTP/1.1\r\n"
            "Host: 127.0.0.1:8080\r\n"
            "User-Agent: Mozilla/3.0 (compatible)\r\n"
            "Accept: image/gif, image/x-xbitmap, image/jpeg, image/pjpeg, */*\r\n"
            "Accept-Encoding: identity\r\n"
            "\r\n");
  // To a proxy the whole address, without a port that is the scheme's own.
  const TAddressParts proxied = *SplitAddress("http://nonexistent.invalid:80/page.html?x=1");
  EXPECT_THAT(
      GetRequestText(proxied, true),
      testing::StartsWith("GET http://nonexistent.invalid/page.html?x=1 HTTP/1.1\r\nHost: nonexistent.invalid\r\n"));
}

TEST(RequestText, ATunnelNamesHostAndPort) {
  EXPECT_EQ(ConnectRequestText(*SplitAddress("https://localhost/p")),
            "CONNECT localhost:443 HTTP/1.1\r\nHost: localhost:443\r\nUser-Agent: Mozilla/3.0 (compatible)\r\n\r\n");
  EXPECT_THAT(ConnectRequestText(*SplitAddress("https://[::1]:8443/p")),
              testing::StartsWith("CONNECT [::1]:8443 HTTP/1.1\r\n"));
}

// --- The verdict on a final answer's head --------------------------------------------------------

using VKind = TAnswerVerdict::TKind;

struct VerdictRow {
  const char* name;
  int status;
  std::vector<THeaderField> fields;
  const char* address;
  int redirects;
  VKind kind;
  const char* target = "";  // of a redirect followed
  TTransferFailure failure = TTransferFailure::Other;
  const char* phrase = "";  // of a refusal
  friend void PrintTo(const VerdictRow& r, std::ostream* os) { *os << r.name; }
};

const VerdictRow kVerdictRows[] = {
    {"Page", 200, {}, "http://h/a", 0, VKind::Page},
    {"ErrorPage", 404, {{"Content-Encoding", "gzip"}}, "http://h/a", 0, VKind::Page},
    {"Found", 302, {{"Location", "/b?c=1"}}, "http://h/a/x", 0, VKind::Follow, "http://h/b?c=1"},
    {"MovedPermanently", 301, {{"Location", "y"}}, "http://h/a/x", 0, VKind::Follow, "http://h/a/y"},
    {"SeeOther", 303, {{"Location", "http://g/"}}, "http://h/", 0, VKind::Follow, "http://g/"},
    {"TemporaryRedirect", 307, {{"Location", "../z"}}, "http://h/a/x", 0, VKind::Follow, "http://h/z"},
    {"PermanentRedirect", 308, {{"Location", "https://h/"}}, "http://h/", 0, VKind::Follow, "https://h/"},
    // A Location's bytes outside printable ASCII go on the wire percent-encoded, like any address.
    {"LocationInCodePage932", 302, {{"Location", "/\x83\x41 x"}}, "http://h/", 0, VKind::Follow, "http://h/%83A%20x"},
    {"RedirectWithoutLocationIsThePage", 302, {}, "http://h/", 0, VKind::Page},
    {"EmptyLocationIsThePage", 302, {{"Location", ""}}, "http://h/", 0, VKind::Page},
    {"MultipleChoicesIsThePage", 300, {{"Location", "/b"}}, "http://h/", 0, VKind::Page},
    // A server may not name the proxy we go through.
    {"UseProxyIsThePage", 305, {{"Location", "http://proxy/"}}, "http://h/", 0, VKind::Page},
    {"DownToHttp",
     302,
     {{"Location", "http://h/"}},
     "https://h/",
     0,
     VKind::Refuse,
     "",
     TTransferFailure::InsecureRedirect,
     "Insecure redirect"},
    {"ToAFile",
     302,
     {{"Location", "file:///etc/passwd"}},
     "http://h/",
     0,
     VKind::Refuse,
     "",
     TTransferFailure::UnsupportedScheme,
     "Unsupported scheme \"file\""},
    {"ToNoHost",
     302,
     {{"Location", "http:///x"}},
     "http://h/",
     0,
     VKind::Refuse,
     "",
     TTransferFailure::InvalidAddress,
     "Invalid address"},
    {"LastRedirectAllowed", 302, {{"Location", "/b"}}, "http://h/", kMaxRedirects - 1, VKind::Follow, "http://h/b"},
    {"OneRedirectTooMany",
     302,
     {{"Location", "/b"}},
     "http://h/",
     kMaxRedirects,
     VKind::Refuse,
     "",
     TTransferFailure::TooManyRedirects,
     "Too many redirects"},
    {"Compressed",
     200,
     {{"Content-Encoding", " GZip "}},
     "http://h/",
     0,
     VKind::Refuse,
     "",
     TTransferFailure::CompressedBody,
     "Unsupported content encoding \"gzip\""},
    {"IdentityIsNoCompression", 200, {{"Content-Encoding", "identity"}}, "http://h/", 0, VKind::Page},
    {"CompressedInTransfer",
     200,
     {{"Transfer-Encoding", "br, chunked"}},
     "http://h/",
     0,
     VKind::Refuse,
     "",
     TTransferFailure::CompressedBody,
     "Unsupported content encoding \"br\""},
    {"ChunkedIsNoCompression", 200, {{"Transfer-Encoding", "chunked"}}, "http://h/", 0, VKind::Page},
};

class VerdictTable : public testing::TestWithParam<VerdictRow> {};

TEST_P(VerdictTable, PageFollowOrRefuse) {
  const VerdictRow& row = GetParam();
  TAnswerHead head;
  head.Status = row.status;
  head.Fields = row.fields;
  const TAnswerVerdict verdict = WeighAnswer(head, row.address, row.redirects);
  EXPECT_EQ(verdict.Kind, row.kind);
  EXPECT_EQ(verdict.Target, row.target);
  if (row.kind == VKind::Refuse) {
    EXPECT_EQ(verdict.Refusal.Failure, row.failure);
    EXPECT_EQ(verdict.Refusal.Phrase, row.phrase);
  }
}

INSTANTIATE_TEST_SUITE_P(Rows, VerdictTable, testing::ValuesIn(kVerdictRows),
                         [](const testing::TestParamInfo<VerdictRow>& info) { return std::string(info.param.name); });

// --- Sending a request once more -----------------------------------------------------------------

TEST(SendOnceMore, OnlyAKeptConnectionClosedBeforeAnyByteAndOnlyOnce) {
  class Drop : public TAnswerSink {
    bool OnHead(const TAnswerHead&) override { return true; }
    bool OnBody(const char*, std::size_t) override { return true; }
  } sink;
  TAnswerReader closedUnanswered;
  closedUnanswered.Close();
  TAnswerReader closedAfterAByte;
  closedAfterAByte.Feed("H", 1, sink);
  closedAfterAByte.Close();
  TAnswerReader malformed;
  malformed.Feed("X\r\n", 3, sink);

  EXPECT_TRUE(SendOnceMore(true, closedUnanswered, false));
  EXPECT_FALSE(SendOnceMore(true, closedUnanswered, true)) << "only once";
  EXPECT_FALSE(SendOnceMore(false, closedUnanswered, false)) << "a new connection's failure is the answer";
  EXPECT_FALSE(SendOnceMore(true, closedAfterAByte, false)) << "the answer had begun";
  EXPECT_FALSE(SendOnceMore(true, malformed, false));
}

}  // namespace
}  // namespace sorvik
