/*
 * Exercises the Ui layer in two forms. RecordingUi answers from a script of queued replies and
 * keeps each message, question and progress step for later checks, and ScopedUi installs a Ui as
 * Ui::Current(). QtUi is tested with real modal dialogs: OnNextModal arms a zero-delay timer that
 * fires inside the dialog's own event loop, inspects the active modal widget and closes it, so the
 * blocking call under test can return. Checks cover the start folder, size and type names of file
 * dialogs, message box buttons and plain text, prompts for text and numbers, and nested progress
 * windows.
 */
#include "platform/Platform_Folders.h"
#include "platform/Platform_RecordingUi.h"
#include "platform/ui/Platform_QtUi.h"
#include "support/TestFiles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressDialog>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace platform {
namespace {

using Answer = Ui::Answer;

TEST(RecordingUi, KeepsEveryTextAndAnswersFromTheScript) {
  RecordingUi ui;
  // Replies are used in order by the calls they fit. The yes/no reply goes to AskYesNo, Cancel
  // goes to AskYesNoCancel, and the two texts go to PromptText and OpenFileName; the std::nullopt
  // text makes OpenFileName return nothing.
  ui.ReplyYesNo(true)
      .ReplyAnswer(Answer::Cancel)
      .ReplyText(QStringLiteral("Room 2"))
      .ReplyText(std::nullopt);
  ScopedUi installed(ui);
  // The calls below go through Ui::Current(), which shows that the installed recorder receives
  // them.
  Ui& current = Ui::Current();

  current.Message(QStringLiteral("<undefined>"), Ui::MessageKind::Error);
  EXPECT_TRUE(current.AskYesNo(QStringLiteral("Save changes?")));
  EXPECT_EQ(current.AskYesNoCancel(QStringLiteral("Really?")), Answer::Cancel);
  EXPECT_EQ(current.PromptText(QStringLiteral("Name"), QStringLiteral("New name:"), QString()),
            QStringLiteral("Room 2"));
  EXPECT_EQ(current.OpenFileName(QStringLiteral("Open"), QString(), QString()), std::nullopt);
  {
    // ScopedProgress begins progress on construction and ends it on destruction, so the recorder
    // reports progress as showing only inside this block.
    ScopedProgress progress(QStringLiteral("Loading Game Data ..."));
    progress.Step(5);
    progress.Step(100);
    EXPECT_TRUE(ui.ProgressShowing());
  }
  EXPECT_FALSE(ui.ProgressShowing());

  EXPECT_EQ(ui.Messages(), QStringList{QStringLiteral("<undefined>")});
  EXPECT_EQ(ui.History()[0].kind, Ui::MessageKind::Error);
  EXPECT_EQ(ui.Questions(),
            (QStringList{QStringLiteral("Save changes?"), QStringLiteral("Really?")}));
  EXPECT_EQ(ui.ProgressSteps(), (std::vector<int>{5, 100}));
  EXPECT_TRUE(ui.Unexpected().isEmpty());
  // Every scripted reply was used, so none is left over.
  EXPECT_EQ(ui.UnusedReplies(), 0);
}

// A call with no fitting reply gets the cautious answer, No or Cancel, and is counted in
// Unexpected, while the unused text reply stays queued. Ending progress that never began is the
// third unexpected call.
TEST(RecordingUi, QuestionsWithoutAFittingReplyAreCautiousAndReported) {
  RecordingUi ui;
  ui.ReplyText(QStringLiteral("a.vz81"));
  EXPECT_FALSE(ui.AskYesNo(QStringLiteral("Delete?")));  // the queued reply is a text
  EXPECT_EQ(ui.AskYesNoCancel(QStringLiteral("Save?")), Answer::Cancel);
  ui.ProgressEnd();
  EXPECT_EQ(ui.Unexpected().size(), 3);
  EXPECT_EQ(ui.UnusedReplies(), 1);
}

// Scopes nest like a stack: each one restores the Ui that was current at its construction, down to
// the fallback that was in place before the test.
TEST(UiInstallation, ScopesRestoreThePreviousUi) {
  Ui& fallback = Ui::Current();
  RecordingUi outer;
  RecordingUi inner;
  {
    ScopedUi first(outer);
    {
      ScopedUi second(inner);
      EXPECT_EQ(&Ui::Current(), &inner);
    }
    EXPECT_EQ(&Ui::Current(), &outer);
  }
  EXPECT_EQ(&Ui::Current(), &fallback);
}

// Runs `act` on the modal dialog that the next call opens, from inside its event loop.
void OnNextModal(std::function<void(QWidget*)> act) {
  // The timer has to be armed before the blocking call. It runs only once the dialog's nested
  // event loop is processing events, and by then the dialog is the active modal widget.
  QTimer::singleShot(0, [act] {
    QWidget* modal = QApplication::activeModalWidget();
    ASSERT_NE(modal, nullptr);
    act(modal);
  });
}

// Asserts that the button exists before clicking it, so a dialog without that button fails the
// test instead of dereferencing null.
void Click(QMessageBox* box, QMessageBox::StandardButton which) {
  ASSERT_NE(box->button(which), nullptr);
  box->button(which)->click();
}

// SetProjectFile sets the folder that dialogs fall back to. An empty name, a bare name or a name
// in a missing folder opens in the project folder and keeps its file part, while an existing
// folder opens as itself.
TEST(QtUi, FileDialogsStartWhereTheUsersFilesAreAndNameOurTypes) {
  QtUi ui;
  const QString project = testing_support::FreshFolder();
  SetProjectFile(project + QStringLiteral("game.vz81"));
  // A real file is written so that the type check below looks at an existing file.
  testing_support::WriteWholeFile(project + QStringLiteral("game.vz81"), "x");
  const struct {
    const char* initial;
    QString folder;
    QString name;
  } cases[] = {
      {"", project, QString()},
      {"proposed.vz81", project, QStringLiteral("proposed.vz81")},
      {"/no/such/folder/kept.vzbck", project, QStringLiteral("kept.vzbck")},
      {"/tmp", QStringLiteral("/tmp/"), QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.initial);
    OnNextModal([&](QWidget* modal) {
      auto* dialog = qobject_cast<QFileDialog*>(modal);
      ASSERT_NE(dialog, nullptr);
      EXPECT_EQ(dialog->directory().absolutePath() + QLatin1Char('/'), c.folder);
      if (!c.name.isEmpty()) {
        EXPECT_EQ(dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text(), c.name);
      }
      // At least 800 x 500, unless the screen is smaller: then it fits the screen.
      const QRect available = dialog->screen()->availableGeometry();
      EXPECT_GE(dialog->width(), std::min(800, available.width() - 16));
      EXPECT_GE(dialog->height(), std::min(500, available.height() - 48));
      EXPECT_LE(dialog->width(), available.width());
      EXPECT_LE(dialog->height(), available.height());
      const QAbstractFileIconProvider* types = dialog->iconProvider();
      ASSERT_NE(types, nullptr);
      EXPECT_EQ(types->type(QFileInfo(project + QStringLiteral("game.vz81"))),
                QStringLiteral("Vorzel Game"));
      // Rejecting the dialog makes SaveFileName return std::nullopt, which the call below expects.
      dialog->reject();
    });
    EXPECT_EQ(ui.SaveFileName(QStringLiteral("Save"), QStringLiteral("Vorzel files (*.vz81)"),
                              QString::fromLatin1(c.initial)),
              std::nullopt);
  }
  // Clearing the project file keeps this folder out of later tests.
  SetProjectFile(QString());
}

// The type name follows the extension in any case, as "b.VZK" shows. The .gb3 backup gets the
// backup name, but a .gb0 file does not.
TEST(QtUi, FileTypeNamesCoverTheProgramsFiles) {
  const QString folder = testing_support::FreshFolder();
  const TFileTypeNames types;
  const struct {
    const char* file;
    const char* type;
  } cases[] = {{"a.vz81", "Vorzel Game"},       {"b.VZK", "Vorzel Game"},
               {"c.gb3", "Vorzel Game Backup"}, {"d.vzbck", "Vorzel Background"},
               {"e.vzspr", "Vorzel Sprite"},    {"f.vzres", "Vorzel Resources"}};
  for (const auto& c : cases) {
    const QString file = folder + QString::fromLatin1(c.file);
    testing_support::WriteWholeFile(file, "x");
    EXPECT_EQ(types.type(QFileInfo(file)), QString::fromLatin1(c.type)) << c.file;
  }
  testing_support::WriteWholeFile(folder + QStringLiteral("g.gb0"), "x");
  EXPECT_NE(types.type(QFileInfo(folder + QStringLiteral("g.gb0"))),
            QStringLiteral("Vorzel Game Backup"));
}

// The question holds angle brackets, so rich-text rendering would change what is shown. Each box
// must keep plain text and return the pressed button as an Answer.
TEST(QtUi, QuestionsShowPlainTextAndReturnTheButtonPressed) {
  QtUi ui;
  const QString question = QStringLiteral("<No errors were found> Save?");
  const std::pair<QMessageBox::StandardButton, Answer> presses[] = {
      {QMessageBox::Yes, Answer::Yes},
      {QMessageBox::No, Answer::No},
      {QMessageBox::Cancel, Answer::Cancel}};
  for (const auto& [button, answer] : presses) {
    QString shown;
    Qt::TextFormat format = Qt::AutoText;
    OnNextModal([&](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      ASSERT_NE(box, nullptr);
      shown = box->text();
      format = box->textFormat();
      Click(box, button);
    });
    EXPECT_EQ(ui.AskYesNoCancel(question), answer);
    EXPECT_EQ(shown, question);
    EXPECT_EQ(format, Qt::PlainText);
  }

  // AskYesNo shows no Cancel button and returns true for Yes.
  OnNextModal([](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    EXPECT_EQ(box->button(QMessageBox::Cancel), nullptr);
    Click(box, QMessageBox::Yes);
  });
  EXPECT_TRUE(ui.AskYesNo(question));

  OnNextModal([](QWidget* modal) { modal->close(); });
  EXPECT_FALSE(ui.AskYesNo(question)) << "closing the box answers No";

  // AskOkCancel shows Ok and Cancel but no Yes, and returns true only for Ok.
  for (const auto& [button, ok] :
       {std::pair{QMessageBox::Ok, true}, {QMessageBox::Cancel, false}}) {
    OnNextModal([button = button](QWidget* modal) {
      auto* box = qobject_cast<QMessageBox*>(modal);
      EXPECT_EQ(box->button(QMessageBox::Yes), nullptr);
      Click(box, button);
    });
    EXPECT_EQ(ui.AskOkCancel(question), ok);
  }

  QString message;
  // An error message uses the critical icon and shows its text exactly as given.
  OnNextModal([&](QWidget* modal) {
    auto* box = qobject_cast<QMessageBox*>(modal);
    message = box->text();
    EXPECT_EQ(box->icon(), QMessageBox::Critical);
    Click(box, QMessageBox::Ok);
  });
  ui.Message(QStringLiteral("<undefined>"), Ui::MessageKind::Error);
  EXPECT_EQ(message, QStringLiteral("<undefined>"));
}

// PromptText fills the input field with the given default and returns the edited text on accept
// and std::nullopt on reject.
TEST(QtUi, PromptReturnsTheTextOrNothingOnCancel) {
  QtUi ui;
  OnNextModal([](QWidget* modal) {
    auto* dialog = qobject_cast<QInputDialog*>(modal);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->labelText(), QStringLiteral("Name:"));
    EXPECT_EQ(dialog->textValue(), QStringLiteral("sprite0"));
    dialog->setTextValue(QStringLiteral("spr_player"));
    dialog->accept();
  });
  EXPECT_EQ(
      ui.PromptText(QStringLiteral("Rename"), QStringLiteral("Name:"), QStringLiteral("sprite0")),
      QStringLiteral("spr_player"));

  OnNextModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
  EXPECT_EQ(ui.PromptText(QStringLiteral("Rename"), QStringLiteral("Name:"), QString()),
            std::nullopt);
}

// Each field has a caption, a starting value and an optional range. The spin box clamps a value
// past its maximum, so 500 comes back as 100, and the second field, given no range, keeps -3.
TEST(NumberPrompt, ReturnsOneValueInRangePerFieldOrNothingOnCancel) {
  const std::vector<Ui::NumberField> fields = {{QStringLiteral("Width:"), 64, 1, 100},
                                               {QStringLiteral("Height:"), -3}};
  QtUi ui;
  OnNextModal([](QWidget* modal) {
    EXPECT_EQ(modal->windowTitle(), QStringLiteral("Create a new image"));
    const QList<QSpinBox*> boxes = modal->findChildren<QSpinBox*>();
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_EQ(boxes[0]->value(), 64);
    EXPECT_EQ(boxes[1]->value(), -3);
    boxes[0]->setValue(500);  // beyond its maximum
    qobject_cast<QDialog*>(modal)->accept();
  });
  EXPECT_EQ(ui.PromptNumbers(QStringLiteral("Create a new image"), fields),
            (std::vector<int>{100, -3}));
  OnNextModal([](QWidget* modal) { qobject_cast<QDialog*>(modal)->reject(); });
  EXPECT_EQ(ui.PromptNumbers(QStringLiteral("Create a new image"), fields), std::nullopt);

  RecordingUi recording;
  // A scripted reply shorter than the field list is completed from the fields' starting values, so
  // {7} gives {7, -3}. A std::nullopt reply cancels, and a prompt with no reply left returns
  // std::nullopt and is listed as unexpected.
  recording.ReplyNumbers(std::vector<int>{7}).ReplyNumbers(std::nullopt);
  EXPECT_EQ(recording.PromptNumbers(QStringLiteral("Create a new image"), fields),
            (std::vector<int>{7, -3}));
  EXPECT_EQ(recording.PromptNumbers(QStringLiteral("Cropping the Images"), fields), std::nullopt);
  // The history keeps the prompt's title as the text of its entry.
  EXPECT_EQ(recording.History()[1].text, QStringLiteral("Cropping the Images"));
  EXPECT_EQ(recording.PromptNumbers(QStringLiteral("Unscripted"), fields), std::nullopt);
  EXPECT_EQ(recording.Unexpected(), QStringList{QStringLiteral("Unscripted")});
}

