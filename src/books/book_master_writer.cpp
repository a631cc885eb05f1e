// WriteBookRecord: fetch, wait, read the detail page, overlay the list line, append, show.
#include "books/book_master_writer.h"

#include <exception>

#include "books/book_master_line.h"
#include "books/detail_page.h"
#include "books/detail_page_failure.h"
#include "books/list_line.h"
#include "books/page_files.h"
#include "books/request_spacing.h"
#include "books/retry_pause.h"
#include "support/files/file_names.h"
#include "support/files/file_primitives.h"
#include "support/files/path_join.h"

namespace sorvik {
namespace {

// Everything the detail page can fill; nothing of one book's page may reach the next book.
void ClearDetailFields(TBookData& book) {
  book.Isbn.clear();
  book.YmText.clear();
  book.Author.clear();
  book.AuthorReading.clear();
  book.Publisher.clear();
  book.Classification.clear();
  book.Description.clear();
  book.Price = 0;
  book.KindCode = 0;
  book.Pages = 0;
  book.SizeCm = 0;
}

// The fetcher reports its own failures in the status bar; here any failure is just no page, and
// the reason, when there is one to give, goes to the log. A fetch that throws (the page's file
// cannot be made) would throw again: it is no failure that may pass.
int FetchDetailPage(TRunState& state, const std::string& detailPath, TPageFailure& failure) {
  failure = {};
  try {
    const int bytes = state.Form.Pages.DownloadFile(state.Book.DetailUrl, detailPath);
    if (bytes < 1) failure = state.Form.Pages.LastFetchFailure();
    return bytes;
  } catch (const std::exception& e) {
    failure.Reason = e.what();
  } catch (...) {
  }
  return 0;
}

// A download that ended without a page while a stop was pending, or during which Skip was
// pressed, was cut off by the request (or refused for it); a time-out or an HTTP error is the
// page's own failure. A skip pending before the download began did not cut it off.
bool CutOffByRequest(const TRunControl& control, bool skipBefore) {
  return control.StopRequested() || (control.SkipRequested() && !skipBefore);
}

// A memo that refuses a line (full) is emptied and asked once more; a second refusal passes on.
void ShowInMemo(TRunReport& report, const std::string& title) {
  try {
    report.MemoAdd(title);
  } catch (...) {
    report.MemoClear();
    report.MemoAdd(title);
  }
}

}  // namespace

std::string BookMasterPath(const TRunHost& host) { return JoinPath(host.ExecutableDir(), kBookMasterFile); }

void TBookMasterSink::Append(std::string_view line) { TBookMasterFile::AppendLine(path_, line); }

void WriteBookRecord(const std::string& ListLine, const std::string& CategoryName, TRunState& State) {
  if (ListLine.empty()) return;
  TBookMasterSink master(BookMasterPath(State.Form.Host));
  WriteBookRecord(ListLine, CategoryName, State, State.Lines ? *State.Lines : master, DetailPagePath());
}

void WriteBookRecord(const std::string& ListLine, const std::string& CategoryName, TRunState& State,
                     TBookLineSink& sink, const std::string& detailPath) {
  if (ListLine.empty()) return;
  TBookData& book = State.Book;
  ClearDetailFields(book);

  RemoveFileEntry(detailPath);
  TPageFailure failure;
  const bool skipBefore = State.Form.Control.SkipRequested();
  // With the progress on record a book whose page a stop, a skip or a closing kept from
  // coming is left to the next run, which writes it whole, rather than written from its list line.
  const bool leavesCutOff = State.Progress && State.Progress->LeavesCutOffBooks();
  // The last try of a book left due at the run's end is one fetch: its pause was the run itself.
  const int allowedTries = State.Progress && State.Progress->RetryingDue() ? 1 : kDetailPageTries;
  int bytes = FetchDetailPage(State, detailPath, failure);
  for (int tries = 1;; ++tries) {
    // The run fetches no further detail page, so no wait is owed.
    if (bytes < 1 && leavesCutOff && CutOffByRequest(State.Form.Control, skipBefore)) return;
    // Spaces the requests to the site: every fetch, refused ones included, is followed by a second.
    State.Form.Control.Wait(RequestSpacingSeconds());
    if (bytes > 0 || !failure.MayPass || tries >= allowedTries) break;
    // A hiccup of the site (a 503 under load, a reset, a time-out) would make a poorer line for
    // good: the page is asked for once more, after the pause the site asked for or a few seconds.
    // A stop or skip before then ends the wait for it as it would end its fetch.
    State.Form.Control.Wait(RetryPauseSeconds(failure.RetryAfterSeconds) - RequestSpacingSeconds());
    if (CutOffByRequest(State.Form.Control, skipBefore)) {
      if (leavesCutOff) return;
      break;
    }
    RemoveFileEntry(detailPath);
    bytes = FetchDetailPage(State, detailPath, failure);
  }
  const std::string& reason = failure.Reason;
  if (bytes > 0 && FileExists(detailPath)) {
    // What the page gave before a failure stays; the list line fills in the rest.
    try {
      ParseDetailPage(State, detailPath);
    } catch (const std::exception& e) {
      LogDetailPageNotRead(State, e.what());
    } catch (...) {
    }
  } else if (failure.MayPass && State.Progress && !State.Progress->RetryingDue() &&
             State.Progress->LeaveDue(ListLine, CategoryName, book)) {
    // Still failing for a moment: the run goes on and asks once more at its end, which a
    // passing fault of the site has more time to clear than the pause had.
    LogDetailPageLeftDue(State, reason);
    return;
  } else {
    LogDetailPageNotFetched(State, reason);
  }

  OverlayListLine(ListLine, book);
  sink.Append(BuildBookMasterLine(book, CategoryName, State.ReleaseDate));
  ShowInMemo(State.Form.Report, book.Title);
}

}  // namespace sorvik
