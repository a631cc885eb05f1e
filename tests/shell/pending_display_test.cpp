// Held-back memo lines, activity and progress as the window finally gets them, a full memo too.
#include "shell/pending_display.h"

#include <gmock/gmock.h>

#include <stdexcept>

#include "fake_main_window_view.h"

namespace sorvik {
namespace {

using testing::ElementsAreArray;

struct MemoRoomRow {
  const char* name;
  std::size_t room;                 // lines the memo takes before it refuses one
  std::vector<std::string> before;  // the memo's lines as the showing starts
  std::vector<std::string> added;   // held back, in order
  std::vector<std::string> after;   // the memo's lines afterwards
  bool refused;                     // the showing ends in the memo's exception
  friend void PrintTo(const MemoRoomRow& r, std::ostream* os) { *os << r.name; }
};

const MemoRoomRow kMemoRoomRows[] = {
    {"RoomForEveryLine", 10, {"a"}, {"b", "c"}, {"a", "b", "c"}, false},
    // As a book's title always was: the full memo is emptied and the line added again.
    {"AFullMemoIsEmptiedAndTakesTheLine", 2, {"a", "b"}, {"c", "d"}, {"c", "d"}, false},
    {"ALineEvenTheEmptyMemoRefuses", 0, {"a"}, {"b", "c"}, {}, true},
};

class MemoRoom : public testing::TestWithParam<MemoRoomRow> {};

TEST_P(MemoRoom, TheLinesTheWindowEndsWithAndTheRestStillShown) {
  const MemoRoomRow& row = GetParam();
  test::TFakeMainWindowView view;
  view.memo = row.before;
  view.memoRoom = row.room;
  TPendingDisplay pending;
  for (const std::string& line : row.added) pending.MemoAdd(line);
  pending.SetActivity("activity");
  pending.SetProgress(3, 4);
  if (row.refused) {
    EXPECT_THROW(pending.ShowOn(view), std::runtime_error);
  } else {
    EXPECT_NO_THROW(pending.ShowOn(view));
  }
  EXPECT_THAT(view.memo, ElementsAreArray(row.after));
  EXPECT_EQ(view.activity, "activity");
  EXPECT_EQ(view.progressDone, 3);
  EXPECT_EQ(view.progressTotal, 4);
  // Shown once: a second showing has nothing left to give.
  EXPECT_TRUE(pending.Empty());
  view.memo = {"kept"};
  view.activity = "kept";
  pending.ShowOn(view);
  EXPECT_THAT(view.memo, ElementsAreArray({"kept"}));
  EXPECT_EQ(view.activity, "kept");
}

INSTANTIATE_TEST_SUITE_P(Rows, MemoRoom, testing::ValuesIn(kMemoRoomRows),
                         [](const testing::TestParamInfo<MemoRoomRow>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sorvik
