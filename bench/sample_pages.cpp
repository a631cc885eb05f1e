// Generation of the benchmark pages: fixed word lists walked by a generator with a fixed starting state, CR LF line ends.
#include "sample_pages.h"

#include <cstdint>
#include <string_view>

#include "support/text/cp932.h"

namespace sorvik::bench {
namespace {

// The texts are written in UTF-8 and converted once, as the program does with its fixed texts.
constexpr std::string_view kTitles[] = {
    "海辺の図書館",   "星の記憶",         "表計算ソフト入門",         "日本の近代文学史",     "子どものための宇宙図鑑",
    "やさしい統計学", "北国の民話と伝承", "はじめてのプログラミング", "江戸の暮らしと町並み", "ソーシャルワーク概論",
};
constexpr std::string_view kAuthors[] = {"山田　太郎／著", "佐藤　花子／編", "鈴木　一郎／文",
                                         "高橋　美咲／絵", "田中　健／監修", "伊藤　直樹／訳"};
constexpr std::string_view kPublishers[] = {"青空出版", "東都書房", "みらい社", "北星堂", "文化図書"};
// The empty entry leaves a title, or a detail page's data line, without a series.
constexpr std::string_view kSeries[] = {"（ひかり文庫）", "（学びの本シリーズ　３）", "", "（新書・教養）"};
// The last note holds character references, so some description lines give the tokenizer
// references beyond the &nbsp; that joins two notes.
constexpr std::string_view kNotes[] = {
    "長年の研究をもとに、わかりやすく解説した入門書。図版多数。",
    "全国の図書館で読み継がれてきた名作を、新しい訳でおくる。",
    "基礎から応用まで、豊富な例題とともに学べる一冊。",
    "&quot;読む&quot;ことの楽しさを伝える、書き下ろしエッセイ集。",
};

class Generator {
 public:
  // The multiplication wraps modulo 2^32, which unsigned arithmetic defines. The low bits of such
  // a generator repeat after short periods, and callers take small remainders, so the lowest 8
  // bits are dropped; results run from 0 to 16777215.
  std::uint32_t Next() {
    state_ = state_ * 1664525u + 1013904223u;  // fixed start: the same pages on every run
    return state_ >> 8;
  }
  // N comes from the array itself, so a list can grow or shrink without another edit, but doing so
  // changes the generated pages. Each call uses up one draw.
  template <typename T, std::size_t N>
  std::string_view Pick(const T (&items)[N]) {
    return items[Next() % N];
  }

