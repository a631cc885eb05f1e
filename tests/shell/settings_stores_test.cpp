// The ticks, the active page and the placement, as stored between starts.
#include <gmock/gmock.h>
#include <unistd.h>

#include <QListWidget>
#include <QSettings>
#include <QTabWidget>

#include "books/categories.h"
#include "shell/category_selection.h"
#include "shell/form_placement.h"
#include "shell/form_storage.h"
#include "support/ini_file.h"
#include "test_env.h"

namespace sorvik {
namespace {

// Tests the stores against real Qt widgets: ticks are the check states of a QListWidget, and the
// active page is the current tab of a QTabWidget. The load table starts from a fully ticked list
// and collects the indexes that the ini unticked. The save tests set a list up, store it, and
// compare the ini by key or byte for byte. Page and placement are saved, then restored after the
// state has changed or into a fresh widget, so a restore that did nothing would fail.
struct TicksCase {
  const char* name;
  const char* ini;
  std::vector<int> unticked;
  // Names the row in GoogleTest's failure output; it is found through the type of its argument.
  friend void PrintTo(const TicksCase& c, std::ostream* os) { *os << c.name; }
};

class StoredTicks : public testing::TestWithParam<TicksCase> {};

TEST_P(StoredTicks, ApplyOverAllTicked) {
  auto dir = test::MakeDir("ticks");
  auto ini = (dir / "trc.ini").string();
  // Rows with an empty text leave the ini uncreated, which is the first-start case.
  if (*GetParam().ini) test::WriteBytes(ini, GetParam().ini);
  QListWidget list;
  for (int i = 0; i < 40; ++i) {
    // Passing the list as parent both appends the item and hands its ownership to the list, so
    // nothing here deletes it.
    auto* item = new QListWidgetItem(QString::number(i), &list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(Qt::Checked);
  }
  LoadCategorySelection(list, ini);
  std::vector<int> unticked;
  for (int i = 0; i < 40; ++i)
    if (list.item(i)->checkState() != Qt::Checked) unticked.push_back(i);
  EXPECT_EQ(unticked, GetParam().unticked);
}

// The count bounds which entries are read: with count=3, Checked5=False is ignored and only 1 is
// unticked, and with count=abc even Checked0=False has no effect. The value must match "True" in
// its exact case, so TRUE unticks item 5. A count of 99 is cut to the list's 40 items, which
// leaves 39 as the last that can change.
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
  QListWidget list;
  for (int i = 0; i < 40; ++i) {
    auto* item = new QListWidgetItem(QString::number(i), &list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    // One unticked item among ticked ones shows that False lands on its own index and not on a
    // neighbour's.
    item->setCheckState(i == 7 ? Qt::Unchecked : Qt::Checked);
  }
  SaveCategorySelection(list, ini);
  EXPECT_EQ(ReadProfileString(ini, "Setting", "count", ""), "40");
  EXPECT_EQ(ReadProfileString(ini, "Setting", "Checked7", ""), "False");
  EXPECT_EQ(ReadProfileString(ini, "Setting", "Checked39", ""), "True");
  // The default "none" tells a missing entry from an empty one; 39 is the last index of 40 items.
  EXPECT_EQ(ReadProfileString(ini, "Setting", "Checked40", "none"), "none");
}

TEST(StoredTicks, SaveReplacesTheStoredTicksAndKeepsTheRestOfTheFile) {
  auto dir = test::MakeDir("resave");
  auto ini = (dir / "trc.ini").string();
  test::WriteBytes(
      ini, "[Site]\r\nRoot=http://x\r\n[Setting]\r\ncount=3\r\nChecked1=False\r\n[TFormDLL]\r\nFormVersion=0\r\n");
  QListWidget list;
  for (int i = 0; i < 40; ++i) {
    auto* item = new QListWidgetItem(QString::number(i), &list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(i == 2 ? Qt::Unchecked : Qt::Checked);
  }
  SaveCategorySelection(list, ini);
  // The expected text fixes the order too: count and Checked1 stay on the lines they had, with new
  // values, and the missing entries are added at the end of the section, before [TFormDLL].
  std::string expected = "[Site]\r\nRoot=http://x\r\n[Setting]\r\ncount=40\r\nChecked1=True\r\n";
  for (int i = 0; i < 40; ++i) {
    if (i != 1) expected += "Checked" + std::to_string(i) + (i == 2 ? "=False\r\n" : "=True\r\n");
  }
  EXPECT_EQ(test::ReadBytes(ini), expected + "[TFormDLL]\r\nFormVersion=0\r\n");
}

TEST(StoredTicks, AnUnwritableIniRaisesTheWriteError) {
  auto dir = test::MakeDir("unwritable");
  // The ini's path is taken by a directory, so it cannot be opened for writing and the save has to
  // throw.
  std::filesystem::create_directory(dir / "trc.ini");
  QListWidget list;
  new QListWidgetItem("x", &list);
  EXPECT_THROW(SaveCategorySelection(list, (dir / "trc.ini").string()), IniWriteError);
}

TEST(FormStorage, KeepsTheActivePageByItsName) {
  auto dir = test::MakeDir("page");
  auto ini = (dir / "trc.ini").string();
  QTabWidget pages;
  auto* one = new QWidget;
  // The object name is what gets stored; the tab titles "1" and "2" differ from it, so a store
  // that kept titles would fail the check below.
  one->setObjectName("TabSheet1");
  auto* two = new QWidget;
  two->setObjectName("TabSheet2");
  pages.addTab(one, "1");
  pages.addTab(two, "2");
  pages.setCurrentIndex(0);
  TFormStorage store(pages, ini);
  store.Save();
  EXPECT_EQ(ReadProfileString(ini, "TFormDLL", "PageControl1_ActivePage", ""), "TabSheet1");
  EXPECT_EQ(ReadProfileString(ini, "TFormDLL", "FormVersion", ""), "0");
  // Without this switch the page would already be the stored one and Restore would prove nothing.
  pages.setCurrentIndex(1);
  store.Restore();
  EXPECT_EQ(pages.currentIndex(), 0);
}

TEST(FormPlacement, StoresTheSevenValuesAndRestoresPositionAndSize) {
  QWidget w;
  w.setMinimumSize(250, 150);
  w.setGeometry(40, 50, 300, 200);
  TFormPlacement placement(w, "TFormDLL");
  placement.Save();
  // Organisation, application and group must match those TFormPlacement writes under, or the keys
  // would not be found.
  QSettings settings("Tavrel", "Quirvo");
  settings.beginGroup("TFormDLL");
  for (const char* key : {"FormVersion", "Flags", "ShowCmd", "PixelsPerInch", "MinMaxPos", "NormPos", "Visible"}) {
    EXPECT_TRUE(settings.contains(key)) << key;
  }
  // Right and bottom are stored as edges: the 300 by 200 window at 40,50 ends at 340,250.
  EXPECT_EQ(settings.value("NormPos").toString(), "40,50,340,250");
  settings.endGroup();
  QWidget other;
  other.setMinimumSize(250, 150);
  // A second widget that was never moved or sized, so its geometry can only come from the stored
  // record.
  TFormPlacement(other, "TFormDLL").Restore();
  EXPECT_EQ(other.size(), QSize(300, 200));
  EXPECT_EQ(other.pos(), QPoint(40, 50));
}

}  // namespace
}  // namespace sorvik
