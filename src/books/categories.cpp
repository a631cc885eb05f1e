// The category tables and the category-name test of the detail pages.
#include "books/categories.h"

#include <cstdint>
#include <string>
#include <vector>

namespace sorvik {
namespace {

// Detail pages spell category 1 with 俗 where the list of categories has 族.
const JText kReligionAltSpelling{"宗教・民俗・人類"};

}  // namespace

const std::array<JText, kCategoryCount> CategoryNames{
    JText{"哲学・思想・心理"},
    JText{"宗教・民族・人類"},
    JText{"占い・精神世界"},
    JText{"人生訓"},
    JText{"図書館・読書"},
    JText{"歴史・地理・地図"},
    JText{"政治・社会・時事"},
    JText{"経済・法律"},
    JText{"企業・ビジネス・商業"},
    JText{"労働"},
    JText{"資格・就職"},
    JText{"文化・マスコミ"},
    JText{"自治"},
    JText{"教育・学校"},
    JText{"福祉・厚生"},
    JText{"医学・病気・医療"},
    JText{"自然科学"},
    JText{"地学・宇宙・天文"},
    JText{"生きもの"},
    JText{"コンピュータ・電子工学"},
    JText{"技術・テクノロジー"},
    JText{"家庭・女性・老人"},
    JText{"料理・グルメ"},
    JText{"生活・美容・健康"},
    JText{"環境・エコロジー"},
    JText{"都市・土木建築"},
    JText{"産業・工業"},
    JText{"芸術・美術・ビジュアル"},
    JText{"趣味・娯楽・旅行"},
    JText{"スポーツ"},
    JText{"コミック"},
    JText{"言語・語学"},
    JText{"小説"},
    JText{"エッセイ・対談"},
    JText{"詩歌・和歌・俳句"},
    JText{"文学一般・ルポルタージュ"},
    JText{"児童よみもの"},
    JText{"絵本"},
    JText{"全集"},
    JText{"その他"},
};

const std::array<std::string_view, kCategoryCount> CategoryCodes{
    "10", "11", "14", "15", "19", "20", "30", "31", "32", "33", "34", "35", "36", "37",
    "40", "41", "45", "46", "47", "0",  "1",  "50", "51", "52", "55", "56", "60", "70",
    "71", "72", "77", "80", "90", "91", "92", "93", "98", "99", "8",  "9",
};

namespace {

// Every name in code page 932, converted once, with the set of their byte lengths: the detail
// page reader asks about every text run of a page, and most runs are rejected by length alone.
struct TAcceptedNames {
  TAcceptedNames() {
    for (const JText& name : CategoryNames) Add(name.str());
    Add(kReligionAltSpelling.str());
  }
  void Add(const std::string& name) {
    names.push_back(name);
    lengths |= std::uint64_t{1} << name.size();  // every name is shorter than 64 bytes
  }
  bool Contains(std::string_view text) const {
    if (text.size() >= 64 || !((lengths >> text.size()) & 1)) return false;
    for (const std::string& name : names) {
      if (text == name) return true;
    }
    return false;
  }
  std::vector<std::string> names;
  std::uint64_t lengths = 0;
};

}  // namespace

// The answer does not depend on a stop request: a page fetched before a stop is read as it would
// be in a run that went on, so a book's line is the same however the run ends.
bool IsCategoryName(std::string_view text) {
  static const TAcceptedNames accepted;
  return accepted.Contains(text);
}

}  // namespace sorvik
