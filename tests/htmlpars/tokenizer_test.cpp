// The tokenizer's scan: which tags and text runs a page's lines give, field by field.
#include <gmock/gmock.h>

#include <ostream>
#include <string>
#include <vector>

#include "htmlpars/html_parser.h"
#include "test_env.h"

namespace sorvik {
namespace {

using test::Sj;

// A node as the test writes it down: a tag (Name, Raw, attributes) or a text run (Text, Raw).
struct Param {
  // For href="x y.html" these hold HREF, x y.html without its quotes, and the whole attribute as
  // written.
  std::string key, value, raw;
  bool operator==(const Param&) const = default;
};

// One flat type for both kinds lets a whole page be compared with a single ==. The flag keeps a
// tag named "X" apart from a text "X"; a text run leaves params empty.
struct Node {
  bool tag = false;
  std::string first;  // Name of a tag, Text of a text run
  std::string raw;
  std::vector<Param> params;
  bool operator==(const Node&) const = default;
  // GoogleTest finds this through the argument's type. PrintToString quotes and escapes each
  // field, so line feeds and trailing blanks show in a failure message.
  friend void PrintTo(const Node& n, std::ostream* os) {
    *os << (n.tag ? "TAG " : "TEXT ") << testing::PrintToString(n.first) << " raw=" << testing::PrintToString(n.raw);
    for (const Param& p : n.params) {
      *os << " [" << testing::PrintToString(p.key) << "=" << testing::PrintToString(p.value)
          << " raw=" << testing::PrintToString(p.raw) << "]";
    }
  }
};

Node Tag(std::string name, std::string raw, std::vector<Param> params = {}) {
  return {true, std::move(name), std::move(raw), std::move(params)};
}
Node Text(std::string text, std::string raw) { return {false, std::move(text), std::move(raw), {}}; }

std::vector<Node> NodesOf(const THTMLParser& parser) {
  std::vector<Node> out;
  for (const THTMLNode& n : parser.Items) {
    if (const auto t = AsTag(n)) {
      Node node = Tag(std::string(t->Name), std::string(t->Raw));
      for (const THTMLParam& p : t->Params)
        node.params.push_back({std::string(p.Key), std::string(p.Value), std::string(p.Raw)});
      out.push_back(std::move(node));
    } else if (const auto x = AsText(n)) {
      out.push_back(Text(std::string(x->Text), std::string(x->Raw)));
    }
  }
  return out;
}

// Lines go in without line ends; the line feeds seen in Raw are added by the parser.
std::vector<Node> Tokenise(const std::vector<std::string>& lines) {
  THTMLParser parser;
  for (const std::string& line : lines) parser.Lines.Add(line);
  parser.Parse();
  return NodesOf(parser);
}

struct Row {
  const char* name;
  std::vector<std::string> lines;
  std::vector<Node> expected;
  friend void PrintTo(const Row& r, std::ostream* os) { *os << r.name; }
};

class TokenizerTable : public testing::TestWithParam<Row> {};

TEST_P(TokenizerTable, GivesExpectedNodes) { EXPECT_EQ(Tokenise(GetParam().lines), GetParam().expected); }

// Only double quotes hold a value together: 'x y.html' in single quotes splits at the blank into
// two attributes, and the quote marks stay. Blanks separate attributes but a tab does not, so
// "td\tx=1" is all name. A line break inside a tag adds nothing, which joins "font" and "class=zk"
// into one name. A single quote mark as the whole value is kept, as it cannot both open and close.
const Row kTags[] = {
    {"LowerCaseFontWithClass", {"<font class=ym>"}, {Tag("FONT", "font class=ym", {{"CLASS", "ym", "class=ym"}})}},
    {"DoubleQuotedHrefKeepsItsBlank",
     {R"(<a href="x y.html">)"},
     {Tag("A", R"(a href="x y.html")", {{"HREF", "x y.html", R"(href="x y.html")"}})}},
    {"SingleQuotedHrefSplitsAtTheBlank",
     {"<a href='x y.html'>"},
     {Tag("A", "a href='x y.html'", {{"HREF", "'x", "href='x"}, {"Y.HTML'", "", "y.html'"}})}},
    {"EndTagsKeepTheirSlash", {"</TABLE><br></a>"}, {Tag("/TABLE", "/TABLE"), Tag("BR", "br"), Tag("/A", "/a")}},
    {"AttributeWithoutEqualsIsAllKey", {"<td nowrap>"}, {Tag("TD", "td nowrap", {{"NOWRAP", "", "nowrap"}})}},
    {"AttributeEndingInEqualsHasEmptyValue", {"<td width=>"}, {Tag("TD", "td width=", {{"WIDTH", "", "width="}})}},
    {"LoneDoubleQuoteValueIsKept", {R"(<td x=">)"}, {Tag("TD", R"(td x=")", {{"X", "\"", R"(x=")"}})}},
    {"EmptyQuotedValue", {R"(<td x="">)"}, {Tag("TD", R"(td x="")", {{"X", "", R"(x="")"}})}},
    {"OnlyTheFirstEqualsSplits",
     {R"(<a href="?a=1">)"},
     {Tag("A", R"(a href="?a=1")", {{"HREF", "?a=1", R"(href="?a=1")"}})}},
    {"ReferencesInValuesStayEncoded",
     {"<a href=?a=1&amp;b=2>"},
     {Tag("A", "a href=?a=1&amp;b=2", {{"HREF", "?a=1&amp;b=2", "href=?a=1&amp;b=2"}})}},
    {"BlankRunsGiveNoEmptyAttributes",
     {"<td  a=1   b=2 >"},
     {Tag("TD", "td  a=1   b=2 ", {{"A", "1", "a=1"}, {"B", "2", "b=2"}})}},
    {"TabBelongsToTheName", {"<td\tx=1>"}, {Tag("TD\tX=1", "td\tx=1")}},
    {"TagAcrossTwoLinesRunsTogether", {"<font", "class=zk>"}, {Tag("FONTCLASS=ZK", "fontclass=zk")}},
    {"CommentIsAnOrdinaryTag",
     {"<!-- note -->"},
     {Tag("!--", "!-- note --", {{"NOTE", "", "note"}, {"--", "", "--"}})}},
    // Upper-casing is byte-wise: the second byte of "ヂ" (0x83 0x61) is an "a" to it, so the key
    // changes; values never do.
    {"UpperCaseIsByteWiseInKeysOnly",
     {Sj("<x ヂ=ヂ>")},
     {Tag("X", Sj("x ヂ=ヂ"), {{Sj("ア"), Sj("ヂ"), Sj("ヂ=ヂ")}})}},
    {"LessThanInsideTagIsDropped", {"<a <b>"}, {Tag("A", "a b", {{"B", "", "b"}})}},
    {"EmptyTag", {"<>"}, {Tag("", "")}},
};
INSTANTIATE_TEST_SUITE_P(Tags, TokenizerTable, testing::ValuesIn(kTags), [](const auto& i) { return i.param.name; });

// A line feed follows each line that leaves a text run open, so "a" and "  b" give Raw "a\n  b\n"
// and, once reduced, "a b ". A tag on the same line closes the run before that line feed is added,
// and empty lines before the run's first byte add none. A stray ">" gives an empty tag at once but
// does not end the text around it: both blanks of "a > b" meet in Raw, and the text node comes
// after the tag.
const Row kText[] = {
    {"LineBreaksAndBlankRunsReduced",
     {"<td>", "a", "  b", "</td>"},
     {Tag("TD", "td"), Text("a b ", "a\n  b\n"), Tag("/TD", "/td")}},
    {"TextEndingOnTheTagsLineHasNoLineFeed",
     {"<td>", "a", "  b</td>"},
     {Tag("TD", "td"), Text("a b", "a\n  b"), Tag("/TD", "/td")}},
    {"IndentationIsASingleBlank",
     {"<tr>", "    <td>", "\t<td>"},
     {Tag("TR", "tr"), Text(" ", "    "), Tag("TD", "td"), Text("\t", "\t"), Tag("TD", "td")}},
    {"LinesBeforeTheFirstByteGiveNoLineFeed", {"<br>", "", "", "x"}, {Tag("BR", "br"), Text("x ", "x\n")}},
    {"StrayGreaterThanGivesEmptyTagThenText", {"a > b"}, {Tag("", ""), Text("a b ", "a  b\n")}},
    {"JapaneseTextAndFullWidthBlankKept",
     {Sj("<font class=ym>新刊　案内</font>")},
     {Tag("FONT", "font class=ym", {{"CLASS", "ym", "class=ym"}}), Text(Sj("新刊　案内"), Sj("新刊　案内")),
      Tag("/FONT", "/font")}},
    {"ReferencesDecodedInText", {"a&amp;b&lt;c"}, {Text("a&b<c ", "a&amp;b&lt;c\n")}},
};
INSTANTIATE_TEST_SUITE_P(Text, TokenizerTable, testing::ValuesIn(kText), [](const auto& i) { return i.param.name; });

// At the end of the page an open tag is still given out if it has any bytes, while a bare "<" is
// dropped. The text before it has been closed by then, so "x " has no line feed.
const Row kPageEnds[] = {
    {"EmptyPage", {}, {}},
    {"OnlyEmptyLines", {"", ""}, {}},
    {"PageEndingInsideATagStillYieldsIt",
     {"x<a href=1", "y=2"},
     {Text("x", "x"), Tag("A", "a href=1y=2", {{"HREF", "1y=2", "href=1y=2"}})}},
    {"BareLessThanAtTheEndYieldsNothing", {"x <"}, {Text("x ", "x ")}},
    {"TextAfterTheLastTag", {"<b>", "x"}, {Tag("B", "b"), Text("x ", "x\n")}},
};
INSTANTIATE_TEST_SUITE_P(PageEnds, TokenizerTable, testing::ValuesIn(kPageEnds),
                         [](const auto& i) { return i.param.name; });

TEST(THTMLParser, ParsingTwiceAppendsEveryNodeAgain) {
  THTMLParser parser;
  parser.Lines.Add("<p>a");
  parser.Lines.Add("b<");  // ends inside a tag: the second run must not inherit that state
  parser.Parse();
  std::vector<Node> once = NodesOf(parser);
  // The closing "<" yields no node, and it ends the text on its own line, so "b" has no line feed
  // after it.
  ASSERT_EQ(once, (std::vector<Node>{Tag("P", "p"), Text("a b", "a\nb")}));
  parser.Parse();
  std::vector<Node> twice = once;
  // The source range must lie in another vector, since inserting a vector's own elements into
  // itself this way is undefined.
  twice.insert(twice.end(), once.begin(), once.end());
  EXPECT_EQ(NodesOf(parser), twice);
}

TEST(THTMLParser, NodesOutliveLaterAppends) {
  // Items grows while nodes are added; fields read after parsing must still be the page's bytes.
  THTMLParser parser;
  for (int i = 0; i < 2000; ++i)
    parser.Lines.Add("<a href=\"p" + std::to_string(i) + ".html\">" + std::to_string(i) + "</a>");
  parser.Parse();
  ASSERT_EQ(parser.Items.size(), 6000u);
  const auto last = AsTag(parser.Items[5997]);
  ASSERT_TRUE(last.has_value());
  ASSERT_EQ(last->Params.size(), 1u);
  EXPECT_EQ(std::string_view(last->Params[0].Value), "p1999.html");
  const auto text = AsText(parser.Items[1]);
  ASSERT_TRUE(text.has_value());
  EXPECT_EQ(std::string_view(text->Text), "0");
}

TEST(THTMLNodes, ManyAttributesAllKeptInOrder) {
  // More attributes than a tag usually has, some quoted with blanks inside.
  std::string raw = "td";
  for (int i = 0; i < 40; ++i) raw += i % 3 ? " k" + std::to_string(i) + "=v" : " q=\"a " + std::to_string(i) + "\"";
  THTMLNodeList list;
  list.PushTag(raw);
  const auto tag = AsTag(list[0]);
  ASSERT_EQ(tag->Params.size(), 40u);
  EXPECT_EQ(tag->Params[0].Value, "a 0");
  EXPECT_EQ(tag->Params[1].Key, "K1");
  EXPECT_EQ(tag->Params[39].Value, "a 39");
}

TEST(THTMLNodes, EachTagHasOnlyItsOwnAttributes) {
  // Attributes of all tags lie in one store; a tag's range must not reach its neighbours'.
  THTMLNodeList list;
  list.PushTag("a href=x title=y");
  list.PushText("t");
  list.PushTag("br");
  list.PushTag("img src=z");
  EXPECT_EQ(AsTag(list[0])->Params.size(), 2u);
  EXPECT_EQ(AsTag(list[2])->Name, "BR");
  EXPECT_TRUE(AsTag(list[2])->Params.empty());
  ASSERT_EQ(AsTag(list[3])->Params.size(), 1u);
  EXPECT_EQ(AsTag(list[3])->Params[0].Value, "z");
}

}  // namespace
}  // namespace sorvik
