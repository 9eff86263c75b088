/*
 * Tests the help window that ShowHelpContents opens on help/index.html in the program folder and
 * reuses while it lives, the CloseHelp call that leaves it to a deferred delete, and ShowNews,
 * which reports news and stamps the news date. Each window test points the program folder at a
 * fixture through ScopedProgramFolder and finds the browser and buttons by object name. It then
 * closes the window and flushes deferred deletions, so the next test starts with no window. The
 * last test checks the shipped help pages on disk and then loads each one into the window.
 */
#include "shell/ui/Help_Form.h"

#include "platform/Platform_Folders.h"
#include "platform/Platform_RecordingUi.h"
#include "platform/Support_DateTime.h"
#include "support/FormTesting.h"
#include "support/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QRegularExpression>
#include <QSet>
#include <QTest>
#include <QTextBrowser>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace shell {
namespace {

using testing_support::FreshFolder;
using testing_support::ReadWholeFile;
using testing_support::WriteWholeFile;

// Points the program folder at `folder` for the lifetime of a scope.
class ScopedProgramFolder {
 public:
  explicit ScopedProgramFolder(const QString& folder) { platform::SetProgramFolder(folder); }
  // Resets the folder with an empty QString when the scope ends, so a later test does not read
  // pages from this test's folder.
  ~ScopedProgramFolder() { platform::SetProgramFolder(QString()); }
  ScopedProgramFolder(const ScopedProgramFolder&) = delete;
  ScopedProgramFolder& operator=(const ScopedProgramFolder&) = delete;
};

// A program folder whose help has two pages, the contents linking to the other.
QString HelpFixture() {
  const QString folder = FreshFolder();
  // The folder is joined to "help" with no separator, so FreshFolder's result must already end
  // with one.
  QDir().mkpath(folder + QStringLiteral("help"));
  WriteWholeFile(folder + QStringLiteral("help/index.html"),
                 "<html><head><title>Contents</title></head>"
                 "<body><p><a href=\"second.html\">Second</a></p></body></html>");
  WriteWholeFile(folder + QStringLiteral("help/second.html"),
                 "<html><head><title>Second</title></head><body><p>Two</p></body></html>");
  return folder;
}

// The help window is deleted through a posted DeferredDelete event, so these QPointer checks only
// see it gone after the event is sent here.
void ProcessDeletions() {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

TEST(HelpForm, OpensAtTheContentsAndFollowsLinks) {
  const QString folder = HelpFixture();
  const ScopedProgramFolder program(folder);
  const QUrl contents = QUrl::fromLocalFile(folder + QStringLiteral("help/index.html"));
  const QUrl second = QUrl::fromLocalFile(folder + QStringLiteral("help/second.html"));

  // QPointer clears itself when the form is destroyed, which is how the test later checks that the
  // window is gone.
  QPointer<THelpForm> form = ShowHelpContents(nullptr);
  ASSERT_TRUE(form);
  auto* browser = form->findChild<QTextBrowser*>(QStringLiteral("HelpBrowser"));
  auto* back = form->findChild<QToolButton*>(QStringLiteral("BackBtn"));
  auto* forward = form->findChild<QToolButton*>(QStringLiteral("ForwardBtn"));
  ASSERT_TRUE(browser && back && forward);
  EXPECT_TRUE(form->isVisible());
  EXPECT_EQ(browser->source(), contents);
  // The title is the page's <title> followed by " - Vorzel Help", so "Contents" gives "Contents -
  // Vorzel Help".
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Contents - Vorzel Help"));
  EXPECT_FALSE(back->isEnabled());
  EXPECT_TRUE(testing_support::LaidOutInFull(*form));

  // The reader follows the link from the keyboard, as with a click.
  QTest::keyClick(browser, Qt::Key_Tab);
  // Tab moves focus to the only link on the contents page, and Return then follows it.
  QTest::keyClick(browser, Qt::Key_Return);
  EXPECT_EQ(browser->source(), second);
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Second - Vorzel Help"));
  EXPECT_TRUE(back->isEnabled());
  EXPECT_TRUE(testing_support::LaidOutInFull(*form));
  // The screenshot is taken only after the layout check, on the second page with Back enabled.
  testing_support::SaveScreenshots(*form, QStringLiteral("help"));

  back->click();
  EXPECT_EQ(browser->source(), contents);
  EXPECT_TRUE(forward->isEnabled());
  forward->click();
  EXPECT_EQ(browser->source(), second);

  // Asking again brings the same window back to the contents.
  EXPECT_EQ(ShowHelpContents(nullptr), form.data());
  // Forward had left the window on the second page, so the reused window must have been sent back
  // to the contents.
  EXPECT_EQ(browser->source(), contents);

  CloseHelp();
  ProcessDeletions();
  EXPECT_FALSE(form);
  CloseHelp();  // nothing left to close
}

TEST(HelpForm, IsAWindowOfItsOwnThatGoesWithItsOwner) {
  const ScopedProgramFolder program(HelpFixture());
  auto owner = std::make_unique<QWidget>();
  QPointer<THelpForm> form = ShowHelpContents(owner.get());
  ASSERT_TRUE(form);
  // The owner becomes the Qt parent, but isWindow shows the form stays a top-level window and is
  // not embedded in it.
  EXPECT_EQ(form->parentWidget(), owner.get());
  EXPECT_TRUE(form->isWindow());

  // Deleting the owner deletes its children at once, so the QPointer is null here without
  // ProcessDeletions.
  owner.reset();
  EXPECT_FALSE(form);
  // The next request makes a new window rather than reaching for the freed one.
  QPointer<THelpForm> again = ShowHelpContents(nullptr);
  ASSERT_TRUE(again);
  CloseHelp();
  ProcessDeletions();
  EXPECT_FALSE(again);
}

// The fresh folder has no help subfolder, and the page shown must name the folder path where the
// pages were expected.
TEST(HelpForm, SaysWhereThePagesBelongWhenTheyAreMissing) {
  const QString folder = FreshFolder();
  const ScopedProgramFolder program(folder);
  QPointer<THelpForm> form = ShowHelpContents(nullptr);
  ASSERT_TRUE(form);
  const auto* browser = form->findChild<QTextBrowser*>(QStringLiteral("HelpBrowser"));
  EXPECT_TRUE(browser->toPlainText().contains(folder + QStringLiteral("help/")))
      << browser->toPlainText().toStdString();
  CloseHelp();
  ProcessDeletions();
}

TEST(HelpForm, NewsIsShownOnlyWhenAsked) {
  const QDateTime now(QDate(2026, 12, 12), QTime(15, 30));
  // The day number counts from 1899-12-30, the scale the test compares NewsDate against; 12 is an
  // old day on that scale.
  const int today = static_cast<int>(QDate(1899, 12, 30).daysTo(now.date()));
  platform::SetClock([now] { return now; });
  // asked and noNews are inputs, while message and dated are the expected results: whether the "no
  // news" message shows and whether NewsDate moves to today. For example, {false, true} shows
  // nothing and leaves NewsDate at 12.
  const struct {
    bool asked;
    bool noNews;
    bool message;
    bool dated;
  } cases[] = {
      {true, false, true, true},
      {true, true, true, true},
      {false, false, false, true},
      {false, true, false, false},
  };
  for (const auto& c : cases) {
    // Each case gets its own recording UI, so the messages of one case are not counted in another.
    platform::RecordingUi ui;
    const platform::ScopedUi scoped(ui);
    platform::Preferences prefs;
    prefs.NoNews = c.noNews;
    prefs.NewsDate = 12;

    ShowNews(c.asked, prefs);
    EXPECT_EQ(ui.Messages(),
              c.message ? QStringList{"No Vorzel news is currently available."} : QStringList())
        << c.asked << c.noNews;
    EXPECT_EQ(prefs.NewsDate, c.dated ? today : 12) << c.asked << c.noNews;
  }
  // An empty function puts the clock back for later tests.
  platform::SetClock({});
}

// The pages shipped in data/help: each one opens, has a title, is reached from the contents,
// and links only to pages that exist, never outside the program's folder.
TEST(HelpForm, ShippedPagesAreCompleteAndSelfContained) {
  const QString shipped = testing_support::ShippedDataFolder();
  const QDir help(shipped + QStringLiteral("help"));
  const QStringList pages = help.entryList({QStringLiteral("*.html")}, QDir::Files);
  ASSERT_TRUE(pages.contains(QStringLiteral("index.html"))) << help.path().toStdString();
  // Besides the contents page, at least three other pages must ship.
  ASSERT_GE(pages.size(), 4);

  const QRegularExpression link(QStringLiteral("href=\"([^\"#]*)(#[^\"]*)?\""));
  QSet<QString> linkedFromContents;
  for (const QString& page : pages) {
    SCOPED_TRACE(page.toStdString());
    const QString text = QString::fromUtf8(ReadWholeFile(help.filePath(page)));
    // Any src= attribute or "://" fails the page, which rules out embedded files and absolute
    // URLs, so only relative href targets are left to check.
    EXPECT_FALSE(text.contains(QStringLiteral("src="), Qt::CaseInsensitive));
    EXPECT_FALSE(text.contains(QStringLiteral("://")));
    for (auto match = link.globalMatch(text); match.hasNext();) {
      const QString target = match.next().captured(1);
      EXPECT_TRUE(target.isEmpty() || QFileInfo(help.filePath(target)).isFile())
          << target.toStdString();
      if (page == QStringLiteral("index.html")) {
        linkedFromContents.insert(target);
      }
    }
  }
  for (const QString& page : pages) {
    if (page != QStringLiteral("index.html")) {
      EXPECT_TRUE(linkedFromContents.contains(page)) << page.toStdString();
    }
  }

  const ScopedProgramFolder program(shipped);
  QPointer<THelpForm> form = ShowHelpContents(nullptr);
  auto* browser = form->findChild<QTextBrowser*>(QStringLiteral("HelpBrowser"));
  for (const QString& page : pages) {
    browser->setSource(QUrl::fromLocalFile(help.filePath(page)));
    // documentTitle comes from the page's <title>, so an empty result means the page has no title.
    EXPECT_FALSE(browser->documentTitle().isEmpty()) << page.toStdString();
  }
  CloseHelp();
  ProcessDeletions();
}

}  // namespace
}  // namespace shell
