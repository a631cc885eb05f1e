// The reasons of failed page fetches in Japanese, for the log.
#include "harvest/fetch_reason.h"

#include "support/text/fixed_text.h"

namespace sorvik {
namespace {

// Turns a failed page fetch into a TPageFailure: a Japanese reason for the log and flags that sort
// the failure. FailureOfFetch fills it from an EHttpException, building the reason on the spot
// when it needs the status, the server's phrase or the proxy's name, and taking it from
// FixedReason otherwise. TimedOut and EmptyPage build the same result where there is no exception
// to read. RetryAfterSeconds stands apart and only reads a header value. Nothing here keeps state
// between calls.
const JText kServerSaid{"サーバーの応答が "};
const JText kServerSaidEnd{" でした"};
const JText kNameNotResolved{"ホスト名が見つかりません (サイトのアドレスとネットワークの接続を確かめてください)"};
const JText kConnectionRefused{"接続を拒否されました (サーバーが止まっているか、アドレスのポートが違います)"};
const JText kConnectionLost{"接続が途中で切れました"};
const JText kNetworkTimeOut{"ネットワークの操作が時間切れになりました"};
const JText kProxyFailed{"プロキシを使えません (Quirvo.ini のプロキシの設定を確かめてください)"};
// The opening of two messages: the proxy's name follows it, then either kProxyUnreachableEnd or
// kProxyPassword. Both of those begin with the particle that fits after a name, so a change to
// this wording has to read well in both sentences.
const JText kProxyUnreachable{"プロキシ "};
const JText kProxyUnreachableEnd{" に接続できません (Quirvo.ini のプロキシの設定を確かめてください)"};
const JText kProxyPassword{" がパスワードを求めています (応答 "};
const JText kProxyPasswordEnd{"): Sorvik はプロキシにパスワードを送りません"};
const JText kUntrusted{
    "証明書を検証できません (信頼されていない発行元): TLS を検査するプロキシの内側では、"
    "その発行元の証明書をシステムに信頼させてください"};
const JText kSelfSigned{"証明書を検証できません (自己署名の証明書): サーバーが正規の証明書を使っていません"};
const JText kExpired{"証明書を検証できません (有効期間の外): コンピューターの日付と時刻を確かめてください"};
const JText kWrongHost{"証明書を検証できません (ホスト名が一致しません): サイトのアドレスを確かめてください"};
const JText kRevocationUnknown{
    "証明書を検証できません (発行元を信頼できないか、失効を確認できません): TLS を検査するプロキシの内側では、"
    "その発行元の証明書をシステムに信頼させてください"};
const JText kInvalid{"証明書を検証できません"};
const JText kTlsFailed{"TLS 接続を確立できません"};
const JText kInsecureRedirect{"https: から http: への転送を拒否しました"};
const JText kUnsupportedScheme{"http: と https: 以外のアドレスは取得しません"};
const JText kInvalidAddress{"アドレスが正しくありません"};
const JText kTooManyRedirects{"転送が多すぎます"};
const JText kCompressed{"圧縮されたページは受け取りません"};
const JText kPageTooLarge{"ページが大きすぎるため打ち切りました"};
const JText kPageTooLong{"ページが届くのが遅すぎるため打ち切りました"};
const JText kHeadTooLarge{"応答のヘッダーが大きすぎるため打ち切りました"};
const JText kCutShort{"ページが途中で切れました (接続が終わり方を守らずに閉じられました)"};
const JText kMalformed{"サーバーの応答を読めません"};
const JText kNetworkError{"ネットワークのエラー: "};
// Follows a number directly, and the leading space parts the two: 30 seconds gives "30
// 秒間応答がないため打ち切りました".
const JText kTimedOut{" 秒間応答がないため打ち切りました"};
const JText kEmptyPage{"ページが空でした"};

// Covers the failures whose text needs nothing from the exception. ServerStatus, Aborted,
// ProxyUnreachable, ProxyPassword and Other have their own cases in FailureOfFetch and do not come
// here from it. A failure named in neither switch falls to the default and gets the general
// network error text, so a new enumerator needs a case in one of the two.
const std::string& FixedReason(TTransferFailure failure) {
  switch (failure) {
    case TTransferFailure::NameNotResolved:
      return kNameNotResolved;
    case TTransferFailure::ConnectionRefused:
      return kConnectionRefused;
    case TTransferFailure::ConnectionLost:
      return kConnectionLost;
    case TTransferFailure::NetworkTimeOut:
      return kNetworkTimeOut;
    case TTransferFailure::ProxyFailed:
      return kProxyFailed;
    case TTransferFailure::CertificateUntrusted:
      return kUntrusted;
    case TTransferFailure::CertificateSelfSigned:
      return kSelfSigned;
    case TTransferFailure::CertificateExpired:
      return kExpired;
    case TTransferFailure::CertificateWrongHost:
      return kWrongHost;
    case TTransferFailure::CertificateRevocationUnknown:
      return kRevocationUnknown;
    case TTransferFailure::CertificateInvalid:
      return kInvalid;
    case TTransferFailure::TlsFailed:
      return kTlsFailed;
    case TTransferFailure::InsecureRedirect:
      return kInsecureRedirect;
    case TTransferFailure::UnsupportedScheme:
      return kUnsupportedScheme;
    case TTransferFailure::InvalidAddress:
      return kInvalidAddress;
    case TTransferFailure::TooManyRedirects:
      return kTooManyRedirects;
    case TTransferFailure::CompressedBody:
      return kCompressed;
    case TTransferFailure::PageTooLarge:
      return kPageTooLarge;
    case TTransferFailure::PageTooLong:
      return kPageTooLong;
    case TTransferFailure::HeadTooLarge:
      return kHeadTooLarge;
    case TTransferFailure::CutShort:
      return kCutShort;
    case TTransferFailure::MalformedAnswer:
      return kMalformed;
    default:
      return kNetworkError;
  }
}

}  // namespace

// Three switches run over the same failure, one each for the reason, NoAnswer and MayPass, because
// the answers do not go together. A refused connection sets both flags, an unresolved host name
// sets only NoAnswer, a lost connection sets only MayPass, and a certificate failure sets neither.
// A new kind of failure has to be weighed in all three, since the defaults of the last two quietly
// give false.
TPageFailure FailureOfFetch(const EHttpException& e) {
  TPageFailure out;
  switch (e.Failure()) {
    case TTransferFailure::ServerStatus:
      // The server's phrase as it came: its own words, in its own bytes.
      out.Reason = kServerSaid.str() + std::to_string(e.StatusCode()) + " " + e.ReasonPhrase() + kServerSaidEnd.str();
      // Only these two statuses say that the page itself is missing or gone. Any other status,
      // such as 403 or 500, leaves the flag as TPageFailure starts it.
      out.NoSuchPage = e.StatusCode() == 404 || e.StatusCode() == 410;
      break;
    case TTransferFailure::Aborted:
      // An abort gets no words here: Reason stays as TPageFailure starts it, and the two switches
      // below set both of their flags to false.
      break;
    case TTransferFailure::ProxyUnreachable:
      out.Reason = kProxyUnreachable.str() + e.Proxy() + kProxyUnreachableEnd.str();
      break;
    case TTransferFailure::ProxyPassword:
      // The status stays in the line: whoever runs the proxy knows it by it.
      out.Reason = kProxyUnreachable.str() + e.Proxy() + kProxyPassword.str() + std::to_string(e.StatusCode()) + " " +
                   e.ReasonPhrase() + kProxyPasswordEnd.str();
      break;
    case TTransferFailure::Other:
      out.Reason = kNetworkError.str() + e.ReasonPhrase();
      break;
    default:
      // The texts left are fixed, so the exception's own phrase and status do not appear in them.
      out.Reason = FixedReason(e.Failure());
  }
  // What will fail the same way for every page of the site until someone puts it right, and a
  // site that trickles its pages: each of them would hold the run for the page's time bound.
  switch (e.Failure()) {
    case TTransferFailure::NameNotResolved:
    case TTransferFailure::ConnectionRefused:
    case TTransferFailure::NetworkTimeOut:
    case TTransferFailure::ProxyUnreachable:
    case TTransferFailure::ProxyFailed:
    case TTransferFailure::ProxyPassword:
    case TTransferFailure::PageTooLong:
      out.NoAnswer = true;
      break;
    default:
      out.NoAnswer = false;
  }
  // What a site under load or a line that dropped for a moment does; the next try may bring the
  // page. A wrong address, a certificate or a page past its bound stays as it is.
  switch (e.Failure()) {
    case TTransferFailure::ServerStatus:
      // A 503 or a 429 (too many requests) may clear up by itself, while a 404 or a 403 counts as
      // settled and gives false.
      out.MayPass = e.StatusCode() >= 500 || e.StatusCode() == 429;
      break;
    case TTransferFailure::ConnectionRefused:
    case TTransferFailure::ConnectionLost:
    case TTransferFailure::NetworkTimeOut:
    case TTransferFailure::ProxyUnreachable:
    case TTransferFailure::PageTooLong:
    case TTransferFailure::CutShort:
      out.MayPass = true;
      break;
    default:
      out.MayPass = false;
  }
  return out;
}

TPageFailure TimedOut(int seconds) {
  TPageFailure out{std::to_string(seconds) + kTimedOut.str(), false, true};
  // Matches what FailureOfFetch gives for NetworkTimeOut and PageTooLong: silence now says little
  // about the next try.
  out.MayPass = true;
  return out;
}

TPageFailure EmptyPage() { return {kEmptyPage, false, false}; }

int RetryAfterSeconds(const std::string& field) {
  constexpr int kDay = 24 * 60 * 60;
  // The length is checked before the conversion: nine digits make at most 999999999, which fits a
  // 32-bit int, so std::stoi cannot throw. Signs, blanks and letters all give -1, and so does a
  // number of ten digits or more, which is refused and not cut down to a day.
  if (field.empty() || field.size() > 9 || field.find_first_not_of("0123456789") != std::string::npos) return -1;
  const int seconds = std::stoi(field);
  // "120" gives 120 and "0" gives 0, while "100000" is held to 86400.
  return seconds > kDay ? kDay : seconds;
}

}  // namespace sorvik
