// The named references a page may use and the byte each numeric value decodes to.
#include "htmlpars/entity_table.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <string>

#include "htmlpars/html_nodes.h"
#include "support/text/number_text.h"

namespace sorvik {
namespace {

// Checks the entity table against fixed values and against the byte map. CodeOf turns a
// replacement such as "&#169;" into its number by dropping two characters in front and one behind,
// hence the length of size minus 3. The table tests compare that number with an entry's position
// or name. The decoding test sends each name through a text node and looks the same number up in
// CharCodeMap, so table, decoder and map must agree.
int CodeOf(const TEntity& e) {
  std::string_view r = e.Replacement;
  EXPECT_TRUE(r.starts_with("&#") && r.ends_with(";")) << r;
  return ReadInt(r.substr(2, r.size() - 3), -1);
}

TEST(EntityTable, MarkupEntitiesFirstThenLatin1InCodePointOrder) {
  ASSERT_EQ(EntityTable.size(), 100u);
  EXPECT_EQ(EntityTable[0].Entity, "&quot;");
  EXPECT_EQ(EntityTable[1].Entity, "&amp;");
  EXPECT_EQ(EntityTable[2].Entity, "&lt;");
  EXPECT_EQ(EntityTable[3].Entity, "&gt;");
  EXPECT_EQ(EntityTable[4].Entity, "&nbsp;");
  EXPECT_EQ(EntityTable[99].Entity, "&yuml;");
  const int markup[] = {34, 38, 60, 62};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(CodeOf(EntityTable[i]), markup[i]);
  // From index 4 on, code minus index is 156: index 4 gives 160 and index 99 gives 255. A missing
  // or swapped entry breaks the sum.
  for (int i = 4; i < 100; ++i) EXPECT_EQ(CodeOf(EntityTable[i]), 156 + i) << EntityTable[i].Entity;
}

TEST(EntityTable, WellKnownNamesCarryTheirCodePoints) {
  struct Known {
    std::string_view entity;
    const char* replacement;
  };
  const Known known[] = {{"&copy;", "&#169;"},   {"&reg;", "&#174;"},   {"&times;", "&#215;"},  {"&eacute;", "&#233;"},
                         {"&Eacute;", "&#201;"}, {"&szlig;", "&#223;"}, {"&divide;", "&#247;"}, {"&iexcl;", "&#161;"}};
  for (const Known& k : known) {
    auto it =
        std::find_if(EntityTable.begin(), EntityTable.end(), [&](const TEntity& e) { return e.Entity == k.entity; });
    ASSERT_NE(it, EntityTable.end()) << k.entity;
    EXPECT_EQ(it->Replacement, k.replacement);
  }
}

TEST(EntityTable, EveryEntryDecodesToItsCodePointsByte) {
  for (const TEntity& e : EntityTable) {
    THTMLNodeList list;
    list.PushText(e.Entity);
    const auto text = AsText(list[0]);
    ASSERT_EQ(text->Text.size(), 1u) << e.Entity;
    EXPECT_EQ(static_cast<unsigned char>(text->Text[0]), CharCodeMap[CodeOf(e)]) << e.Entity;
  }
}

TEST(CharCodeMap, ControlsAndNoBreakSpaceBecomeBlanksAllElseItself) {
  EXPECT_EQ(CharCodeMap[0], 0x20);
  EXPECT_EQ(CharCodeMap[10], 0x20);
  EXPECT_EQ(CharCodeMap[31], 0x20);
  EXPECT_EQ(CharCodeMap[32], 32);
  EXPECT_EQ(CharCodeMap[65], 65);
  EXPECT_EQ(CharCodeMap[127], 127);
  EXPECT_EQ(CharCodeMap[159], 159);
  EXPECT_EQ(CharCodeMap[160], 0x20);
  EXPECT_EQ(CharCodeMap[161], 161);
  EXPECT_EQ(CharCodeMap[255], 255);
}

}  // namespace
}  // namespace sorvik