 private:
  // Every page function makes its own Generator, so a page does not depend on which pages were
  // generated before it.
  std::uint32_t state_ = 20261218u;
};

// Each line is converted as it is added, so the page's size is counted in code page 932 bytes.
void Line(std::string& out, std::string_view utf8) {
  out.append(Utf8ToCp932(utf8));
  out.append("\r\n");
}

// No padding: 7 gives "7", so callers that need a fixed width add an offset such as 10000.
std::string Num(std::uint32_t v) { return std::to_string(v); }

// Leaves HTML and BODY open for the caller to close. The charset named here has to agree with the
// conversion in Line, since a parser may choose its decoding from it.
void Head(std::string& out, std::string_view title) {
  Line(out, "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">");
  Line(out, "<HTML>");
  Line(out, "<HEAD>");
  Line(out, "<META http-equiv=\"Content-Type\" content=\"text/html; charset=Shift_JIS\">");
  Line(out, "<TITLE>" + std::string(title) + "</TITLE>");
  Line(out, "<LINK rel=\"stylesheet\" href=\"../css/trc.css\" type=\"text/css\">");
  Line(out, "</HEAD>");
  Line(out, "<BODY bgcolor=\"#FFFFFF\" text=\"#000000\" link=\"#0000CC\">");
}

}  // namespace

// The target is a threshold, not an exact size: entries are added until the page reaches it, and
// the closing lines come on top.
std::string ListPage(std::size_t targetBytes) {
  Generator g;
  std::string u;
  // The spare 4096 bytes hold the last entry and the closing lines, so the string need not grow
  // again.
  u.reserve(targetBytes + 4096);
  Head(u, "新刊案内　第１２３４号　文学・評論");
  Line(u, "<TABLE width=\"100%\" border=\"0\" cellspacing=\"0\" cellpadding=\"2\">");
  Line(u,
       "<TR><TD bgcolor=\"#336699\"><font class=ym "
       "color=\"#FFFFFF\">第１２３４号&nbsp;&nbsp;2026年12月18日発行</font></TD></TR>");
  Line(u, "</TABLE>");
  Line(u, "<font class=tl>【新刊】文学・評論</font><BR>");
  Line(u, "<TABLE width=\"100%\" border=\"0\">");
  // The size is tested only between entries, so the last one is complete. A target smaller than
  // the heading gives a page with no books.
  for (std::uint32_t book = 1; u.size() < targetBytes; ++book) {
    // Ranges are 10000 to 99998, 100 to 998 and 0 to 9, which keeps the digit groups 5, 3 and 1
    // long. The last digit is drawn, not computed as a check digit. The link and the list line
    // share this value.
    std::string isbn =
        "4-" + Num(10000 + g.Next() % 89999) + "-" + Num(100 + g.Next() % 899) + "-" + Num(g.Next() % 10);
    Line(u, "<TR>");
    Line(u, "  <TD valign=\"top\" nowrap><font class=zk>" + Num(book) + ".</font></TD>");
    Line(u, "  <TD><a href=\"/trc-japa/shinkan/detail/" + isbn + ".html\" target=\"_blank\">" +
                std::string(g.Pick(kTitles)) + std::string(g.Pick(kSeries)) + "</a><BR>");
    Line(u, "  " + std::string(g.Pick(kAuthors)) + "&nbsp;&nbsp;" + std::string(g.Pick(kPublishers)) + "<BR>");
    // Five fields split by ";": author, publisher, price, classification, ISBN. Author and
    // publisher are drawn afresh and may differ from the line above. The remainder is taken before
    // the multiplication, so a draw of 57 gives 17 * 100 + 800 = 2500; prices run from 800 to
    // 4700.
    Line(u, "  " + std::string(g.Pick(kAuthors)) + ";" + std::string(g.Pick(kPublishers)) + ";" +
                Num(800 + g.Next() % 40 * 100) + "円;" + Num(g.Next() % 999) + "." + Num(g.Next() % 10) + ";" + isbn);
    Line(u, "  </TD>");
    Line(u, "</TR>");
  }
  Line(u, "</TABLE>");
  Line(u, "<HR size=\"1\" noshade>");
  Line(u, "<font class=\"small\">Copyright &copy; 2026 TRC Library Service Inc. All rights reserved.</font>");
  Line(u, "</BODY>");
  Line(u, "</HTML>");
  return u;
}

std::string DetailPage(std::size_t targetBytes) {
  Generator g;
  std::string u;
  u.reserve(targetBytes + 4096);
  Head(u, "新刊案内　書誌詳細");
  // Two identical navigation tables without any draws; the title's table then comes third on the
  // page.
  for (int t = 0; t < 2; ++t) {
    Line(u, "<TABLE width=\"100%\" border=\"0\" cellspacing=\"0\"><TR>");
    Line(u, "  <TD><a href=\"/trc-japa/index.htm\"><img src=\"../img/logo.gif\" alt=\"TRC\" border=\"0\"></a></TD>");
    Line(u,
         "  <TD align=\"right\"><a href=\"/trc-japa/shinkan.htm\">新刊案内トップ</a>&nbsp;|&nbsp;<a "
         "href=\"/\">ホーム</a></TD>");
    Line(u, "</TR></TABLE>");
  }
  Line(u, "<TABLE width=\"600\" border=\"0\" cellpadding=\"4\">");
  Line(u, "<TR><TD><font class=ym>文学・評論</font></TD></TR>");
  Line(u, "<TR><TD><font class=tl><B>" + std::string(g.Pick(kTitles)) + "</B> -- 新装版 --</font></TD></TR>");
  Line(u, "<TR><TD>" + std::string(g.Pick(kAuthors)) + "<BR>" + std::string(g.Pick(kPublishers)) + "</TD></TR>");
  Line(u, "</TABLE>");
  Line(u, "<TABLE width=\"600\" border=\"1\" cellpadding=\"4\">");
  // Prices run from 1000 to 3900 in steps of 100, and page counts from 100 to 499.
  Line(u, "<TR><TD><font class=zk>本体" + Num(1000 + g.Next() % 30 * 100) + "円 20cm " + Num(100 + g.Next() % 400) +
              "p " + std::string(g.Pick(kSeries)) + "</font></TD></TR>");
  Line(u, "<TR><TD>分類：913.6</TD></TR>");
  Line(u, "<TR><TD>4-" + Num(10000 + g.Next() % 89999) + "-123-4 &lt;新装版&gt;</TD></TR>");
  Line(u, "</TABLE>");
  Line(u, "<TABLE width=\"600\" border=\"0\" cellpadding=\"4\"><TR><TD>");
  // Stops 400 bytes early to leave room for the closing lines: with the default target of 10240
  // the notes end once the page holds 9840 bytes or more.
  while (u.size() < targetBytes - 400) {
    Line(u, "    " + std::string(g.Pick(kNotes)) + "&nbsp;" + std::string(g.Pick(kNotes)) + "<BR>");
  }
  Line(u, "</TD></TR></TABLE>");
  Line(u, "<HR size=\"1\" noshade>");
  Line(u, "<font class=\"small\">Copyright &copy; 2026 TRC Library Service Inc.</font>");
  Line(u, "</BODY>");
  Line(u, "</HTML>");
  return u;
}

}  // namespace sorvik::bench
