/*
 * Exercises CPictureWatch, which follows the files a resource was loaded from and runs the reader
 * passed to Loaded when one of them changes on disk. The fixture loads one background from a fresh
 * folder, reports that load to the watch and records every Ui call. The tests replace the file in
 * several ways and spin the event loop until Reloaded or ReadFailed fires or the resource changes.
 * They also cover asking the user when the resource was changed here since the load, holding a
 * change back while the resource is busy, and forgetting records.
 */
#include "model/Picture_Watch.h"

#include "imaging/Bitmap32_Files.h"
#include "model/Background_Class.h"
#include "model/Resource_List.h"
#include "platform/Platform_RecordingUi.h"
#include "platform/Support_DateTime.h"
#include "support/TestFiles.h"

#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace model {
namespace {

using imaging::TBitmap32;
using testing_support::FreshFolder;
using testing_support::NoiseBytes;
using testing_support::WriteWholeFile;

constexpr imaging::TColor32 kRed = 0xFFFF0000u;
constexpr imaging::TColor32 kBlue = 0xFF0000FFu;
constexpr imaging::TColor32 kGreen = 0xFF00FF00u;

// Long enough for any loaded machine; only a failing test waits it out.
constexpr int kPatience = 10000;

// qWaitFor processes events until the condition holds or kPatience milliseconds pass, so file
// notifications and the watch's timers get to run; it returns false on timeout.
bool WaitFor(const std::function<bool()>& condition) {
  return QTest::qWaitFor(condition, kPatience);
}

// A picture two pixels high whose width and colour tell one save from another.
void WritePicture(const QString& fname, int width, imaging::TColor32 colour) {
  ASSERT_TRUE(imaging::SaveToImageFile(TBitmap32(width, 2, colour), fname));
}

// The ways programs save: a new file renamed over the old one, the old one written over, the
// old one removed and a new one made.
enum class Save { ByRename, InPlace, RemoveAndWrite };

// ByRename writes a .part file and renames it over the target, so the path then names a new file.
// InPlace copies the .part bytes over the target, so the old file stays and only its contents
// change. RemoveAndWrite deletes the target first, so for a moment there is no file.
void SaveAs(Save how, const QString& fname, int width, imaging::TColor32 colour) {
  switch (how) {
    case Save::ByRename: {
      const QString temporary = fname + QStringLiteral(".part");
      WritePicture(temporary, width, colour);
      ASSERT_EQ(std::rename(QFile::encodeName(temporary).constData(),
                            QFile::encodeName(fname).constData()),
                0);
      break;
    }
    case Save::InPlace: {
      const QString temporary = fname + QStringLiteral(".part");
      WritePicture(temporary, width, colour);
      WriteWholeFile(fname, testing_support::ReadWholeFile(temporary));
      QFile::remove(temporary);
      break;
    }
    case Save::RemoveAndWrite:
      ASSERT_TRUE(QFile::remove(fname));
      WritePicture(fname, width, colour);
      break;
  }
}

// Each call a millisecond later than the one before, so that every touch gives a new time.
QDateTime SteppingClock() {
  // Static, so the time keeps climbing across tests and no two calls return the same value.
  static QDateTime now(QDate(2026, 5, 6), QTime(7, 8));
  now = now.addMSecs(1);
  return now;
}

// Background 0, loaded from "p.png" of a fresh folder through a reader that counts its reads;
// every question goes to a recording Ui.
class PictureWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The clock is installed before the resource is added and touched, so every time the list
    // records comes from SteppingClock.
    platform::SetClock(SteppingClock);
    // Set before the first load so it holds for every change the tests make.
    m_watch.SetQuietInterval(50);
    m_index = m_backgrounds.Add();
    m_backgrounds.SetName(m_index, QStringLiteral("back"));
    WritePicture(m_file, 3, kRed);
    LoadHere();
  }
  void TearDown() override {
    // Removing the clock keeps the stepping clock out of later tests; the checks then require that
    // no Ui call was unexpected and that every queued reply was used.
    platform::SetClock({});
    EXPECT_TRUE(m_ui.Unexpected().isEmpty()) << m_ui.Unexpected().join(u'|').toStdString();
    EXPECT_EQ(m_ui.UnusedReplies(), 0);
  }

  // As the windows do: read, touch, then report the load.
  void LoadHere() {
    // The resource is read and touched before Loaded, so the load time is the watch's baseline; a
    // later Touch marks the resource as changed here.
    ASSERT_TRUE(Background().LoadFromFile(m_file));
    m_backgrounds.Touch(m_index);
    // The reader loads into a separate CBackground and copies only the bitmap, and only on
    // success, so a bad file leaves the record untouched; m_reads counts every call.
    m_watch.Loaded(kKindBackgrounds, m_index, {m_file}, [this](CRecord& record) {
      ++m_reads;
      CBackground read;
      if (!read.LoadFromFile(m_file)) {
        return false;
      }
      static_cast<CBackground&>(record).i_bitmap = read.i_bitmap;
      return true;
    });
  }

  CBackground& Background() { return *m_backgrounds.GetAs<CBackground>(m_index); }
  imaging::TColor32 Colour() { return Background().i_bitmap.s_data[0]; }

  // Declared before m_watch, whose lookup refers to it; member order is also why the spies follow
  // the watch and m_file follows m_folder.
  CResourceList m_backgrounds{kKindBackgrounds, [] { return std::make_unique<CBackground>(); }};
  // Only the backgrounds kind resolves to a list; any other kind gets nullptr, which the watch
  // treats as nothing to follow.
  CPictureWatch m_watch{
      [this](int kind) { return kind == kKindBackgrounds ? &m_backgrounds : nullptr; }};
  QSignalSpy m_reloaded{&m_watch, &CPictureWatch::Reloaded};
  QSignalSpy m_failed{&m_watch, &CPictureWatch::ReadFailed};
  int m_index = -1;
  int m_reads = 0;
  const QString m_folder = FreshFolder();
  const QString m_file = m_folder + QStringLiteral("p.png");
  platform::RecordingUi m_ui;
  // Installs m_ui for the test's lifetime, so it must be declared after m_ui.
  platform::ScopedUi m_scopedUi{m_ui};
};

