// Naming the categories and books an issue left unwritten, from its list pages and the book master file.
#include "harvest/old_issue_books.h"

#include <vector>

#include "books/categories.h"
#include "books/list_page_scanner.h"
#include "books/page_files.h"
#include "harvest/record/master_books.h"
#include "harvest/record/record_texts.h"
#include "harvest/site_address.h"
#include "support/files/file_primitives.h"

namespace sorvik {

// Goes through the categories in index order and takes the entries of each refetched list page off
// the books the master file holds for the old issue's date; an entry that finds none becomes a log
// line. A master file not read to its end stops this before the first fetch, as books it does hold
// would be named as unwritten.
void NameWhatTheOldIssueNeverGot(TRunState& state, const std::string& root, const TRunRecord& old,
                                 const std::string& masterPath) {
  const TRunForm& form = state.Form;
  TMasterBooks master =
      TMasterBooks::FromFile(masterPath, old.IssueDate, [&] { return !form.Control.StopRequested(); });
  if (master.Outcome() != TMasterBooks::Read) return;
  const std::string number = std::to_string(old.IssueNumber);
  const std::string listPage = ListPagePath();
  for (int i = 0; i < kCategoryCount && !form.Control.StopRequested(); ++i) {
    if (!old.Categories[i].Begun || old.Categories[i].Done) continue;
    const std::string& name = CategoryNames[i].str();
    RemoveFileEntry(listPage);
    // A page that ended at another address path counts as not come, so its entries are never held
    // against the old issue.
    const bool came = form.Pages.DownloadFile(ListPageUrl(root, old.IssueNumber, CategoryCodes[i]), listPage) >= 1 &&
                      form.Pages.LastFetchMovedTo().empty();
    if (!came) {
      form.Report.WriteLog(FillText(kLogOldCategoryNeverListed, {number, name}), false);
      continue;
    }
    std::vector<std::string> lines;
    try {
      ScanListFile(listPage, name, state, [&](const std::string& listLine, const std::string& category, TRunState& s) {
        if (listLine.empty()) return;
        if (!master.TakeOne(ListedBookKey(category, s.Book.DetailUrl)))
          lines.push_back(FillText(kLogOldBookNeverWritten, {number, name, s.Book.Title, s.Book.DetailUrl}));
      });
    } catch (const std::exception&) {
      // A page too large to be held names nothing more; the run goes on to the new issue.
    }
    // Also reached when the scan threw, so entries collected before the exception are still named.
    for (const std::string& line : lines) form.Report.WriteLog(line, false);
  }
  RemoveFileEntry(listPage);
  // The scan filled this shared book with old entries; the new issue starts from an empty one.
  state.Book = TBookData{};
}

}  // namespace sorvik
