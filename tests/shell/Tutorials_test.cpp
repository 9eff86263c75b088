/*
 * Tests CTutorials, which finds tutorial folders inside a given folder, sorts them for a menu and
 * steps through numbered page files. Each test builds its tutorials on disk in a fresh folder with
 * MakeTutorial, constructs CTutorials over that folder, and then checks the names, whether the
 * menu and list are visible, which page is showing and which page file is chosen. Show has to
 * succeed before Page, Next, Previous and PageFile return anything useful, and a failed Show
 * leaves nothing showing. The last two tests use the program folder and the shipped data folder
 * instead of a fresh one.
 */
#include "shell/Tutorials.h"

#include "platform/Platform_Folders.h"
#include "support/TestFiles.h"

#include <QDir>

#include <gtest/gtest.h>

namespace shell {
namespace {

using testing_support::FreshFolder;
using testing_support::WriteWholeFile;

// Makes `folder`/`name` with the given page files.
void MakeTutorial(const QString& folder, const QString& name, const QStringList& pages) {
  // The name is appended to the folder by plain concatenation, so the folder must already end in
  // '/', as FreshFolder's results do.
  const QString tutorial = folder + name + QLatin1Char('/');
  // The folder is created even when `pages` is empty, and an empty folder still counts as a
  // tutorial in the menu-visibility test.
  QDir().mkpath(tutorial);
  for (const QString& page : pages) {
    // Each page holds its own file name, so no two pages have the same text.
    WriteWholeFile(tutorial + page, "<p>" + page.toUtf8() + "</p>");
  }
}

// Page numbers are padded to two digits: 9 gives page09.html and 10 gives page10.html.
TEST(Tutorials, PageFileNames) {
  const struct {
    int page;
    const char* file;
  } cases[] = {{1, "page01.html"}, {9, "page09.html"}, {10, "page10.html"}, {99, "page99.html"}};
  for (const auto& c : cases) {
    EXPECT_EQ(TutorialPageFileName(c.page), QLatin1String(c.file)) << c.page;
  }
}

TEST(Tutorials, MenuCaptions) {
  const struct {
    const char* name;
    const char* caption;
  } cases[] = {{"1 - Your First Game", "&1 - Your First Game"},
               {"Tom & Jerry", "&Tom && Jerry"},
               {"&&", "&&&&&"}};
  for (const auto& c : cases) {
    EXPECT_EQ(TutorialMenuCaption(QString::fromUtf8(c.name)), QLatin1String(c.caption));
    EXPECT_EQ(TutorialNameFromCaption(QString::fromUtf8(c.caption)), QLatin1String(c.name));
  }
}

TEST(Tutorials, EverySubfolderIsATutorialListedByNumberThenName) {
  const QString folder = FreshFolder();
  // The names are created out of order, so the expected order can only come from the sorting.
  for (const char* name : {"10 - Later", "b - Letters", "2 - Second", "A - Letters",
                           "1 - Your First Game", "Tom & Jerry"}) {
    MakeTutorial(folder, QString::fromUtf8(name), {QStringLiteral("page01.html")});
  }
  // A plain file and a dot-folder sit beside the tutorials, and Names is expected to leave both
  // out.
  WriteWholeFile(folder + QStringLiteral("notes.txt"), "a file is no tutorial");
  QDir().mkpath(folder + QStringLiteral(".hidden"));

  const CTutorials tutorials(folder);
  // Numeric prefixes sort as numbers, so 2 comes before 10 even though "10" < "2" as text. Letters
  // sort without regard to case: "b - Letters" comes before "Tom & Jerry", although 'T' < 'b' in
  // ASCII.
  EXPECT_EQ(tutorials.Names(), QStringList({"1 - Your First Game", "2 - Second", "10 - Later",
                                            "A - Letters", "b - Letters", "Tom & Jerry"}));
  // MenuCaptions follows the same order as Names.
  EXPECT_EQ(tutorials.MenuCaptions().first(), QStringLiteral("&1 - Your First Game"));
  EXPECT_EQ(tutorials.MenuCaptions().last(), QStringLiteral("&Tom && Jerry"));
}

TEST(Tutorials, MenuShowsWithOneTutorialAndListWithTwo) {
  const struct {
    int count;
    bool menu;
    bool list;
  } cases[] = {{0, false, false}, {1, true, false}, {2, true, true}, {3, true, true}};
  for (const auto& c : cases) {
    const QString folder = FreshFolder();
    for (int i = 0; i < c.count; ++i) {
      // The tutorials are named "0", "1", … and have no pages, yet each one still counts in Names.
      MakeTutorial(folder, QString::number(i), {});
    }
    const CTutorials tutorials(folder);
    EXPECT_EQ(tutorials.Names().size(), c.count);
    EXPECT_EQ(tutorials.MenuVisible(), c.menu) << c.count;
    EXPECT_EQ(tutorials.ListVisible(), c.list) << c.count;
  }
  // A folder that does not exist gives an empty, hidden menu instead of an error.
  const CTutorials missing(FreshFolder() + QStringLiteral("no such folder"));
  EXPECT_FALSE(missing.MenuVisible());
}

TEST(Tutorials, WalksThroughThePages) {
  const QString folder = FreshFolder();
  MakeTutorial(folder, QStringLiteral("Walk"),
               {QStringLiteral("page01.html"), QStringLiteral("page02.html"),
                QStringLiteral("page03.html")});
  CTutorials tutorials(folder);
  ASSERT_TRUE(tutorials.Show(QStringLiteral("Walk")));

  struct Expected {
    int page;
    bool previous;
    bool next;
  };
  // Checks the page number, the full page path and both button states together, so each step of
  // the walk is checked completely.
  const auto expect = [&](Expected e) {
    EXPECT_EQ(tutorials.Page(), e.page);
    EXPECT_EQ(tutorials.PageFile(),
              folder + QStringLiteral("Walk/") + TutorialPageFileName(e.page));
    EXPECT_EQ(tutorials.PreviousVisible(), e.previous) << e.page;
    EXPECT_EQ(tutorials.NextVisible(), e.next) << e.page;
  };
  expect({1, false, true});
  // On page 1, Previous returns false and leaves the state unchanged.
  EXPECT_FALSE(tutorials.Previous());
  expect({1, false, true});
  EXPECT_TRUE(tutorials.Next());
  expect({2, true, true});
  EXPECT_TRUE(tutorials.Next());
  expect({3, true, false});
  // On the last page, Next returns false and stays on page 3.
  EXPECT_FALSE(tutorials.Next());
  expect({3, true, false});
  EXPECT_TRUE(tutorials.Previous());
  expect({2, true, true});
  // Showing a tutorial again starts it over.
  ASSERT_TRUE(tutorials.Show(QStringLiteral("Walk")));
  expect({1, false, true});
}

TEST(Tutorials, NextStopsAtAMissingPageAndAtPage99) {
  const QString folder = FreshFolder();
  // Gap has pages 1, 2 and 4, so Next stops after page 2 and page 4 cannot be reached by stepping.
  MakeTutorial(folder, QStringLiteral("Gap"),
               {QStringLiteral("page01.html"), QStringLiteral("page02.html"),
                QStringLiteral("page04.html")});
  // Long has a page99 and a page100 file, to check the upper limit of 99 on its own.
  MakeTutorial(folder, QStringLiteral("Long"),
               {QStringLiteral("page01.html"), QStringLiteral("page99.html"),
                QStringLiteral("page100.html")});
  CTutorials tutorials(folder);

  ASSERT_TRUE(tutorials.Show(QStringLiteral("Gap")));
  EXPECT_TRUE(tutorials.Next());
  EXPECT_FALSE(tutorials.NextVisible());
  // Showing a missing page fails and keeps the current page (2).
  EXPECT_FALSE(tutorials.ShowPage(3));
  EXPECT_EQ(tutorials.Page(), 2);

  ASSERT_TRUE(tutorials.Show(QStringLiteral("Long")));
  // ShowPage can jump over missing pages 2 to 98 straight to a page that exists.
  EXPECT_TRUE(tutorials.ShowPage(99));
  EXPECT_FALSE(tutorials.NextVisible());
  // page100.html exists but is refused because it is above 99, and page 0 is refused as well, so
  // the page stays at 99.
  EXPECT_FALSE(tutorials.ShowPage(100));
  EXPECT_FALSE(tutorials.ShowPage(0));
  EXPECT_EQ(tutorials.Page(), 99);
}

TEST(Tutorials, ATutorialWithoutItsFirstPageHidesThePanel) {
  const QString folder = FreshFolder();
  MakeTutorial(folder, QStringLiteral("Good"), {QStringLiteral("page01.html")});
  MakeTutorial(folder, QStringLiteral("No First Page"), {QStringLiteral("page02.html")});
  // A page01.html at the top level means Show(".") would find a first page if names were treated
  // as paths.
  WriteWholeFile(folder + QStringLiteral("page01.html"), "not inside any tutorial");
  CTutorials tutorials(folder);

  // The names tried are: a tutorial without page01, a name that does not exist, an empty name, a
  // path that climbs out of the folder, and the folder itself.
  for (const char* name : {"No First Page", "Not There", "", "../Good", "."}) {
    // Good is shown again each round, so every failed Show is seen to clear a tutorial that was
    // showing.
    ASSERT_TRUE(tutorials.Show(QStringLiteral("Good")));
    EXPECT_FALSE(tutorials.Show(QString::fromUtf8(name))) << name;
    EXPECT_FALSE(tutorials.Showing()) << name;
    EXPECT_EQ(tutorials.Current(), QString()) << name;
    EXPECT_EQ(tutorials.PageFile(), QString()) << name;
    EXPECT_FALSE(tutorials.PreviousVisible()) << name;
    EXPECT_FALSE(tutorials.NextVisible()) << name;
    EXPECT_FALSE(tutorials.Next()) << name;
  }
}

TEST(Tutorials, ComeFromTheProgramFolder) {
  const QString program = FreshFolder();
  MakeTutorial(program + QStringLiteral("Tutorials/"), QString::fromLatin1(kFirstTutorial),
               {QStringLiteral("page01.html")});
  // The program folder is set only while the default constructor runs. Names and PageFile still
  // point there after it is cleared, so the folder is kept at construction.
  platform::SetProgramFolder(program);
  const CTutorials tutorials;
  platform::SetProgramFolder(QString());

  EXPECT_EQ(tutorials.Names(), QStringList{QStringLiteral("1 - Your First Game")});
  // The copy is shown while the const original stays as it was constructed.
  CTutorials shown = tutorials;
  EXPECT_TRUE(shown.Show(QString::fromLatin1(kFirstTutorial)));
  EXPECT_EQ(shown.PageFile(),
            program + QStringLiteral("Tutorials/1 - Your First Game/page01.html"));
}

// The tutorial shipped in data/Tutorials: its pages follow on without a gap and stand alone,
// with nothing to load from elsewhere.
TEST(Tutorials, TheShippedTutorialIsWhole) {
  // Reads the real data folder, not a fresh one.
  const QString shipped = testing_support::ShippedDataFolder() + QStringLiteral("Tutorials/");
  CTutorials tutorials(shipped);
  ASSERT_TRUE(tutorials.Names().contains(QString::fromLatin1(kFirstTutorial)));
  for (const QString& name : tutorials.Names()) {
    SCOPED_TRACE(name.toStdString());
    ASSERT_TRUE(tutorials.Show(name));
    // Show leaves page 1 showing, so counting starts at 1, and each successful Next adds one until
    // a gap or page 99.
    int pages = 1;
    while (tutorials.Next()) {
      ++pages;
    }
    const QDir folder(shipped + name);
    // If the number of .html files equals the number of reachable pages, no page lies beyond a
    // gap.
    EXPECT_EQ(folder.entryList({QStringLiteral("*.html")}, QDir::Files).size(), pages);
    for (int page = 1; page <= pages; ++page) {
      const QByteArray text =
          testing_support::ReadWholeFile(folder.filePath(TutorialPageFileName(page)));
      EXPECT_TRUE(text.contains("<title>")) << page;
      // No href= or src=, so no page links to or loads another file.
      EXPECT_FALSE(text.contains("href=")) << page;
      EXPECT_FALSE(text.contains("src=")) << page;
    }
  }
}

}  // namespace
}  // namespace shell