TEST_F(PictureWatchTest, AFileReplacedByRenameIsReloaded) {
  SaveAs(Save::ByRename, m_file, 5, kBlue);
  ASSERT_TRUE(WaitFor([&] { return m_reloaded.count() == 1; }));
  EXPECT_EQ(Background().Width(), 5);
  EXPECT_EQ(Colour(), kBlue);
  // Reloaded carries the kind and the index of the resource.
  EXPECT_EQ(m_reloaded.first(), (QList<QVariant>{kKindBackgrounds, m_index}));
  EXPECT_TRUE(m_ui.History().empty()) << "not changed here: nothing asked";
}

// Every way of saving, twice in a row: the second change is seen too, also after a rename left
// the watch on a file that no longer exists.
TEST_F(PictureWatchTest, EveryWayOfSavingIsFollowedChangeAfterChange) {
  for (const Save how : {Save::ByRename, Save::InPlace, Save::RemoveAndWrite}) {
    SCOPED_TRACE(static_cast<int>(how));
    // A width unique to each method and step (4 and 5, 6 and 7, 8 and 9), so waiting for it proves
    // that this very save was read.
    const int width = 4 + static_cast<int>(how) * 2;
    for (const auto& [step, colour] : {std::pair{0, kBlue}, std::pair{1, kGreen}}) {
      SCOPED_TRACE(step);
      const platform::TDateTime before = m_backgrounds.TimeOf(m_index);
      // Cleared before each save so that the reload itself must set the changed flag again.
      m_backgrounds.SetChanged(false);
      SaveAs(how, m_file, width + step, colour);
      // On the second step after a rename, the path names a different file from the one first
      // watched, and the change must still be seen.
      ASSERT_TRUE(WaitFor([&] { return Background().Width() == width + step; }));
      EXPECT_EQ(Colour(), colour);
      EXPECT_NE(m_backgrounds.TimeOf(m_index), before) << "touched";
      EXPECT_TRUE(m_backgrounds.Changed());
    }
  }
  EXPECT_TRUE(m_ui.History().empty());
  EXPECT_EQ(m_failed.count(), 0);
}

