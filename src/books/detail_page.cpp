// The detail page reader: a walk over the page's nodes with a small state machine.
//
// Conventions of this file:
//  1. The page is read in sections, in the order they stand on the page: before the title,
//     the title area, the author area, the data area, the description, after the description.
//     Nothing leads back to the first section; the first and last collect nothing.
//  2. A step says where the walk stands within its section; each section has its own steps.
//  3. Markers move the walk: font classes "ym", "tl" and "zk", the third TABLE tag, a B tag in
//     the title area, table ends and horizontal rules, a text run that is a category name, a
//     text run that contains "本体". A text run is looked at for the switch first, then read by
//     the section and step in force.
//  4. Text runs arrive with line breaks made blanks and blank runs reduced, but not trimmed; each
//     field says whether it keeps the run as it is or trims it.
#include "books/detail_page.h"

#include <exception>
#include <string_view>

#include "books/categories.h"
#include "books/detail_extractors.h"
#include "books/page_files.h"
#include "htmlpars/html_parser.h"
#include "support/text/cp932_marks.h"
#include "support/text/fixed_text.h"
#include "support/text/jtrim.h"
#include "support/text/marker_search.h"

namespace sorvik {
namespace {

const JText kBodyPrice{"本体"};
const JText kClassLabelWord{"分類"};
const JText kClassLabel{"分類："};

enum class TSection { BeforeTitle, TitleArea, AuthorArea, DataArea, Description, AfterDescription };

// Steps of the title area.
constexpr int kYmText = 0;     // after the font of class "ym": each run replaces YmText
constexpr int kAwaitBold = 1;  // after the font of class "tl": nothing until the bold tag
constexpr int kTitleLine = 2;  // after the bold tag: runs build the title line

// Steps of the author area.
constexpr int kCategoryRun = 0;  // the run that named the category
constexpr int kAuthorLine = 1;   // "著者(ヨミ)"
constexpr int kPublisher = 2;    // every further run replaces Publisher

// Steps of the data area.
constexpr int kDataLine = 0;        // the run with "本体": price, size, pages, series
constexpr int kClassification = 1;  // runs build the classification until it has 7 bytes
constexpr int kAwaitIsbn = 2;       // a run beginning with "4-" is the ISBN
constexpr int kIsbnRead = 3;
constexpr int kAwaitDataLine = 4;  // after the font of class "zk"

class TDetailPageReader {
 public:
  explicit TDetailPageReader(TRunState& state) : book_(state.Book) {}

  void Read(const THTMLNode& node) {
    if (const auto tag = AsTag(node)) {
      OnTag(*tag);
    } else if (const auto text = AsText(node)) {
      OnText(text->Text);
    }
  }

  void Finish() {
    if (StartsWithMarker(book_.Classification, kClassLabel.str()))
      book_.Classification.erase(0, kClassLabel.str().size());
    if (titleLine_.size() > book_.SecondLine.size()) {
      book_.Title = JTrim(book_.Title) + kFullWidthBlank.str() + JTrim(book_.SecondLine);
      book_.SecondLine = titleLine_;
    }
  }

 private:
  void OnTag(const THTMLTag& tag) {
    std::string_view name = tag.Name;
    if (name == "TABLE" && section_ == TSection::BeforeTitle) {
      if (++tables_ == 3) section_ = TSection::TitleArea;
    } else if (name == "FONT") {
      for (const THTMLParam& p : tag.Params) {
        if (std::string_view(p.Key) != "CLASS") continue;
        std::string_view cls = p.Value;
        if (cls == "ym") {
          Enter(TSection::TitleArea, kYmText);
        } else if (cls == "tl") {
          Enter(TSection::TitleArea, kAwaitBold);
        } else if (cls == "zk") {
          Enter(TSection::DataArea, kAwaitDataLine);
        }
      }
    } else if (name == "B" && section_ == TSection::TitleArea) {
      step_ = kTitleLine;
    } else if (name == "/TABLE" && section_ == TSection::DataArea) {
      section_ = TSection::Description;
    } else if (name == "HR") {
      section_ = TSection::Description;
    } else if (name == "/TABLE" && section_ == TSection::Description) {
      section_ = TSection::AfterDescription;
    }
  }

