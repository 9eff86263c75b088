/*
 * Checks TActionPalette, which shows each action library as a tab whose scrollable page holds
 * buttons and captions placed by ActionPaletteLayout. A pressed button emits ActionClicked with
 * its library and action ids. The standard libraries are loaded once for the suite, while other
 * tests write small libraries into a fresh folder. Further tests cover the tab opened from and
 * stored to the DefaultObjectTab preference, simple mode leaving out advanced libraries and
 * actions, and rebuilding on LibrariesReloaded. A last test covers the drag payload made by
 * ActionMimeData and read by ActionFromMimeData.
 */
#include "behaviour/ui/Action_Palette.h"

#include "behaviour/Action_Library.h"
#include "behaviour/Library_Writer.h"
#include "platform/Platform_Preferences.h"
#include "platform/Platform_RecordingUi.h"
#include "support/FormTesting.h"
#include "support/TestFiles.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QMimeData>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTabWidget>

#include <QTextDocument>

#include <gtest/gtest.h>

#include <memory>

namespace behaviour {
namespace {

using testing_support::FreshFolder;
using testing_support::LaidOutInFull;

// The libraries of `folder` as the program loads them.
std::unique_ptr<CLibraryTable> LoadedFrom(const QString& folder) {
  // Loading runs under a recording UI, so any message the loader shows is kept here rather than
  // shown.
  platform::RecordingUi ui;
  const platform::ScopedUi scoped(ui);
  auto table = std::make_unique<CLibraryTable>();
  TLibraryFolders folders;
  folders.programLib = folder;
  table->LoadActionLibraries(folders);
  return table;
}

QWidget* Sheet(const TActionPalette& palette, int tab) {
  // Each tab is a QScrollArea; its widget is the page that holds the buttons and labels.
  return qobject_cast<QScrollArea*>(palette.Tabs()->widget(tab))->widget();
}

// A page's buttons and captions, in the order they were laid out.
QList<QAbstractButton*> ButtonsOf(const TActionPalette& palette, int tab) {
  // Only the page's direct children count; the tests rely on their order matching the layout's
  // item order.
  return Sheet(palette, tab)->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
}

QStringList Captions(const QTabWidget* tabs) {
  QStringList captions;
  for (int i = 0; i < tabs->count(); ++i) {
    captions << tabs->tabText(i);
  }
  return captions;
}

class ActionPaletteTest : public ::testing::Test {
 protected:
  // The built standard libraries are loaded once and shared by every test in the suite.
  static void SetUpTestSuite() { s_standard = LoadedFrom(QStringLiteral(VORZEL_BUILT_LIB)); }
  static void TearDownTestSuite() { s_standard.reset(); }

  // Every test expects the six standard libraries; the preference test counts on six tabs.
  void SetUp() override { ASSERT_EQ(s_standard->LibraryCount(), 6); }
  // Palettes read and write DefaultObjectTab, so the preferences copied at construction are put
  // back when the test ends.
  ~ActionPaletteTest() override { platform::Preferences::Current() = m_saved; }