TEST_F(PictureWatchTest, OneChangeIsReadOnce) {
  SaveAs(Save::ByRename, m_file, 5, kBlue);
  ASSERT_TRUE(WaitFor([&] { return m_reloaded.count() == 1; }));
  // Whatever notifications of that change were still on their way find the file as read.
  SaveAs(Save::ByRename, m_file, 6, kGreen);
  ASSERT_TRUE(WaitFor([&] { return m_reloaded.count() == 2; }));
  // Exactly one read per change.
  EXPECT_EQ(m_reads, 2);
}

// Changed here since the load: the user decides, and the question names the file and the
// resource.
TEST_F(PictureWatchTest, AResourceChangedHereIsReloadedOnlyWhenTheUserAgrees) {
  const struct {
    bool yes;
    int width;
    imaging::TColor32 colour;
  } cases[] = {{true, 5, kBlue}, {false, 3, kRed}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.yes);
    WritePicture(m_file, 3, kRed);
    LoadHere();
    m_ui.Clear();
    m_reloaded.clear();
    // Changing a field and touching the resource makes its time later than the load, which is what
    // makes the watch ask.
    Background().i_tilewidth = 9;
    m_backgrounds.Touch(m_index);
    const platform::TDateTime changedHere = m_backgrounds.TimeOf(m_index);

    // The answer is queued before the save; TearDown checks that it was used.
    m_ui.ReplyYesNo(c.yes);
    SaveAs(Save::ByRename, m_file, 5, kBlue);
    ASSERT_TRUE(WaitFor([&] { return m_ui.Questions().size() == 1; }));
    EXPECT_EQ(m_ui.Questions().constFirst(),
              QStringLiteral("The file %1 was changed outside. Load it into back again? Changes "
                             "made here since then are lost.")
                  .arg(m_file));
    EXPECT_EQ(Background().Width(), c.width);
    EXPECT_EQ(Colour(), c.colour);
    EXPECT_EQ(m_reloaded.count(), c.yes ? 1 : 0);
    // Yes reloads and so touches the resource again; no leaves its time as it was set here.
    EXPECT_EQ(m_backgrounds.TimeOf(m_index) != changedHere, c.yes);
  }
}

TEST_F(PictureWatchTest, AfterNoTheNextChangeAsksAgainAndAfterYesNoneDoes) {
  Background().i_tilewidth = 9;
  m_backgrounds.Touch(m_index);
  // Two answers are queued: no to the first question and yes to the second.
  m_ui.ReplyYesNo(false).ReplyYesNo(true);
  SaveAs(Save::ByRename, m_file, 5, kBlue);
  ASSERT_TRUE(WaitFor([&] { return m_ui.Questions().size() == 1; }));
  // After the no, the resource still counts as changed here, so this save asks again.
  SaveAs(Save::ByRename, m_file, 6, kGreen);
  ASSERT_TRUE(WaitFor([&] { return m_reloaded.count() == 1; }));
  EXPECT_EQ(m_ui.Questions().size(), 2);
  EXPECT_EQ(Background().Width(), 6);
  SaveAs(Save::ByRename, m_file, 7, kBlue);
  ASSERT_TRUE(WaitFor([&] { return m_reloaded.count() == 2; }));
  EXPECT_EQ(m_ui.Questions().size(), 2) << "the reload is the new starting point";
}

TEST_F(PictureWatchTest, AFailedReadKeepsTheResourceAndTheNextGoodFileIsRead) {
  const platform::TDateTime loaded = m_backgrounds.TimeOf(m_index);
  // 64 noise bytes are renamed into place, so the change looks like any other save but the reader
  // fails.
  WriteWholeFile(m_file + QStringLiteral(".part"), NoiseBytes(64));
  ASSERT_EQ(std::rename(QFile::encodeName(m_file + QStringLiteral(".part")).constData(),
                        QFile::encodeName(m_file).constData()),
            0);
  ASSERT_TRUE(WaitFor([&] { return m_failed.count() == 1; }));
  // ReadFailed carries the kind, the index and the file that could not be read.
  EXPECT_EQ(m_failed.first(), (QList<QVariant>{kKindBackgrounds, m_index, m_file}));
  EXPECT_EQ(Background().Width(), 3);
  EXPECT_EQ(Colour(), kRed);
  EXPECT_EQ(m_backgrounds.TimeOf(m_index), loaded) << "not touched";
  EXPECT_EQ(m_reloaded.count(), 0);

  SaveAs(Save::ByRename, m_file, 5, kBlue);
  ASSERT_TRUE(WaitFor([&] { return m_reloaded.count() == 1; }));
  EXPECT_EQ(Colour(), kBlue);
  EXPECT_TRUE(m_ui.History().empty()) << "a failed read changes nothing here";
}