  void OnText(std::string_view t) {
    if (IsCategoryName(JTrim(t))) {
      Enter(TSection::AuthorArea, kCategoryRun);
    } else if (ContainsMarker(t, bodyPrice_)) {
      Enter(TSection::DataArea, kDataLine);
    }
    switch (section_) {
      case TSection::TitleArea:
        return TitleText(t);
      case TSection::AuthorArea:
        return AuthorText(t);
      case TSection::DataArea:
        return DataText(t);
      case TSection::Description:
        book_.Description += t;
        return;
      case TSection::BeforeTitle:
      case TSection::AfterDescription:
        return;
    }
  }

  void TitleText(std::string_view t) {
    if (step_ == kYmText) {
      book_.YmText = JTrim(t);
    } else if (step_ == kTitleLine) {
      // The separator "--" between title and subtitle is left out, blanks around it or not.
      if (TrimControls(t) != "--") titleLine_ += t;
    }
  }

  void AuthorText(std::string_view t) {
    if (step_ == kCategoryRun) {
      step_ = kAuthorLine;
    } else if (step_ == kAuthorLine) {
      book_.Author = ExtractAuthorName(t);
      book_.AuthorReading = ExtractAuthorReading(t);
      step_ = kPublisher;
    } else if (step_ == kPublisher) {
      book_.Publisher = t;
    }
  }

  void DataText(std::string_view t) {
    if (step_ == kDataLine) {
      book_.Price = ExtractPrice(t);
      book_.Pages = ExtractPages(t);
      book_.SizeCm = ExtractSizeCm(t);
      titleLine_ = JTrim(titleLine_) + fullWidthBlank_ + ExtractParenthesized(t);
      step_ = kClassification;
    } else if (step_ == kClassification || StartsWithMarker(t, classLabelWord_)) {
      // The label "分類：" takes 6 bytes, so the 7th is the classification's first: a "B" marks
      // a paperback. A shorter text was cut between runs and waits for the next one.
      book_.Classification += t;
      if (book_.Classification.size() >= 7) {
        if (book_.Classification[6] == 'B') book_.KindCode = kKindPaperback;
        step_ = kAwaitIsbn;
      }
    } else if (step_ == kAwaitIsbn && StartsWithMarker(t, "4-")) {
      book_.Isbn = NormalizeIsbn(t);
      step_ = kIsbnRead;
    }
  }

  void Enter(TSection section, int step) {
    section_ = section;
    step_ = step;
  }

  TBookData& book_;
  // Looked up once per page rather than once per text run.
  const std::string& bodyPrice_ = kBodyPrice.str();
  const std::string& classLabelWord_ = kClassLabelWord.str();
  const std::string& fullWidthBlank_ = kFullWidthBlank.str();
  TSection section_ = TSection::BeforeTitle;
  int step_ = 0;
  int tables_ = 0;
  // The title and what follows it in the title area, later the series from the data line.
  std::string titleLine_;
};

}  // namespace

void ParseDetailPage(TRunState& State) { ParseDetailPage(State, DetailPagePath()); }

void ParseDetailPage(TRunState& State, const std::string& path) {
  if (!FileExists(path)) return;
  THTMLParser parser;
  parser.ParseFile(path);
  // A page that trips the reader keeps what was read before the trip; the book is then written
  // from that and its list line.
  try {
    TDetailPageReader reader(State);
    for (const THTMLNode& node : parser.Items) reader.Read(node);
    reader.Finish();
  } catch (const std::exception&) {
  }
}

}  // namespace sorvik
