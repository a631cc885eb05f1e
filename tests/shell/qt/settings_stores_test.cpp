// The ticks, the active page and the placement, as stored between starts.
#include <gmock/gmock.h>
#include <unistd.h>

#include <QSettings>
#include <QWidget>

#include "books/categories.h"
#include "fake_main_window_view.h"
#include "shell/category_selection.h"
#include "shell/form_storage.h"
#include "shell/qt/form_placement.h"
#include "support/settings/ini_file.h"
#include "test_env.h"

namespace sorvik {
namespace {

// Checks what the tick, page and placement stores leave behind and read back. The tick tests work
// on a plain vector of booleans and a trc.ini in a directory named for the test: a table of ini
// texts feeds the load, and the save tests read the file back by key or as whole bytes. The page
// test drives TFormStorage through a fake view, whose page value takes the place of a tab control.
// The placement test saves from one real widget and restores into another, with QSettings between
// them.
struct TicksCase {
  const char* name;
  const char* ini;
  std::vector<int> unticked;
  // GoogleTest finds this by the argument's type, so a failing row is reported by its name and not
  // as raw bytes.
  friend void PrintTo(const TicksCase& c, std::ostream* os) { *os << c.name; }
};

class StoredTicks : public testing::TestWithParam<TicksCase> {};

TEST_P(StoredTicks, ApplyOverAllTicked) {
  auto dir = test::MakeDir("ticks");
  auto ini = (dir / "trc.ini").string();
  // An empty text writes no file, so the NoIni row loads from a path where nothing exists.
  if (*GetParam().ini) test::WriteBytes(ini, GetParam().ini);
  // With everything ticked at first, an unticked index can come from the ini alone. In
  // CountThreeOneFalse, entries 1 and 5 are both False, but count=3 covers 0 to 2, so the result
  // is {1}.
  std::vector<bool> ticks(40, true);
  LoadCategorySelection(ticks, ini);
  std::vector<int> unticked;
  for (int i = 0; i < 40; ++i)
    if (!ticks[i]) unticked.push_back(i);
  EXPECT_EQ(unticked, GetParam().unticked);
}

// A present entry unticks unless it reads exactly "True", so "true", an empty value and "1" untick
// 0, 1 and 2, while items without an entry stay ticked. A count that is no number applies nothing.
// With count=99, entry 39 still applies and entry 50 lies past the 40 items.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredTicks,
    testing::Values(
        TicksCase{"NoIni", "", {}},
        TicksCase{"CountThreeOneFalse", "[Setting]\r\ncount=3\r\nChecked1=False\r\nChecked5=False\r\n", {1}},
        TicksCase{"CapitalTrueIsNotTrue", "[Setting]\r\ncount=40\r\nChecked5=TRUE\r\n", {5}},
        TicksCase{
            "SmallTrueEmptyAndOne", "[Setting]\r\ncount=40\r\nChecked0=true\r\nChecked1=\r\nChecked2=1\r\n", {0, 1, 2}},
        TicksCase{"CountNoNumber", "[Setting]\r\ncount=abc\r\nChecked0=False\r\n", {}},
        TicksCase{"CountAboveTheList", "[Setting]\r\ncount=99\r\nChecked39=False\r\nChecked50=False\r\n", {39}}),
    [](const auto& info) { return info.param.name; });

TEST(StoredTicks, SaveWritesCountAndOneEntryPerItem) {
  auto dir = test::MakeDir("save");
  auto ini = (dir / "trc.ini").string();
  std::vector<bool> ticks(40, true);
  ticks[7] = false;
  SaveCategorySelection(ticks, ini);
  EXPECT_EQ(ReadProfileString(ini, "Setting", "count", ""), "40");
  EXPECT_EQ(ReadProfileString(ini, "Setting", "Checked7", ""), "False");
  EXPECT_EQ(ReadProfileString(ini, "Setting", "Checked39", ""), "True");
  // Entries run from 0 to 39, so the default coming back for 40 shows that none was written past
  // the end.
  EXPECT_EQ(ReadProfileString(ini, "Setting", "Checked40", "none"), "none");
}

TEST(StoredTicks, SaveReplacesTheStoredTicksAndKeepsTheRestOfTheFile) {
  auto dir = test::MakeDir("resave");
  auto ini = (dir / "trc.ini").string();
  test::WriteBytes(
      ini, "[Site]\r\nRoot=http://x\r\n[Setting]\r\ncount=3\r\nChecked1=False\r\n[TFormDLL]\r\nFormVersion=0\r\n");
  std::vector<bool> ticks(40, true);
  ticks[2] = false;
  SaveCategorySelection(ticks, ini);
  // Checked1 was in the file already and is expected to keep its line, with its value replaced;
  // the new entries follow it in index order. That is why the loop passes over 1.
  std::string expected = "[Site]\r\nRoot=http://x\r\n[Setting]\r\ncount=40\r\nChecked1=True\r\n";
  for (int i = 0; i < 40; ++i) {
    if (i != 1) expected += "Checked" + std::to_string(i) + (i == 2 ? "=False\r\n" : "=True\r\n");
  }
  EXPECT_EQ(test::ReadBytes(ini), expected + "[TFormDLL]\r\nFormVersion=0\r\n");
}

TEST(StoredTicks, AnUnwritableIniRaisesTheWriteError) {
  auto dir = test::MakeDir("unwritable");
  // A directory under the ini's name makes the write fail whatever rights the test runs with.
  std::filesystem::create_directory(dir / "trc.ini");
  EXPECT_THROW(SaveCategorySelection(std::vector<bool>(1, true), (dir / "trc.ini").string()), IniWriteError);
}

TEST(FormStorage, KeepsTheActivePageByItsName) {
  auto dir = test::MakeDir("page");
  auto ini = (dir / "trc.ini").string();
  test::TFakeMainWindowView view;
  view.page = kRunPage;
  TFormStorage store(view, ini);
  store.Save();
  EXPECT_EQ(ReadProfileString(ini, "TFormDLL", "PageControl1_ActivePage", ""), "TabSheet1");
  EXPECT_EQ(ReadProfileString(ini, "TFormDLL", "FormVersion", ""), "0");
  // Moves the view off the stored page, so the next check passes only if Restore moves it back.
  view.page = kSettingsPage;
  store.Restore();
  EXPECT_EQ(view.page, kRunPage);
  // A name that names no page leaves the page shown.
  WriteProfileString(ini, "TFormDLL", "PageControl1_ActivePage", "TabSheet3");
  store.Restore();
  EXPECT_EQ(view.page, kRunPage);
}

TEST(FormPlacement, StoresTheSevenValuesAndRestoresPositionAndSize) {
  QWidget w;
  w.setMinimumSize(250, 150);
  w.setGeometry(40, 50, 300, 200);
  TFormPlacement placement(w, "TFormDLL");
  placement.Save();
  QSettings settings("Tavrel", "Quirvo");
  settings.beginGroup("TFormDLL");
  for (const char* key : {"FormVersion", "Flags", "ShowCmd", "PixelsPerInch", "MinMaxPos", "NormPos", "Visible"}) {
    EXPECT_TRUE(settings.contains(key)) << key;
  }
  // The record holds left, top, right and bottom: 40 + 300 = 340 and 50 + 200 = 250.
  EXPECT_EQ(settings.value("NormPos").toString(), "40,50,340,250");
  settings.endGroup();
  QWidget other;
  other.setMinimumSize(250, 150);
  TFormPlacement(other, "TFormDLL").Restore();
  EXPECT_EQ(other.size(), QSize(300, 200));
  EXPECT_EQ(other.pos(), QPoint(40, 50));
}

}  // namespace
}  // namespace sorvik