TEST_F(PictureWatchTest, AChangeWaitsWhileAModalEditorOfTheResourceIsOpen) {
  const struct { bool changedInEditor; } cases[] = {{false}, {true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.changedInEditor);
    WritePicture(m_file, 3, kRed);
    LoadHere();
    m_reloaded.clear();
    m_ui.Clear();
    {
      // With no watch installed, ScopedBusy has nothing to mark.
      const CPictureWatch::ScopedBusy none(kKindBackgrounds, m_index);
      EXPECT_EQ(CPictureWatch::Current(), nullptr) << "nothing installed: the guard is idle";
    }
    // Busy is counted: two true calls need two false calls before the change is applied.
    m_watch.SetBusy(kKindBackgrounds, m_index, true);
    m_watch.SetBusy(kKindBackgrounds, m_index, true);
    SaveAs(Save::ByRename, m_file, 5, kBlue);
    // Due becomes true once the change is seen, while the colour shows it has not been applied.
    ASSERT_TRUE(WaitFor([&] { return m_watch.Due(kKindBackgrounds, m_index); }));
    EXPECT_EQ(Colour(), kRed);
    if (c.changedInEditor) {
      // Touching while busy stands for a change made in the editor; the pending reload must then
      // ask, and the queued yes lets it go ahead.
      m_backgrounds.Touch(m_index);
      m_ui.ReplyYesNo(true);
    }
    m_watch.SetBusy(kKindBackgrounds, m_index, false);
    // Runs pending events so that, if one false call were enough, the reload would already have
    // happened by the check.
    QCoreApplication::processEvents();
    EXPECT_TRUE(m_watch.Due(kKindBackgrounds, m_index)) << "pairs nest";
    m_watch.SetBusy(kKindBackgrounds, m_index, false);
    ASSERT_TRUE(WaitFor([&] { return m_reloaded.count() == 1; }));
    EXPECT_EQ(Colour(), kBlue);
    EXPECT_FALSE(m_watch.Due(kKindBackgrounds, m_index));
    EXPECT_EQ(m_ui.Questions().size(), c.changedInEditor ? 1 : 0);
  }
}

TEST_F(PictureWatchTest, TheInstalledWatchMarksItsResourceBusyForAScope) {
  // Install makes this watch the one that ScopedBusy finds through Current.
  CPictureWatch::Install(&m_watch);
  {
    // The change arrives while the resource is busy and is applied only after the scope closes.
    const CPictureWatch::ScopedBusy busy(kKindBackgrounds, m_index);
    SaveAs(Save::ByRename, m_file, 5, kBlue);
    ASSERT_TRUE(WaitFor([&] { return m_watch.Due(kKindBackgrounds, m_index); }));
  }
  ASSERT_TRUE(WaitFor([&] { return m_reloaded.count() == 1; }));
  // Uninstalled so that later tests see no current watch.
  CPictureWatch::Install(nullptr);
}

TEST_F(PictureWatchTest, AResourceThatIsGoneIsForgotten) {
  // The record is deleted from the list before the file changes, and the watch must drop it
  // without calling the reader.
  ASSERT_TRUE(m_backgrounds.Delete(m_index));
  SaveAs(Save::ByRename, m_file, 5, kBlue);
  ASSERT_TRUE(WaitFor([&] { return !m_watch.Watching(kKindBackgrounds, m_index); }));
  EXPECT_EQ(m_reads, 0);
  EXPECT_EQ(m_reloaded.count(), 0);
}

