// The built executable harvesting the test site over TLS, on Linux and under Wine: one table of
// certificates and routes, trusted through the system's own store as only the tests have it.
#include "e2e_fixture.h"
#include "test_authority.h"

namespace sorvik {
namespace {

using namespace e2e;
using testing::AnyOf;
using testing::Contains;
using testing::Each;
using testing::ElementsAre;
using testing::ElementsAreArray;
using testing::HasSubstr;
using testing::Not;

// What a run over TLS must leave behind.
enum class TOutcome {
  Harvest,          // the plain run's master file and log, byte for byte
  IndexRefused,     // nothing fetched: the index's reason, then every category failed
  RedirectRefused,  // the computer book's detail page sends the request down to http
};

struct TlsCase {
  const char* name;
  const char* certificate;
  bool throughProxy;
  TOutcome outcome;
  testing::Matcher<std::string> reason;  // UTF-8
  friend void PrintTo(const TlsCase& c, std::ostream* os) { *os << c.name; }
};

// WinINet under Wine takes an issuer it does not know for a failed revocation check.
const testing::Matcher<std::string> kUntrusted = AnyOf(
    "証明書を検証できません (信頼されていない発行元): TLS を検査するプロキシの内側では、"
    "その発行元の証明書をシステムに信頼させてください",
    "証明書を検証できません (発行元を信頼できないか、失効を確認できません): TLS を検査するプロキシの内側では、"
    "その発行元の証明書をシステムに信頼させてください");

const TlsCase kTlsCases[] = {
    {"Trusted", "localhost", false, TOutcome::Harvest, ""},
    {"TrustedThroughTheProxy", "localhost", true, TOutcome::Harvest, ""},
    {"UntrustedAuthority", "stranger", false, TOutcome::IndexRefused, kUntrusted},
    {"WrongHostName", "other-name", false, TOutcome::IndexRefused,
     "証明書を検証できません (ホスト名が一致しません): サイトのアドレスを確かめてください"},
    {"Expired", "expired", false, TOutcome::IndexRefused,
     "証明書を検証できません (有効期間の外): コンピューターの日付と時刻を確かめてください"},
    {"SelfSigned", "self-signed", false, TOutcome::IndexRefused,
     "証明書を検証できません (自己署名の証明書): サーバーが正規の証明書を使っていません"},
    {"RedirectDownToHttp", "localhost", false, TOutcome::RedirectRefused, "https: から http: への転送を拒否しました"},
};

// The requests of one harvest of the test site with two categories ticked: the index three
// times, two list pages, three detail pages.
constexpr int kRequests = 8;

class EndToEndTls : public EndToEnd, public testing::WithParamInterface<TlsCase> {
 protected:
  void SetUp() override {
    EndToEnd::SetUp();
    if (HasFatalFailure()) return;
    std::string why;
    if (!test::LetChildrenTrustTestAuthority(why)) GTEST_SKIP() << why;
    // The plain server stays: the proxy, and the target of the redirect down to http.
    tls_ = std::make_unique<fixture::FixtureServerProcess>(site_, std::filesystem::path{},
                                                           fixture::FixtureOptions{GetParam().certificate, true});
    root_ = tls_->Origin();
    if (GetParam().throughProxy) {
      WriteIni(host_ / "Quirvo.ini", {"[TSetup]", "DataDir_Text=" + (host_ / "data").string(), "TimeOut_Text=10",
                                      "CheckEdited_Checked=True", "UseProxy_Checked=True", "ProxyServer_Text=127.0.0.1",
                                      "ProxyPort_Text=" + std::to_string(server_->Port())});
    }
    WriteTicks({kComputers, kNovels});
  }

  std::unique_ptr<fixture::FixtureServerProcess> tls_;
};

TEST_P(EndToEndTls, HarvestsOrSaysWhatIsWrongWithTheCertificate) {
  const TlsCase& c = GetParam();
  const std::string computerBook = "/0007/japa/detail/4812244072.htm";
  LaySite(c.outcome == TOutcome::RedirectRefused ? "?redirect=" + server_->Origin() + computerBook : "");
  Harvest("harvest");

  const std::vector<std::string> log = Cp932Lines(Log());
  switch (c.outcome) {
    case TOutcome::Harvest:
      EXPECT_THAT(Cp932Lines(Master()), ElementsAreArray(ExpectedMaster()));
      EXPECT_THAT(log, ElementsAreArray(RunBlock(CategoryLines({kComputers, kNovels}))));
      EXPECT_EQ(test::ReadBytes(SavedIndex()), test::ReadBytes(ServedIndex()));
      // The server kept its connections open, and the run used them again.
      EXPECT_LT(tls_->Connections(), kRequests / 2);
      break;
    case TOutcome::IndexRefused: {
      EXPECT_FALSE(std::filesystem::exists(Master()) && !test::ReadBytes(Master()).empty());
      ASSERT_GE(log.size(), 4u);
      const std::string prefix = "Quirvo.log: " + root_ + "/trc-japa/shinkan.htm を取得できません: ";
      const std::string suffix = " (C.ERROR)";
      ASSERT_THAT(log[3], testing::StartsWith(prefix));
      ASSERT_THAT(log[3], testing::EndsWith(suffix));
      EXPECT_THAT(log[3].substr(prefix.size(), log[3].size() - prefix.size() - suffix.size()), c.reason);
      // Without the index the issue is unknown: no list page is asked for, and the log says so.
      EXPECT_THAT(std::vector<std::string>(log.begin() + 4, log.end() - 1),
                  ElementsAre("Quirvo.log: 号が分からないため、一覧を取得せず、何も追加も変更もしません (C.ERROR)"));
      break;
    }
    case TOutcome::RedirectRefused: {
      const std::string line = root_ + computerBook + "?redirect=" + server_->Origin() + computerBook +
                               "の詳細ページを失敗、一覧の行から書き込みます: ";
      EXPECT_THAT(log, Contains(line + "https: から http: への転送を拒否しました"));
      // Written from its list line: nothing of the detail page, which the plain server has.
      const std::vector<std::string> master = Cp932Lines(Master());
      ASSERT_EQ(master.size(), 3u);
      EXPECT_THAT(master[0], Not(HasSubstr("変数と関数から始めて")));
      EXPECT_THAT(server_->ProxyRequests(), testing::IsEmpty());
      break;
    }
  }
  if (c.throughProxy) {
    const std::vector<std::string> tunnels = server_->ProxyRequests();
    EXPECT_THAT(tunnels, Not(testing::IsEmpty()));
    EXPECT_THAT(tunnels, Each("CONNECT localhost:" + std::to_string(tls_->Port())));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, EndToEndTls, testing::ValuesIn(kTlsCases),
                         [](const testing::TestParamInfo<TlsCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sorvik
