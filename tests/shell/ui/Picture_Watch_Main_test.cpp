/*
 * Tests that the main window creates the program's picture watch, that a background editor window
 * shows a picture replaced on disk, and that starting a new project stops the watch following that
 * record. The order matters: the form is shown so the watch exists, the background is loaded and
 * registered with Loaded, the file is replaced, then New runs, and destroying the form must clear
 * the current watch.
 */
#include "imaging/Bitmap32_Files.h"
#include "model/Background_Class.h"
#include "model/Picture_Watch.h"
#include "model/Project.h"
#include "platform/Platform_Preferences.h"
#include "platform/Platform_RecordingUi.h"
#include "shell/ui/Vorzel_Form.h"
#include "support/TestFiles.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace shell {
namespace {

// The main window owns the program's watch: an open window follows a reload, and another
// project forgets what the old one followed.
TEST(PictureWatchMainTest, TheOpenWindowFollowsAReloadAndANewProjectForgetsTheFiles) {
  platform::RecordingUi ui;
  const platform::ScopedUi installed(ui);
  platform::Preferences prefs;
  prefs.FormMaximized = false;
  prefs.RemoveTemp = false;
  prefs.Tutorial = false;
  model::CProject project;
  TMainForm::Options options;
  // A fixed screen size and an empty terminate keep the form from depending on the real screen or
  // ending the test process.
  options.screenSize = [] { return QSize(1280, 900); };
  options.terminate = [] {};
  auto form = std::make_unique<TMainForm>(project, prefs, options);
  form->show();
  QCoreApplication::processEvents();
  model::CPictureWatch* watch = model::CPictureWatch::Current();
  ASSERT_NE(watch, nullptr);
  // A 50 quiet interval lets the change on disk be picked up well within the 10000 wait below.
  watch->SetQuietInterval(50);

  form->findChild<QAction*>(QStringLiteral("AddBackground1"))->trigger();
  ASSERT_EQ(form->EditorArea()->subWindowList().size(), 1);
  QWidget* window = form->EditorArea()->subWindowList()[0]->widget();
  // The label is looked up on every call because its text changes after the reload.
  const auto widthLabel = [window] {
    for (QLabel* label : window->findChildren<QLabel*>()) {
      if (label->text().startsWith(QStringLiteral("Width: "))) {
        return label->text();
      }
    }
    return QString();
  };

  // Loaded as the window loads, without its dialog.
  const QString fname = testing_support::FreshFolder() + QStringLiteral("p.png");
  ASSERT_TRUE(imaging::SaveToImageFile(imaging::TBitmap32(3, 2, 0xFFFF0000u), fname));
  auto* background = project.backgrounds.GetAs<model::CBackground>(0);
  ASSERT_TRUE(background->LoadFromFile(fname));
  project.backgrounds.Touch(0);
  watch->Loaded(model::kKindBackgrounds, 0, {fname}, [fname](model::CRecord& record) {
    return static_cast<model::CBackground&>(record).LoadFromFile(fname);
  });

  // The new picture is written beside the file and renamed over it, so the watched file goes from
  // 3 wide to 5 wide in one step and is never seen half written.
  ASSERT_TRUE(imaging::SaveToImageFile(imaging::TBitmap32(5, 2, 0xFF0000FFu), fname + ".part"));
  ASSERT_EQ(std::rename(QFile::encodeName(fname + ".part").constData(),
                        QFile::encodeName(fname).constData()),
            0);
  EXPECT_TRUE(QTest::qWaitFor([&] { return widthLabel() == QStringLiteral("Width: 5"); }, 10000))
      << widthLabel().toStdString();

  ui.ReplyAnswer(platform::Ui::Answer::No);
  form->Logic().New();
  EXPECT_FALSE(watch->Watching(model::kKindBackgrounds, 0));

  form.reset();
  // Destroying the form must also clear the program's current watch.
  EXPECT_EQ(model::CPictureWatch::Current(), nullptr);
  EXPECT_TRUE(ui.Unexpected().isEmpty()) << ui.Unexpected().join(u'|').toStdString();
  EXPECT_EQ(ui.UnusedReplies(), 0);
}

}  // namespace
}  // namespace shell