TEST_F(PictureWatchTest, ALoadReplacesWhatWasKnownAndClearForgetsEverything) {
  EXPECT_EQ(m_watch.FilesOf(kKindBackgrounds, m_index), QStringList{m_file});
  const QString other = m_folder + QStringLiteral("q.png");
  WritePicture(other, 2, kGreen);
  // A second Loaded for the same resource replaces its file list rather than adding to it.
  m_watch.Loaded(kKindBackgrounds, m_index, {other}, [](CRecord&) { return true; });
  EXPECT_EQ(m_watch.FilesOf(kKindBackgrounds, m_index), QStringList{other});

  // Nothing is followed for what cannot be followed.
  const int second = m_backgrounds.Add();
  // Four calls that must start nothing: no files, no reader, an index past the list, and a kind
  // for which the lookup gives nullptr.
  m_watch.Loaded(kKindBackgrounds, second, {}, [](CRecord&) { return true; });
  m_watch.Loaded(kKindBackgrounds, second, {other}, {});
  m_watch.Loaded(kKindBackgrounds, second + 1, {other}, [](CRecord&) { return true; });
  m_watch.Loaded(kKindSprites, 0, {other}, [](CRecord&) { return true; });
  EXPECT_FALSE(m_watch.Watching(kKindBackgrounds, second));
  EXPECT_FALSE(m_watch.Watching(kKindBackgrounds, second + 1));
  EXPECT_FALSE(m_watch.Watching(kKindSprites, 0));

  // Forget drops one record; Clear drops them all, here after LoadHere has registered the record
  // again.
  m_watch.Forget(kKindBackgrounds, m_index);
  EXPECT_FALSE(m_watch.Watching(kKindBackgrounds, m_index));
  LoadHere();
  m_watch.Clear();
  EXPECT_FALSE(m_watch.Watching(kKindBackgrounds, m_index));
}

// A question open when the project is replaced: the answer must not write into whatever now
// stands at the same index.
TEST_F(PictureWatchTest, ARecordForgottenWhileTheQuestionIsOpenIsLeftAlone) {
  // A Ui whose yes/no question clears the watch before answering yes, standing for a project
  // replaced while the question is open; every other call gets an inert answer.
  class ClearingUi final : public platform::Ui {
   public:
    explicit ClearingUi(CPictureWatch& watch) : m_watch(watch) {}
    void Message(const QString&, MessageKind) override {}
    bool AskYesNo(const QString&) override {
      ++asked;
      m_watch.Clear();
      return true;
    }
    Answer AskYesNoCancel(const QString&) override { return Answer::Cancel; }
    bool AskOkCancel(const QString&) override { return false; }
    Answer AskYesNoOr(const QString&, const QString&) override { return Answer::No; }
    std::optional<QString> PromptText(const QString&, const QString&, const QString&) override {
      return std::nullopt;
    }
    std::optional<std::vector<int>> PromptNumbers(const QString&,
                                                  const std::vector<NumberField>&) override {
      return std::nullopt;
    }
    void ProgressBegin(const QString&) override {}
    void ProgressStep(int) override {}
    void ProgressEnd() override {}
    std::optional<QString> OpenFileName(const QString&, const QString&, const QString&) override {
      return std::nullopt;
    }
    std::optional<QString> SaveFileName(const QString&, const QString&, const QString&) override {
      return std::nullopt;
    }
    int asked = 0;

   private:
    CPictureWatch& m_watch;
  };
  ClearingUi clearing(m_watch);
  const platform::ScopedUi scoped(clearing);
  // Touched so that the change leads to the question.
  m_backgrounds.Touch(m_index);
  SaveAs(Save::ByRename, m_file, 5, kBlue);
  ASSERT_TRUE(WaitFor([&] { return clearing.asked == 1; }));
  // The yes arrives after Clear, so the watch must find its record gone and neither read nor
  // write.
  EXPECT_EQ(m_reads, 0);
  EXPECT_EQ(Colour(), kRed);
  EXPECT_FALSE(m_watch.Watching(kKindBackgrounds, m_index));
}

}  // namespace
}  // namespace model