  static std::unique_ptr<CLibraryTable> s_standard;
  platform::Preferences m_saved = platform::Preferences::Current();
};

std::unique_ptr<CLibraryTable> ActionPaletteTest::s_standard;

TEST_F(ActionPaletteTest, ShowsEveryLibraryWithItsItemsAtTheirLayoutPlaces) {
  TActionPalette palette(*s_standard, true);
  QSignalSpy clicked(&palette, &TActionPalette::ActionClicked);
  palette.show();
  const std::vector<TPaletteTab> layout = ActionPaletteLayout(*s_standard, true);
  ASSERT_EQ(palette.Tabs()->count(), static_cast<int>(layout.size()));
  int labelsSeen = 0;
  for (int t = 0; t < palette.Tabs()->count(); ++t) {
    const TPaletteTab& tab = layout[static_cast<std::size_t>(t)];
    SCOPED_TRACE(tab.caption.toStdString());
    EXPECT_EQ(palette.Tabs()->tabText(t), tab.caption);
    EXPECT_EQ(Sheet(palette, t)->palette().color(QPalette::Window), QColor(Qt::white));
    const QList<QAbstractButton*> buttons = ButtonsOf(palette, t);
    // Labels are found by their caption; each lies where the layout puts it, shifted as much as
    // the buttons are (the sheet's margin).
    std::optional<QPoint> shift;
    // b walks the page's buttons in step with the layout's button items; label items are passed
    // over with continue.
    int b = 0;
    for (const TPaletteItem& item : tab.items) {
      if (item.kind == TPaletteItem::Kind::Label) {
        QWidget* label = nullptr;
        for (QWidget* child : Sheet(palette, t)->findChildren<QWidget*>()) {
          // A label is any non-button child whose accessible name equals the caption; if several
          // match, the last one found is taken.
          if (child->accessibleName() == item.text &&
              qobject_cast<QAbstractButton*>(child) == nullptr) {
            label = child;
          }
        }
        ASSERT_NE(label, nullptr) << item.text.toStdString();
        EXPECT_EQ(label->width(), kPaletteLineWidth);
        // Labels met before the first button are not checked for position, since the shift is only
        // known once a button is seen.
        if (shift) {
          EXPECT_EQ(label->y() - item.y, shift->y()) << item.text.toStdString();
        }
        ++labelsSeen;
        continue;
      }
      ASSERT_LT(b, buttons.size());
      QAbstractButton* button = buttons[b++];
      // The first button fixes the offset between layout and widget positions; every later button
      // must share it.
      const QPoint at = button->pos() - QPoint(item.x, item.y);
      if (!shift) {
        shift = at;
      }
      EXPECT_EQ(at, *shift) << item.text.toStdString();
      EXPECT_EQ(button->size(), QSize(kPaletteButton, kPaletteButton));
      QTextDocument shown;
      // Reading the tooltip as HTML and comparing its plain text catches a hint that would render
      // differently from the item text.
      shown.setHtml(button->toolTip());
      EXPECT_EQ(shown.toPlainText(), item.text) << "the hint as it is, never as rich text";
      // The spy is emptied first, so exactly one emission is checked per click, carrying the
      // library and action ids.
      clicked.clear();
      button->click();
      ASSERT_EQ(clicked.size(), 1);
      EXPECT_EQ(clicked[0][0].toInt(), item.libid);
      EXPECT_EQ(clicked[0][1].toInt(), item.actid);
    }
    EXPECT_EQ(b, buttons.size()) << "no button beyond the layout's";
    // Each tab in turn is made current before checking that the palette is laid out in full.
    palette.Tabs()->setCurrentIndex(t);
    EXPECT_TRUE(LaidOutInFull(palette));
  }
  EXPECT_GT(labelsSeen, 0) << "the standard libraries have captions";

  palette.Tabs()->setCurrentIndex(3);
  testing_support::SaveScreenshots(palette, QStringLiteral("action-palette"));
}

TEST_F(ActionPaletteTest, OpensOnTheStoredTabAndStoresTheTabChosen) {
  struct Case {
    std::int32_t stored;
    int shown;
    std::int32_t storedAfter;
  };
  // Six tabs, counted from 1 in the preference.
  for (const Case c : {Case{1, 0, 1}, Case{4, 3, 4}, Case{6, 5, 6}, Case{0, 0, 1}, Case{-3, 0, 1},
                       Case{7, 5, 6}, Case{99, 5, 6}}) {
    SCOPED_TRACE(c.stored);
    platform::Preferences::Current().DefaultObjectTab = c.stored;
    const TActionPalette palette(*s_standard, true);
    EXPECT_EQ(palette.Tabs()->currentIndex(), c.shown);
    EXPECT_EQ(platform::Preferences::Current().DefaultObjectTab, c.storedAfter);
  }

  TActionPalette first(*s_standard, true);
  // Choosing index 2 stores 3 at once, and the next palette reads it back.
  first.Tabs()->setCurrentIndex(2);
  EXPECT_EQ(platform::Preferences::Current().DefaultObjectTab, 3);
  const TActionPalette next(*s_standard, true);
  EXPECT_EQ(next.Tabs()->currentIndex(), 2) << "the next window opens where the user left off";

  // Without libraries there is no tab to correct the preference to.
  platform::Preferences::Current().DefaultObjectTab = 4;
  const CLibraryTable none;
  const TActionPalette empty(none, true);
  EXPECT_EQ(empty.Tabs()->count(), 0);
  EXPECT_EQ(platform::Preferences::Current().DefaultObjectTab, 4);
}

TEST_F(ActionPaletteTest, SimpleModeLeavesOutWhatIsAdvanced) {
  const QString folder = FreshFolder();
  Lib plain;
  plain.caption = QStringLiteral("plain");
  // Action 2 and the whole expert library are advanced; simple mode must drop both.
  plain.defs = {Def{.id = 1}, Def{.id = 2, .advanced = true}, Def{.id = 3}};
  Lib expert;
  expert.id = 20002;
  expert.caption = QStringLiteral("expert");
  expert.advanced = true;
  SaveLib(folder + QStringLiteral("1.lib"), plain);
  SaveLib(folder + QStringLiteral("2.lib"), expert);
  const std::unique_ptr<CLibraryTable> table = LoadedFrom(folder);

  struct Case {
    bool advanced;
    QStringList tabs;
    std::vector<int> plainActions;
  };
  for (const Case& c :
       {Case{false, {"plain"}, {1, 3}}, Case{true, {"plain", "expert"}, {1, 2, 3}}}) {
    SCOPED_TRACE(c.advanced);
    TActionPalette palette(*table, c.advanced);
    QSignalSpy clicked(&palette, &TActionPalette::ActionClicked);
    EXPECT_EQ(Captions(palette.Tabs()), c.tabs);
    std::vector<int> actions;
    for (QAbstractButton* button : ButtonsOf(palette, 0)) {
      button->click();
      // Each click's action id is the second signal argument; takeLast also empties the spy for
      // the next click.
      actions.push_back(clicked.takeLast()[1].toInt());
    }
    EXPECT_EQ(actions, c.plainActions);
    palette.show();
    EXPECT_TRUE(LaidOutInFull(palette));
  }
}

TEST_F(ActionPaletteTest, BuildsAnewWhenTheLibrariesReload) {
  const QString folder = FreshFolder();
  Lib first;
  first.caption = QStringLiteral("first");
  SaveLib(folder + QStringLiteral("1.lib"), first);
  CLibraryTable table;
  TLibraryFolders folders;
  folders.programLib = folder;
  {
    platform::RecordingUi ui;
    const platform::ScopedUi scoped(ui);
    table.LoadActionLibraries(folders);
  }
  TActionPalette palette(table, true);
  palette.show();
  ASSERT_EQ(Captions(palette.Tabs()), QStringList{"first"});

  Lib second;
  second.id = 20002;
  second.caption = QStringLiteral("second");
  second.defs = {Def{.id = 7}, Def{.id = 8}};
  SaveLib(folder + QStringLiteral("2.lib"), second);
  {
    platform::RecordingUi ui;
    const platform::ScopedUi scoped(ui);
    table.LoadActionLibraries(folders);
  }
  // The preference names the second tab before the reload, so the rebuilt palette opens on index
  // 1.
  platform::Preferences::Current().DefaultObjectTab = 2;
  LibrariesReloaded();
  // Replaced pages are removed by deferred deletion; delivering those events lets the scroll-area
  // count see only the new pages.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(Captions(palette.Tabs()), (QStringList{"first", "second"}));
  EXPECT_EQ(palette.Tabs()->currentIndex(), 1);
  EXPECT_EQ(palette.findChildren<QScrollArea*>().size(), 2) << "the old pages are gone";

  QSignalSpy clicked(&palette, &TActionPalette::ActionClicked);
  // The second button of the new tab is action 8 of library 20002.
  ButtonsOf(palette, 1).at(1)->click();
  ASSERT_EQ(clicked.size(), 1);
  EXPECT_EQ(clicked[0][0].toInt(), 20002);
  EXPECT_EQ(clicked[0][1].toInt(), 8);
  EXPECT_TRUE(LaidOutInFull(palette));
}

TEST(ActionMimeData, CarriesTheActionWithinThisProcessOnly) {
  const std::unique_ptr<QMimeData> data(ActionMimeData(20003, 17));
  EXPECT_EQ(QString::fromLatin1(kActionMimeType), QStringLiteral("application/x-vorzel-action"));
  EXPECT_TRUE(data->hasFormat(QStringLiteral("application/x-vorzel-action")));
  EXPECT_EQ(ActionFromMimeData(data.get()), (std::pair{20003, 17}));

  const QByteArray pid = QByteArray::number(QCoreApplication::applicationPid());
  const QByteArray otherPid = QByteArray::number(QCoreApplication::applicationPid() + 1);
  // Each byte string is refused: another process's id, a missing action id, a non-number, no
  // process id at all, and empty data.
  for (const QByteArray& bytes : {otherPid + " 20003 17", pid + " 20003", pid + " 20003 x",
                                  QByteArray("20003 17"), QByteArray()}) {
    SCOPED_TRACE(bytes.toStdString());
    QMimeData foreign;
    foreign.setData(QString::fromLatin1(kActionMimeType), bytes);
    EXPECT_EQ(ActionFromMimeData(&foreign), std::nullopt);
  }
  // The same bytes set as plain text are not in the action format, so they are refused; so is a
  // null pointer.
  QMimeData text;
  text.setText(pid + " 20003 17");
  EXPECT_EQ(ActionFromMimeData(&text), std::nullopt);
  EXPECT_EQ(ActionFromMimeData(nullptr), std::nullopt);
}

}  // namespace
}  // namespace behaviour
