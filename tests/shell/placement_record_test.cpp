// The window placement record: its four-number texts and its values through the placement store.
#include "shell/placement_record.h"

#include <gmock/gmock.h>

namespace sorvik {
namespace {

// Runs a table of texts through ParseEdges, where a row without edges means the text must be
// refused, and then passes whole records through a placement store. The store cases check both
// directions: the exact text written for each value, and what ReadPlacementRecord makes of stored
// text, usable or not. They share one subkey, so SetUp blanks the seven values before each case
// and nothing stored by one can decide the result of another.
struct EdgesRow {
  const char* name;
  const char* text;
  std::optional<TEdges> edges;
  friend void PrintTo(const EdgesRow& row, std::ostream* os) { *os << row.name; }
};

class EdgesTexts : public testing::TestWithParam<EdgesRow> {};

TEST_P(EdgesTexts, ReadsFourIntegersAndNothingElse) {
  EXPECT_EQ(ParseEdges(GetParam().text), GetParam().edges);
  if (GetParam().edges) {
    // Compares the numbers after a second pass and not the text, because blanks are not kept: "
    // 40, 50 ,340\t,250 " has to come back only as 40, 50, 340, 250.
    EXPECT_EQ(ParseEdges(EdgesText(*GetParam().edges)), GetParam().edges);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, EdgesTexts,
    testing::Values(EdgesRow{"AsWritten", "168,102,536,339", TEdges{168, 102, 536, 339}},
                    EdgesRow{"Negative", "-1,-1,-1,-1", TEdges{-1, -1, -1, -1}},
                    EdgesRow{"BlanksAroundEach", " 40, 50 ,340\t,250 ", TEdges{40, 50, 340, 250}},
                    EdgesRow{"Three", "1,2,3", std::nullopt}, EdgesRow{"Five", "1,2,3,4,5", std::nullopt},
                    EdgesRow{"AnEmptyOne", "1,,3,4", std::nullopt}, EdgesRow{"NoNumber", "a,b,c,d", std::nullopt},
                    EdgesRow{"TrailingText", "1,2,3,4px", std::nullopt}, EdgesRow{"Empty", "", std::nullopt},
                    EdgesRow{"BeyondInt", "1,2,3,99999999999", std::nullopt}),
    [](const auto& info) { return std::string(info.param.name); });

// A subkey of its own, so no window's record is touched.
class PlacementRecordStore : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"FormVersion", "Flags", "ShowCmd", "PixelsPerInch", "MinMaxPos", "NormPos", "Visible"})
      store_.Write(name, "");
  }
  TPlacementStore store_{"PlacementRecordTest"};
};

TEST_F(PlacementRecordStore, WritesTheSevenValuesAndReadsThemBack) {
  // MinMaxPosition is not set here, so the "-1,-1,-1,-1" expected below is what an untouched
  // record is written with.
  TPlacementRecord record;
  record.NormalPosition = TEdges{40, 50, 340, 250};
  record.Show = TShowState::Maximized;
  record.Flags = 2;
  record.Visible = false;
  WritePlacementRecord(store_, record);
  EXPECT_EQ(store_.Read("FormVersion"), "0");
  EXPECT_EQ(store_.Read("Flags"), "2");
  EXPECT_EQ(store_.Read("ShowCmd"), "3");
  EXPECT_EQ(store_.Read("PixelsPerInch"), "96");
  EXPECT_EQ(store_.Read("MinMaxPos"), "-1,-1,-1,-1");
  EXPECT_EQ(store_.Read("NormPos"), "40,50,340,250");
  EXPECT_EQ(store_.Read("Visible"), "0");

  const TPlacementRecord back = ReadPlacementRecord(store_);
  EXPECT_EQ(back.NormalPosition, record.NormalPosition);
  EXPECT_EQ(back.Show, TShowState::Maximized);
  EXPECT_EQ(back.MinMaxPosition, (TEdges{-1, -1, -1, -1}));
  EXPECT_EQ(back.Flags, 2u);
  EXPECT_FALSE(back.Visible);
}

TEST_F(PlacementRecordStore, NothingUsableStoredRestoresNothing) {
  EXPECT_EQ(ReadPlacementRecord(store_).NormalPosition, std::nullopt);
  // A rectangle without a width or a height, and a show command the record does not know.
  for (const char* normal : {"40,50,40,250", "40,50,340,50", "340,50,40,250"}) {
    // The width is right minus left: 40 - 40 = 0 in the first text and 40 - 340 = -300 in the
    // third; the second has the height 50 - 50 = 0. Each holds four integers, so it is the reading
    // of the record that has to turn them down.
    store_.Write("NormPos", normal);
    EXPECT_EQ(ReadPlacementRecord(store_).NormalPosition, std::nullopt) << normal;
  }
  // NormPos still holds the last refused rectangle, so these checks also show that the show
  // command is read even when there is no usable position.
  store_.Write("ShowCmd", "7");
  EXPECT_EQ(ReadPlacementRecord(store_).Show, TShowState::Normal);
  store_.Write("ShowCmd", "2");
  EXPECT_EQ(ReadPlacementRecord(store_).Show, TShowState::Minimized);
}

}  // namespace
}  // namespace sorvik