// Nested ProgressBegin calls share one dialog, and only the outermost ProgressEnd removes it.
// After that end no override cursor is left set.
TEST(QtUi, ProgressWindowFollowsBeginStepAndEnd) {
  QtUi ui;
  const auto progressDialog = [] {
    QProgressDialog* found = nullptr;
    // Scans every top-level widget and keeps the last progress dialog it finds, or nullptr if
    // there is none.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<QProgressDialog*>(widget)) {
        found = dialog;
      }
    }
    return found;
  };
  ui.ProgressBegin(QStringLiteral("Saving Game Data ..."));
  QProgressDialog* dialog = progressDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(dialog->labelText(), QStringLiteral("Saving Game Data ..."));
  ui.ProgressStep(55);
  EXPECT_EQ(dialog->value(), 55);

  ui.ProgressBegin(QStringLiteral("Inner"));
  EXPECT_EQ(progressDialog(), dialog) << "one progress window at a time";
  ui.ProgressEnd();
  EXPECT_NE(progressDialog(), nullptr) << "stays until the outermost end";
  ui.ProgressEnd();
  // Pending events are handled before checking that the dialog is gone.
  QApplication::processEvents();
  EXPECT_EQ(progressDialog(), nullptr);
  EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

}  // namespace
}  // namespace platform
