// WriteBookRecord: fetch, wait, read the detail page, overlay the list line, append, show.
#include "books/book_master_writer.h"

#include "books/book_master_line.h"
#include "books/detail_page.h"
#include "books/list_line.h"
#include "books/page_files.h"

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

// The fetcher reports its own failures in the status bar; here any failure is just no page.
int FetchDetailPage(TRunState& state, const std::string& detailPath) {
  try {
    return state.Form.DownloadFile(state.Book.DetailUrl, detailPath);
  } catch (...) {
    return 0;
  }
}

// A memo that refuses a line (full) is emptied and asked once more; a second refusal passes on.
void ShowInMemo(TRunForm& form, const std::string& title) {
  try {
    form.MemoAdd(title);
  } catch (...) {
    form.MemoClear();
    form.MemoAdd(title);
  }
}

}  // namespace

std::string BookMasterPath(const TRunForm& form) { return form.ExecutableDir() + "../QuirvoMas.csv"; }

void WriteBookRecord(const std::string& ListLine, const std::string& CategoryName, TRunState& State) {
  if (ListLine.empty()) return;
  TBookMasterSink master(BookMasterPath(State.Form));
  WriteBookRecord(ListLine, CategoryName, State, master, DetailPagePath());
}

void WriteBookRecord(const std::string& ListLine, const std::string& CategoryName, TRunState& State,
                     TBookLineSink& sink, const std::string& detailPath) {
  if (ListLine.empty()) return;
  TBookData& book = State.Book;
  ClearDetailFields(book);

  DeleteFileQuietly(detailPath);
  const int bytes = FetchDetailPage(State, detailPath);
  // Spaces the requests to the site: every fetch, refused ones included, is followed by a second.
  State.Form.Wait(1);
  if (bytes > 0 && FileExists(detailPath)) {
    // What the page gave before a failure stays; the list line fills in the rest.
    try {
      ParseDetailPage(State, detailPath);
    } catch (...) {
    }
  }

  sink.Open();
  try {
    OverlayListLine(ListLine, book);
    sink.WriteLine(BuildBookMasterLine(book, CategoryName, State.ReleaseDate));
    ShowInMemo(State.Form, book.Title);
  } catch (...) {
    try {
      sink.Close();
    } catch (...) {
    }
    throw;
  }
  sink.Close();
}

}  // namespace sorvik
