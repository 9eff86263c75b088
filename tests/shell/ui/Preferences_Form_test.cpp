/*
 * Tests the preferences dialog TPreferencesForm and ShowPreferences. Tables tie control object
 * names to Preferences member pointers, so one loop per kind of control checks both what is shown
 * and what OK takes back. Unusual flips every table value so that each control is seen both ways.
 * AnswerNextDialog answers modal dialogs from a zero-delay timer, because opening one blocks the
 * test in its event loop. The fixture's RecordingUi fails any test that leaves unexpected messages
 * or unused replies.
 */
#include "shell/ui/Preferences_Form.h"

#include "model/Font_Glyphs.h"

#include "platform/Platform_RecordingUi.h"
#include "support/FormTesting.h"
#include "support/TestFiles.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QFile>
#include <QFontDatabase>
#include <QFontDialog>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>

namespace platform {

// A failing comparison shows every value by its stored name.
void PrintTo(const Preferences& prefs, std::ostream* out) {
  // Each call writes to its own fresh folder, so two values printed in one failure do not share
  // one file.
  const QString file = testing_support::FreshFolder() + QStringLiteral("printed.ini");
  WritePreferences(prefs, file);
  *out << '\n' << testing_support::ReadWholeFile(file).toStdString();
}

}  // namespace platform

