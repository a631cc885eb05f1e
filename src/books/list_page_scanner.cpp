// The list page scanner: a walk over the list page's nodes.
//
// Conventions of this file:
//  1. Nothing is collected before the first text run containing "【" (the page's heading).
//  2. A link with attributes starts an entry and hands on the one before it; the link's end tag
//     makes the pending text the title, each line break makes it the second line, and whatever
//     is pending when the next entry starts (or the page ends) is the list line.
//  3. Text runs are joined with nothing between them; they already carry the page's blanks.
//  4. Before each node the stop and skip requests are looked at; after each node the window
//     handles its messages, so the run buttons act during the scan.
#include "books/list_page_scanner.h"

#include <string_view>

#include "books/book_master_writer.h"
#include "books/page_files.h"
#include "htmlpars/html_parser.h"
#include "support/files/file_primitives.h"
#include "support/text/fixed_text.h"
#include "support/text/marker_search.h"

namespace sorvik {
namespace {

const JText kHeadingMark{"【"};

}  // namespace

void ScanListFile(const std::string& path, const std::string& CategoryName, TRunState& State,
                  const TBookWriter& writer) {
  THTMLParser parser;
  parser.ParseFile(path);

  TBookData& book = State.Book;
  TRunForm& form = State.Form;
  std::string pending;
  book.Title.clear();
  book.SecondLine.clear();
  bool started = false;

  for (const THTMLNode& node : parser.Items) {
    if (form.Control.StopRequested() || form.Control.SkipRequested()) break;
    if (const auto tag = AsTag(node)) {
      std::string_view name = tag->Name;
      if (started && name == "A" && !tag->Params.empty()) {
        if (!book.Title.empty()) {
          writer(pending, CategoryName, State);
          pending.clear();
          book.Title.clear();
          book.SecondLine.clear();
        }
        // A link without HREF keeps the address of the entry before it; of two, the later wins.
        for (const THTMLParam& p : tag->Params) {
          if (std::string_view(p.Key) == "HREF") book.DetailUrl = p.Value;
        }
      } else if (started && name == "/A") {
        book.Title = std::move(pending);
        pending.clear();
      } else if (started && name == "BR") {
        book.SecondLine = std::move(pending);
        pending.clear();
      }
    } else if (const auto text = AsText(node)) {
      if (started) {
        pending += text->Text;
      } else if (ContainsMarker(text->Text, kHeadingMark.str())) {
        started = true;
      }
    }
    form.Control.ProcessMessages();
  }
  // The last entry of the page has no next link to hand it on; a stop or skip hands it on too.
  if (!book.Title.empty()) writer(pending, CategoryName, State);
}

void ScanListPage(const std::string& CategoryName, TRunState& State) {
  const std::string listPath = ListPagePath();
  if (!FileExists(listPath)) return;
  const std::string detailPath = DetailPagePath();
  try {
    ScanListFile(listPath, CategoryName, State,
                 [](const std::string& line, const std::string& category, TRunState& state) {
                   // What an earlier run of this issue wrote is passed over: no fetch, no wait.
                   if (state.Progress && !state.Progress->EntryDue(category, state.Book.DetailUrl, !line.empty()))
                     return;
                   WriteBookRecord(line, category, state);
                 });
  } catch (...) {
    RemoveFileEntry(detailPath);
    throw;
  }
  RemoveFileEntry(detailPath);
}

}  // namespace sorvik
