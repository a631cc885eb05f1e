// DownloadFile and its two event handlers: the time-out that measures silence, and the progress text.
#include "harvest/page_fetcher.h"

#include <climits>
#include <cstdint>

#include "harvest/fetch_reason.h"
#include "harvest/http/web_address.h"
#include "support/files/file_error.h"
#include "support/files/file_primitives.h"
#include "support/files/files.h"
#include "support/text/number_text.h"

namespace sorvik {
namespace {

constexpr std::int32_t kDefaultTimeOutSeconds = 60;

// A time-out of 0 seconds means none, and so does a negative one: the Windows timer took the
// interval as unsigned, which made it weeks long. Beyond the timers' int range the longest interval
// is taken instead of letting the product wrap round to a short or negative one.
int TimeOutInterval(std::int32_t seconds) {
  if (seconds <= 0) return 0;
  const std::int64_t ms = std::int64_t{seconds} * 1000;
  return ms > INT_MAX ? INT_MAX : static_cast<int>(ms);
}

// The text after the path's last separator (on Windows also after a drive's ":").
std::string FilePart(const std::string& path) { return path.substr(FileNameStart(path)); }

}  // namespace

TPageFetcher::TPageFetcher(const TRunControl& control, TRunReport& report, TRunHost& host,
                           std::unique_ptr<THttpClient> client, std::unique_ptr<TTimer> timer)
    : HttpCli1(std::move(client)), Timer1(std::move(timer)), control_(control), report_(report), host_(host) {
  Timer1->OnTimer = [this] { Timer1Timer(); };
  HttpCli1->OnDocData = [this] { HttpCli1DocData(); };
}

int TPageFetcher::DownloadFile(const std::string& url, const std::string& fileName) {
  lastFailure_ = {};
  movedTo_.clear();
  timedOut_ = false;
  // After a stop nothing at all happens: no request, no file touched, the status text kept.
  if (control_.StopRequested()) return 0;

  HttpCli1->SetURL(url);
  // Made new, never opened through whatever is under the name: a link planted there would lead
  // the page's bytes into the file it points at.
  RemoveFileEntry(fileName);
  TFileHandle file(fileName, TOpenMode::CreateNew);
  HttpCli1->SetRcvdFile(&file);
  FCurrentFile = FilePart(fileName);
  const std::int32_t seconds = ReadInt(host_.ReadHostSetting("TimeOut_Text"), kDefaultTimeOutSeconds);
  Timer1->SetInterval(TimeOutInterval(seconds));
  EnableTimer();

  // The client holds no file and the timer stays off between fetches, whatever happened; the
  // file's own EFileError (with the system's code) goes to the caller as it is.
  struct TDetach {
    TPageFetcher& fetcher;
    ~TDetach() {
      fetcher.DisableTimer();
      fetcher.HttpCli1->SetRcvdFile(nullptr);
    }
  };
  int result = 0;
  {
    const TDetach detach{*this};
    try {
      HttpCli1->Get();
      const std::uint64_t stored = file.Size();
      report_.SetStatusText("Received " + std::to_string(stored) + " bytes");
      result = stored > INT_MAX ? INT_MAX : static_cast<int>(stored);
      if (result == 0) lastFailure_ = EmptyPage();
      if (AddressPath(HttpCli1->FinalURL()) != AddressPath(PercentEncodedAddress(url))) movedTo_ = HttpCli1->FinalURL();
    } catch (const EHttpException& e) {
      report_.SetStatusText(FCurrentFile + ": " + std::to_string(e.StatusCode()) + " " + e.ReasonPhrase());
      lastFailure_ = timedOut_ && e.Failure() == TTransferFailure::Aborted ? TimedOut(seconds) : FailureOfFetch(e);
      if (lastFailure_.MayPass) lastFailure_.RetryAfterSeconds = RetryAfterSeconds(HttpCli1->RetryAfter());
      result = 0;
    }
  }
  try {
    file.Close();
  } catch (const EFileError&) {
    // The last bytes may not have reached the disk: no page to report, and the file stays.
    if (result > 0) throw;
  }
  if (result == 0) RemoveFileEntry(fileName);
  return result;
}

void TPageFetcher::Timer1Timer() {
  timedOut_ = true;
  HttpCli1->Abort();
  DisableTimer();
}

void TPageFetcher::HttpCli1DocData() {
  DisableTimer();
  report_.SetStatusText(FCurrentFile + ": " + std::to_string(HttpCli1->RcvdCount()) + " Bytes");
  EnableTimer();
}

void TPageFetcher::Abort() { HttpCli1->Abort(); }

void TPageFetcher::SetProxy(const std::string& host, const std::string& port) { HttpCli1->SetProxy(host, port); }

void TPageFetcher::DisableTimer() { Timer1->Stop(); }

// An interval of 0 arms nothing: "TimeOut_Text" set to "0" means no time-out at all.
void TPageFetcher::EnableTimer() {
  if (Timer1->Interval() > 0) Timer1->Start();
}

}  // namespace sorvik