namespace shell {
namespace {

using testing_support::Button;
using testing_support::Child;

using platform::Preferences;
using platform::TColor;

// The values the dialog shows, by the names of their controls.
const struct {
  // The object name of the check box, and the member it shows.
  const char* name;
  bool Preferences::*value;
  // When set, the box shows the opposite of the value: ShowNewsCheck is checked when NoNews is
  // false.
  bool inverted;
} kChecks[] = {
    {"ShowRecentCheck", &Preferences::ShowRecent, false},
    {"LoadLastCheck", &Preferences::LoadLast, false},
    {"BackupCheck", &Preferences::Backup, false},
    {"ShowProgressCheck", &Preferences::ShowProgress, false},
    {"RemoveTempCheck", &Preferences::RemoveTemp, false},
    {"HideWaitCheck", &Preferences::HideWait, false},
    {"WarningCheck", &Preferences::Warning, false},
    {"ActionHintsCheck", &Preferences::ActionHints, false},
    {"RemoveOutsideCheck", &Preferences::RemoveOutside, false},
    {"RememberRoomSettingsCheck", &Preferences::RememberRoomSettings, false},
    {"RoomGridDefault", &Preferences::RoomGridOnOffDefault, false},
    {"FillRoomWithBackground", &Preferences::FillRoomWithBackground, false},
    {"SpriteOriginCheck", &Preferences::SpriteOrigin, false},
    {"ColorCodeCheck", &Preferences::ColorCode, false},
    {"ShowLineNumbersCheck", &Preferences::ShowLineNumbers, false},
    {"ShowMatchingCheck", &Preferences::ShowMatching, false},
    {"SnippetsCheck", &Preferences::Snippets, false},
    {"CheckCodeCheck", &Preferences::CheckCode, false},
    {"GroupUndoCheck", &Preferences::GroupUndo, false},
    {"AutomaticIndentCheck", &Preferences::AutomaticIndent, false},
    {"SmartTabsCheck", &Preferences::SmartTabs, false},
    {"CursorLineCheck", &Preferences::CursorLine, false},
    {"EnableBoldKeywords_Checkbox", &Preferences::CodeEditorBOLD, false},
    {"AutoCompletionCheck", &Preferences::AutoCompletion, false},
    {"ArgumentHelpCheck", &Preferences::ArgumentHelp, false},
    {"ShowFindCheck", &Preferences::ShowFind, false},
    {"DebugTraceCheckBox", &Preferences::ShowDebugTrace, false},
    {"roomeditorminimap", &Preferences::RoomMinimap, false},
    {"NoWebsiteCheck", &Preferences::NoWebsite, false},
    {"ShowNewsCheck", &Preferences::NoNews, true},
    {"NewsBrowserCheck", &Preferences::NewsBrowser, false},
};

const struct {
  const char* name;
  std::int32_t Preferences::*value;
} kNumbers[] = {
    {"MaxBackupValue", &Preferences::MaxBackup},          {"UndoValue", &Preferences::MaxUndo},
    {"IndentValue", &Preferences::IndentValue},           {"DelayValue", &Preferences::ComplDelay},
    {"DefaultObjectTab", &Preferences::DefaultObjectTab},
};

const struct {
  const char* name;
  QString Preferences::*value;
} kPrograms[] = {
    {"CodeEdit", &Preferences::CodeEditor},       {"EditorEdit", &Preferences::ImageEditor},
    {"WaveEditorEdit", &Preferences::WaveEditor}, {"MidiEditorEdit", &Preferences::MidiEditor},
    {"Mp3EditorEdit", &Preferences::Mp3Editor},
};

// A radio pair for one bool, where the internal button is checked when the value is true and the
// outside button when it is false.
const struct {
  const char* internal;
  const char* outside;
  bool Preferences::*value;
} kRadios[] = {
    {"RadioCode1", "RadioCode2", &Preferences::CodeEditorInternal},
    {"RadioEditor1", "RadioEditor2", &Preferences::ImageEditorInternal},
};

// The colour a swatch button shows.
QColor Swatch(const QWidget& form, const char* name) {
  // Reads pixel (1,1) of the icon rendered at the button's icon size, which lies inside the filled
  // swatch.
  const auto* shape = Child<QAbstractButton>(form, name);
  return shape->icon().pixmap(shape->iconSize()).toImage().pixelColor(1, 1);
}

// Answers the next modal dialog of type T as soon as it shows. When another dialog shows
// instead, it is closed and the test fails, so that nothing waits for a user.
template <typename T>
void AnswerNextDialog(std::function<void(T&)> answer) {
  // A zero-delay timer fires only once an event loop runs, which is the modal dialog's own loop
  // started by the click that follows.
  QTimer::singleShot(0, qApp, [answer] {
    QWidget* modal = QApplication::activeModalWidget();
    auto* dialog = qobject_cast<T*>(modal);
    // With the wrong dialog or none showing, any modal widget is closed, so the blocked call
    // returns instead of waiting for a user.
    if (dialog == nullptr) {
      ADD_FAILURE() << "the expected dialog did not show";
      if (modal != nullptr) {
        modal->close();
      }
      return;
    }
    answer(*dialog);
  });
}

// nullopt rejects the colour dialog, which stands for a cancelled choice.
void AnswerColor(std::optional<QColor> color) {
  AnswerNextDialog<QColorDialog>([color](QColorDialog& dialog) {
    if (!color) {
      dialog.reject();
      return;
    }
    dialog.setCurrentColor(*color);
    dialog.accept();
  });
}

// Every value the dialog shows set away from its default, and a few it does not show.
Preferences Unusual() {
  Preferences prefs;
  for (const auto& check : kChecks) {
    prefs.*check.value = !(prefs.*check.value);
  }
  // The numbers 2 to 6 are all different, so two spin boxes bound to each other's values would
  // show up.
  int number = 2;
  for (const auto& spin : kNumbers) {
    prefs.*spin.value = number++;
  }
  for (const auto& program : kPrograms) {
    // Each control gets its own path, such as "/opt/CodeEdit/bin/editor", so swapped edits are
    // caught.
    prefs.*program.value =
        QStringLiteral("/opt/%1/bin/editor").arg(QString::fromLatin1(program.name));
  }
  // The radio values are not in kChecks, so they are set here.
  prefs.CodeEditorInternal = false;
  prefs.ImageEditorInternal = false;
  prefs.FontName = QStringLiteral("Liberation Mono");
  prefs.FontSize = 13;
  // Recent, FindStr, Tutorial and Advanced have no control in the tables, and the equality checks
  // on prefs show that OK and Cancel leave them as they were.
  prefs.Recent[0] = QStringLiteral("/home/user/game.vz81");
  prefs.FindStr[0] = QStringLiteral("instance_create");
  prefs.Tutorial = false;
  prefs.Advanced = false;
  return prefs;
}

class PreferencesForm : public ::testing::Test {
 protected:
  // Every test must use up its queued replies and raise no message the test did not expect.
  void TearDown() override {
    EXPECT_TRUE(ui.Unexpected().isEmpty()) << ui.Unexpected().join(u'|').toStdString();
    EXPECT_EQ(ui.UnusedReplies(), 0);
  }

  platform::RecordingUi ui;
  // Declared after ui, so the scoped install starts after ui exists and ends before ui is
  // destroyed.
  platform::ScopedUi scopedUi{ui};
};

TEST_F(PreferencesForm, PagesAndColourEntries) {
  Preferences prefs;
  TPreferencesForm form(prefs);
  auto* tabs = form.findChild<QTabWidget*>();
  ASSERT_EQ(tabs->count(), 4);
  EXPECT_EQ(tabs->tabText(0), QStringLiteral("&General"));
  EXPECT_EQ(tabs->tabText(1), QStringLiteral("&Forms"));
  EXPECT_EQ(tabs->tabText(2), QStringLiteral("&Scripts and Code"));
  EXPECT_EQ(tabs->tabText(3), QStringLiteral("&Editors"));

  auto* list = Child<QListWidget>(form, "ColorList");
  QStringList entries;
  for (int i = 0; i < list->count(); ++i) {
    entries << list->item(i)->text();
  }
  EXPECT_EQ(entries, (QStringList{"Normal Text", "Keywords", "Values", "Comment", "Constants",
                                  "Variables", "Functions", "Script Names", "Resource Names",
                                  "Background Colour", "Current Line", "Selection Colour"}));
  // Every check box of the dialog shows one value of the table.
  EXPECT_EQ(form.findChildren<QCheckBox*>().size(), static_cast<qsizetype>(std::size(kChecks)));

  form.show();
  for (int page = 0; page < tabs->count(); ++page) {
    SCOPED_TRACE(tabs->tabText(page).toStdString());
    // Each page is shown in turn, so the layout check and screenshot cover the controls on that
    // page.
    tabs->setCurrentIndex(page);
    EXPECT_TRUE(testing_support::LaidOutInFull(form));
    testing_support::SaveScreenshots(form, QStringLiteral("preferences-%1").arg(page + 1));
  }
}

// Each control shows its own value, and OK takes every control back into its own value and
// leaves the values the dialog does not show alone. Run from the defaults and from the
// opposite of every default, so that each check box is seen both ways.
TEST_F(PreferencesForm, ControlsShowTheirValuesAndOkTakesThemOver) {
  for (const Preferences& start : {Preferences(), Unusual()}) {
    Preferences prefs = start;
    TPreferencesForm form(prefs);
    Preferences expected = start;
    for (const auto& check : kChecks) {
      SCOPED_TRACE(check.name);
      auto* box = Child<QCheckBox>(form, check.name);
      // The expected state is the value XOR inverted. For ShowNewsCheck with NoNews false, that is
      // false != true, so the box is checked.
      EXPECT_EQ(box->isChecked(), start.*check.value != check.inverted);
      box->setChecked(!box->isChecked());
      expected.*check.value = !(start.*check.value);
    }
    for (const auto& number : kNumbers) {
      SCOPED_TRACE(number.name);
      auto* spin = Child<QSpinBox>(form, number.name);
      EXPECT_EQ(spin->minimum(), 1);
      EXPECT_EQ(spin->maximum(), 999999);
      EXPECT_EQ(spin->value(), start.*number.value);
      // Adding 10 to values as small as 2 to 6, or to the defaults, is meant to stay inside the
      // 999999 maximum.
      spin->setValue(spin->value() + 10);
      expected.*number.value = start.*number.value + 10;
    }
    // Recovery copies may be turned off, and come at least once a day.
    auto* recovery = Child<QSpinBox>(form, "RecoveryIntervalValue");
    EXPECT_EQ(recovery->minimum(), 0);
    EXPECT_EQ(recovery->maximum(), 86400);
    EXPECT_EQ(recovery->value(), start.RecoveryInterval);
    // 0 is the minimum and turns recovery copies off.
    recovery->setValue(0);
    expected.RecoveryInterval = 0;
    for (const auto& program : kPrograms) {
      SCOPED_TRACE(program.name);
      auto* edit = Child<QLineEdit>(form, program.name);
      EXPECT_EQ(edit->text(), start.*program.value);
      edit->setText(edit->text() + QStringLiteral("-2"));
      expected.*program.value = start.*program.value + QStringLiteral("-2");
    }
    for (const auto& radio : kRadios) {
      SCOPED_TRACE(radio.internal);
      auto* internal = Child<QRadioButton>(form, radio.internal);
      auto* outside = Child<QRadioButton>(form, radio.outside);
      EXPECT_EQ(internal->isChecked(), start.*radio.value);
      EXPECT_EQ(outside->isChecked(), !(start.*radio.value));
      (start.*radio.value ? outside : internal)->setChecked(true);
      // The value flips by checking the other button of the pair, since checking one unchecks its
      // partner.
      expected.*radio.value = !(start.*radio.value);
    }
    // Accepting the dialog is what writes the controls back into prefs.
    form.accept();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(prefs, expected);
  }
}

TEST_F(PreferencesForm, FontButtonChoosesTheCodeEditorFont) {
  const QStringList families = QFontDatabase::families();
  ASSERT_FALSE(families.isEmpty());
  Preferences prefs;
  TPreferencesForm form(prefs);
  QFont shown;
  AnswerNextDialog<QFontDialog>([&](QFontDialog& dialog) {
    // The defaults are a point size of 10 and the face Courier New.
    EXPECT_EQ(dialog.currentFont().pointSize(), 10);
    // The stored face is not installed here: the dialog opens on the face that stands in.
    EXPECT_EQ(dialog.currentFont().family(),
              model::MatchedFontFamily(QStringLiteral("Courier New")));
    // The last installed family at 17 points, which differs from the default choice.
    QFont font(families.last());
    font.setPointSize(17);
    dialog.setCurrentFont(font);
    // The font is read back from the dialog after being set, since the family it settles on may be
    // named differently from the one asked for.
    shown = dialog.currentFont();
    dialog.accept();
  });
  const QString substitute = model::MatchedFontFamily(QStringLiteral("Courier New"));
  // Before any change, the sample names the stored face, the face standing in for it, and the
  // size.
  EXPECT_EQ(testing_support::Child<QLabel>(form, "FontSample")->text(),
            QStringLiteral("Courier New (not installed: shown as ") + substitute +
                QStringLiteral("), 10"));
  Button(form, QStringLiteral("&Font"))->click();
  EXPECT_EQ(prefs.FontName, QStringLiteral("Courier New")) << "taken over only on OK";

  form.accept();
  EXPECT_EQ(prefs.FontName, shown.family());
  EXPECT_EQ(prefs.FontSize, 17);
}

TEST_F(PreferencesForm, ColourResetRestoresTheDefaultsAndSelectsNormalText) {
  Preferences prefs;
  prefs.CodeColor.fill(TColor(9, 9, 9));
  TPreferencesForm form(prefs);
  auto* list = Child<QListWidget>(form, "ColorList");
  list->setCurrentRow(10);
  EXPECT_EQ(Swatch(form, "ColorShape"), QColor(9, 9, 9));

  // Reset writes the defaults straight into prefs without OK, selects row 0 and shows its default,
  // black.
  Button(form, QStringLiteral("&Reset"))->click();
  EXPECT_EQ(prefs.CodeColor, Preferences::DefaultCodeColors());
  EXPECT_EQ(prefs.CodeColor[10], TColor(250, 250, 224));
  EXPECT_EQ(list->currentRow(), 0);
  EXPECT_EQ(list->currentItem()->text(), QStringLiteral("Normal Text"));
  EXPECT_EQ(Swatch(form, "ColorShape"), QColor(0, 0, 0));
}

// Colours are stored the moment they are chosen; OK keeps them and Cancel puts back the code
// colours and the room colour the dialog opened with, along with every other value.
TEST_F(PreferencesForm, ColourChoicesAreStoredAtOnceAndCancelPutsThemBack) {
  for (const bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    const Preferences start = Unusual();
    Preferences prefs = start;
    TPreferencesForm form(prefs);
    auto* list = Child<QListWidget>(form, "ColorList");

    // Row 3 is "Comment", and the Change button colours the selected row.
    list->setCurrentRow(3);
    AnswerColor(QColor(1, 2, 3));
    Button(form, QStringLiteral("C&hange"))->click();
    EXPECT_EQ(prefs.CodeColor[3], TColor(1, 2, 3));
    EXPECT_EQ(Swatch(form, "ColorShape"), QColor(1, 2, 3));

    list->setCurrentRow(10);
    AnswerColor(QColor(4, 5, 6));
    // Clicking the swatch opens the same colour dialog as Change.
    Child<QAbstractButton>(form, "ColorShape")->click();
    EXPECT_EQ(prefs.CodeColor[10], TColor(4, 5, 6));

    list->setCurrentRow(11);
    AnswerColor(std::nullopt);
    Button(form, QStringLiteral("C&hange"))->click();
    EXPECT_EQ(prefs.CodeColor[11], start.CodeColor[11]) << "a cancelled choice changes nothing";

    AnswerColor(QColor(7, 8, 9));
    Child<QAbstractButton>(form, "RoomBackgroundColourShape")->click();
    EXPECT_EQ(prefs.RoomBackgroundFullColourDefault, TColor(7, 8, 9));
    EXPECT_EQ(Swatch(form, "RoomBackgroundColourShape"), QColor(7, 8, 9));

    // Changes to other values, which Cancel must undo along with the colours.
    Child<QCheckBox>(form, "LoadLastCheck")->toggle();
    Child<QSpinBox>(form, "IndentValue")->setValue(8);
    Child<QRadioButton>(form, "RadioCode1")->setChecked(true);

    Preferences expected = start;
    if (ok) {
      form.accept();
      expected.CodeColor[3] = TColor(1, 2, 3);
      expected.CodeColor[10] = TColor(4, 5, 6);
      expected.RoomBackgroundFullColourDefault = TColor(7, 8, 9);
      expected.LoadLast = !start.LoadLast;
      expected.IndentValue = 8;
      expected.CodeEditorInternal = true;
    } else {
      // Rejecting must also put back the colours that were already stored in prefs when they were
      // chosen.
      form.reject();
    }
    EXPECT_EQ(prefs, expected);
  }
}

TEST_F(PreferencesForm, ProgramPickersFillTheirEditAndChooseTheOutsideProgram) {
  const struct {
    const char* edit;
    const char* outside;  // null when the edit has no radio pair
    const char* internal;
  } cases[] = {{"CodeEdit", "RadioCode2", "RadioCode1"},
               {"EditorEdit", "RadioEditor2", "RadioEditor1"},
               {"WaveEditorEdit", nullptr, nullptr},
               {"MidiEditorEdit", nullptr, nullptr},
               {"Mp3EditorEdit", nullptr, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edit);
    Preferences prefs;
    TPreferencesForm form(prefs);
    auto* edit = Child<QLineEdit>(form, c.edit);
    // Each picker is named after its edit with "Pick" added, as in "CodeEditPick".
    auto* pick = Child<QAbstractButton>(form, (std::string(c.edit) + "Pick").c_str());
    EXPECT_EQ(pick->text(), QStringLiteral("..."));

    // No reply text cancels the picker, so the edit stays empty and the internal radio button
    // stays checked.
    ui.ReplyText(std::nullopt);
    pick->click();
    EXPECT_EQ(edit->text(), QString()) << "cancelled";
    if (c.outside != nullptr) {
      EXPECT_TRUE(Child<QRadioButton>(form, c.internal)->isChecked());
    }

    // A chosen path with a space is taken whole into the edit, and the outside radio button is
    // selected.
    ui.ReplyText(QStringLiteral("/usr/bin/some editor"));
    pick->click();
    EXPECT_EQ(edit->text(), QStringLiteral("/usr/bin/some editor"));
    if (c.outside != nullptr) {
      EXPECT_TRUE(Child<QRadioButton>(form, c.outside)->isChecked());
    }
  }
}

TEST_F(PreferencesForm, CannotBeResized) {
  Preferences prefs;
  TPreferencesForm form(prefs);
  form.show();
  // Equal minimum and maximum sizes fix the dialog's size.
  EXPECT_EQ(form.minimumSize(), form.maximumSize());
  EXPECT_EQ(form.size(), form.maximumSize());
}

TEST_F(PreferencesForm, ShowPreferencesWritesOnOkOnly) {
  for (const bool ok : {true, false}) {
    SCOPED_TRACE(ok ? "OK" : "Cancel");
    const QString file = testing_support::FreshFolder() + QStringLiteral("vorzel.ini");
    Preferences prefs;
    // ShowPreferences runs the dialog modally, so it is answered from the timer once it shows.
    AnswerNextDialog<TPreferencesForm>([ok](TPreferencesForm& form) {
      Child<QSpinBox>(form, "UndoValue")->setValue(77);
      if (ok) {
        form.accept();
      } else {
        form.reject();
      }
    });
    ShowPreferences(prefs, file);

    // 1000 is the default MaxUndo, so Cancel must leave prefs as it was before the dialog opened.
    EXPECT_EQ(prefs.MaxUndo, ok ? 77 : 1000);
    EXPECT_EQ(QFile::exists(file), ok);
    if (ok) {
      QSettings settings(file, QSettings::IniFormat);
      // The values are read back from this group, and VorzelRunning must be written as 0.
      settings.beginGroup(QStringLiteral("Software/Vorzel/Version 8.2/Preferences"));
      EXPECT_EQ(settings.value(QStringLiteral("MaxUndo")).toInt(), 77);
      EXPECT_EQ(settings.value(QStringLiteral("VorzelRunning")).toInt(), 0);
    }
  }
}

}  // namespace
}  // namespace shell
