/*
 * Tests for TFontForm, the font properties window, run against a one-entry CResourceList whose
 * factory makes CFont objects. Each test builds a form over the fixture's font and drives its
 * widgets by object name or button caption. It then checks what the widgets show and what reached
 * the CFont and the list. The fixture gives the entry time 0, clears the list's changed flag and
 * installs a fixed clock, so a "touch" means the flag is set and the entry's time equals that
 * clock. A RecordingUi is installed for every test and must end with an empty history.
 */
#include "model/ui/Font_Form.h"

#include "model/Font_Class.h"
#include "model/Font_Glyphs.h"
#include "model/Resource_List.h"
#include "platform/Platform_Preferences.h"
#include "platform/Platform_RecordingUi.h"
#include "platform/Support_DateTime.h"
#include "support/FormTesting.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>

namespace model {
namespace {

using testing_support::Button;
using testing_support::Child;

// The clock every form reads while a test runs; Touched converts this same value, so both sides of
// its time comparison come from one function.
QDateTime FixedTime() {
  return QDateTime(QDate(2024, 5, 17), QTime(10, 30));
}

// A font list with one font whose last change lies in the past, so that a touch shows.
class FontFormTest : public ::testing::Test {
 protected:
  // The preview-text preference is set before any form exists, so each form starts its preview
  // with known text; the time and flag are reset after Add so that creating the entry never counts
  // as a touch.
  void SetUp() override {
    platform::Preferences::Current().FontText = QStringLiteral("AaBbCcDd");
    index = fonts.Add();
    fonts.SetTime(index, 0);
    fonts.SetChanged(false);
    platform::SetClock(FixedTime);
  }
  // An empty function puts the normal clock back so later tests do not see the fixed time.
  void TearDown() override {
    platform::SetClock({});
    EXPECT_TRUE(ui.History().empty());
  }

  // Fetched through the list on every call rather than held, so it always reaches the entry the
  // form edits.
  CFont& Font() { return *fonts.GetAs<CFont>(index); }
  // Both parts are needed: the flag alone would pass an edit that forgot to stamp the time, and
  // the time check proves the stamp came from the form under the fixed clock.
  bool Touched() const {
    return fonts.Changed() && fonts.TimeOf(index) == platform::DateTimeFromQDateTime(FixedTime());
  }

  // Declared before scopedUi, so the recording Ui is built before it is installed and outlives the
  // scope that installs it.
  platform::RecordingUi ui;
  platform::ScopedUi scopedUi{ui};
  // The factory makes CFont entries, which is what lets Font() cast with GetAs<CFont>.
  CResourceList fonts{kKindFonts, [] { return std::make_unique<CFont>(); }};
  // Stays -1 until SetUp adds the entry.
  int index = -1;
};

// Every property is set to something other than its cleared value, so each widget check shows that
// the form reads the font and does not fall back on defaults.
TEST_F(FontFormTest, ShowsTheFontWithoutChangingIt) {
  Font().SetName(QStringLiteral("No Such Face Here"));
  Font().SetSize(31);
  Font().SetItalic(true);
  Font().SetCharset(204);
  Font().SetAntiAlias(0);
  Font().SetFirst(48);
  Font().SetLast(57);
  // The list entry's name differs from the face name, and its angle brackets show that title and
  // line edit take it as literal text.
  fonts.SetName(index, QStringLiteral("<hud>"));
  // Cleared again because the setters above may have flagged the list; the last checks rely on a
  // clean start.
  fonts.SetChanged(false);
  TFontForm form(fonts, index);

  EXPECT_EQ(form.windowTitle(), QStringLiteral("Font Properties: <hud>"));
  EXPECT_EQ(Child<QLineEdit>(form, "name")->text(), QStringLiteral("<hud>"));
  // A face that is not installed says which face stands in for it.
  EXPECT_EQ(Child<QComboBox>(form, "face")->currentText(),
            QStringLiteral("No Such Face Here (not installed: shown as ") +
                MatchedFontFamily(QStringLiteral("No Such Face Here")) + QLatin1Char(')'));
  EXPECT_EQ(Child<QSpinBox>(form, "size")->value(), 31);
  EXPECT_FALSE(Button(form, QStringLiteral("&Bold"))->isChecked());
  EXPECT_TRUE(Button(form, QStringLiteral("&Italic"))->isChecked());
  // Charset 204 is shown by its table name, with a readable label beside it.
  EXPECT_EQ(Child<QComboBox>(form, "charset")->currentText(), QStringLiteral("RUSSIAN_CHARSET"));
  EXPECT_EQ(Child<QLabel>(form, "charsetname")->text(), QStringLiteral("Cyrillic"));
  EXPECT_EQ(Child<QComboBox>(form, "antialias")->currentText(), QStringLiteral("off"));
  EXPECT_EQ(Child<QSpinBox>(form, "first")->value(), 48);
  EXPECT_EQ(Child<QSpinBox>(form, "last")->value(), 57);

  EXPECT_EQ(Font().Name(), QStringLiteral("No Such Face Here"));
  EXPECT_FALSE(fonts.Changed());
  EXPECT_EQ(fonts.TimeOf(index), 0);
}

// Opened inside an editor area so the layout is checked in a real sub-window, with an uninstalled
// face that gets the longer caption.
TEST_F(FontFormTest, FitsItsWindowForAnyFaceAndSize) {
  Font().SetName(QStringLiteral("No Such Face Here"));
  testing_support::TEditorArea area;
  TFontForm& form = area.Open(new TFontForm(fonts, index));
  EXPECT_TRUE(testing_support::LaidOutInFull(form));
  testing_support::SaveScreenshots(form, QStringLiteral("font"));
  // A large size makes a large preview, which scrolls rather than pushing the window off.
  Child<QSpinBox>(form, "size")->setValue(72);
  EXPECT_TRUE(testing_support::LaidOutInFull(form));
}

// An uninstalled face is stored so that the list gains one extra, captioned entry in front of the
// sorted installed faces.
TEST_F(FontFormTest, FaceListHoldsTheInstalledFacesSorted) {
  Font().SetName(QStringLiteral("Missing Face"));
  TFontForm form(fonts, index);
  auto* face = Child<QComboBox>(form, "face");
  QStringList shown;
  for (int i = 0; i < face->count(); ++i) {
    shown.append(face->itemText(i));
  }
  QStringList sorted = shown;
  // The same locale-aware order the list is expected to use; a plain code-point sort would differ
  // for accented names.
  std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
    return QString::localeAwareCompare(a, b) < 0;
  });
  // At least one installed face besides the stored one, or the order check would prove nothing.
  EXPECT_GT(shown.size(), 1);
  // The stored name stands in front of the installed faces.
  const QString missing = FaceCaption(QStringLiteral("Missing Face"));
  EXPECT_EQ(shown.front(), missing);
  // The item's data keeps the bare stored name while its text carries the caption.
  EXPECT_EQ(face->itemData(0).toString(), QStringLiteral("Missing Face"));
  // The caption is taken off both lists before comparing: it sits first in the shown list but
  // could sort anywhere in the copy.
  shown.removeFirst();
  sorted.removeOne(missing);
  EXPECT_EQ(shown, sorted);
  for (const QString& family : shown) {
    EXPECT_TRUE(QFontDatabase::families().contains(family)) << family.toStdString();
  }

  // Picking a face is applied straight to the font, with no OK needed, and counts as a touch.
  face->setCurrentIndex(face->findText(shown.back()));
  EXPECT_EQ(Font().Name(), shown.back());
  EXPECT_TRUE(Touched());
}

// Each case pairs an action on a fresh form with a predicate on the font, so every control is
// checked for both its effect and the touch.
TEST_F(FontFormTest, EveryChangeIsAppliedAtOnceAndTouchesTheFont) {
  const struct {
    const char* what;
    std::function<void(const QWidget&)> act;
    std::function<bool(const CFont&)> holds;
  } cases[] = {
      {"size", [](const QWidget& f) { Child<QSpinBox>(f, "size")->setValue(40); },
       [](const CFont& font) { return font.Size() == 40; }},
      {"bold", [](const QWidget& f) { Button(f, QStringLiteral("&Bold"))->click(); },
       [](const CFont& font) { return font.Bold(); }},
      {"italic", [](const QWidget& f) { Button(f, QStringLiteral("&Italic"))->click(); },
       [](const CFont& font) { return font.Italic(); }},
      {"charset",
       [](const QWidget& f) {
         auto* box = Child<QComboBox>(f, "charset");
         box->setCurrentIndex(box->findText(QStringLiteral("MAC_CHARSET")));
       },
       [](const CFont& font) { return font.Charset() == 77; }},
      {"ansi charset", [](const QWidget& f) { Child<QComboBox>(f, "charset")->setCurrentIndex(0); },
       [](const CFont& font) { return font.Charset() == 0; }},
      {"anti-aliasing",
       [](const QWidget& f) { Child<QComboBox>(f, "antialias")->setCurrentIndex(1); },
       [](const CFont& font) { return font.AntiAlias() == 1; }},
      {"first", [](const QWidget& f) { Child<QSpinBox>(f, "first")->setValue(0); },
       [](const CFont& font) { return font.First() == 0 && font.Last() == 127; }},
      {"last", [](const QWidget& f) { Child<QSpinBox>(f, "last")->setValue(200); },
       [](const CFont& font) { return font.First() == 32 && font.Last() == 200; }},
      {"Normal", [](const QWidget& f) { Button(f, QStringLiteral("Normal"))->click(); },
       [](const CFont& font) { return font.First() == 32 && font.Last() == 127; }},
      {"All", [](const QWidget& f) { Button(f, QStringLiteral("All"))->click(); },
       [](const CFont& font) { return font.First() == 0 && font.Last() == 255; }},
      {"Digits", [](const QWidget& f) { Button(f, QStringLiteral("Digits"))->click(); },
       [](const CFont& font) { return font.First() == 48 && font.Last() == 57; }},
      {"Letters", [](const QWidget& f) { Button(f, QStringLiteral("Letters"))->click(); },
       [](const CFont& font) { return font.First() == 65 && font.Last() == 122; }},
  };
  // The font, its time and the flag are reset for every case, so one case's edit cannot satisfy
  // the next case's predicate.
  for (const auto& c : cases) {
    Font().Clear();
    fonts.SetTime(index, 0);
    fonts.SetChanged(false);
    // A new form per case makes its widgets start from the cleared font.
    TFontForm form(fonts, index);
    c.act(form);
    EXPECT_TRUE(c.holds(Font())) << c.what;
    EXPECT_TRUE(Touched()) << c.what;
  }
}

// A range button must update the spin boxes as well as the font.
TEST_F(FontFormTest, RangeButtonsShowTheirRange) {
  TFontForm form(fonts, index);
  Button(form, QStringLiteral("Letters"))->click();
  EXPECT_EQ(Child<QSpinBox>(form, "first")->value(), 65);
  EXPECT_EQ(Child<QSpinBox>(form, "last")->value(), 122);
}

// Charset 100 is in no table row, so the combo falls back to the default row for display only.
TEST_F(FontFormTest, CharsetOutsideTheTableShowsAsDefaultAndIsKept) {
  Font().SetCharset(100);
  TFontForm form(fonts, index);
  EXPECT_EQ(Child<QComboBox>(form, "charset")->currentText(), QStringLiteral("DEFAULT_CHARSET"));
  EXPECT_EQ(Child<QLabel>(form, "charsetname")->text(), QStringLiteral("Machine Default"));
  // An edit to another field must not write the displayed default back over the stored charset.
  Child<QSpinBox>(form, "size")->setValue(20);
  EXPECT_EQ(Font().Charset(), 100);
}

TEST_F(FontFormTest, RenamingGoesThroughTheList) {
  TFontForm form(fonts, index);
  auto* name = Child<QLineEdit>(form, "name");
  // Selecting everything first makes the typed text replace the name rather than extend it.
  name->selectAll();
  QTest::keyClicks(name, QStringLiteral("title"));
  // The new name is read back through the list, not the font, since the entry name lives in the
  // list.
  EXPECT_EQ(fonts.NameOf(index), QStringLiteral("title"));
  EXPECT_TRUE(Touched());
}

// The inner block destroys the first form before the second opens, so the last check shows that
// typed preview text outlives the form that took it.
TEST_F(FontFormTest, PreviewShowsTheTextAsTheCharsetHoldsIt) {
  {
    TFontForm form(fonts, index);
    auto* preview = Child<QLabel>(form, "preview");
    EXPECT_EQ(Child<QLineEdit>(form, "previewtext")->text(), QStringLiteral("AaBbCcDd"));
    EXPECT_EQ(preview->text(), QStringLiteral("AaBbCcDd"));
    // Plain text, so typed markup such as "<b>" is shown as characters.
    EXPECT_EQ(preview->textFormat(), Qt::PlainText);
    EXPECT_EQ(preview->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(preview->font().pointSize(), 12);

    // The text mixes a Latin accented letter and a Cyrillic one to show the preview passing
    // through the charset's code page.
    Child<QLineEdit>(form, "previewtext")->setText(QStringLiteral("<b>Zé Ж"));
    // Under the default charset the Cyrillic letter has no code and shows as '?'.
    EXPECT_EQ(preview->text(), QStringLiteral("<b>Zé ?"));
    auto* charset = Child<QComboBox>(form, "charset");
    charset->setCurrentIndex(charset->findText(QStringLiteral("RUSSIAN_CHARSET")));
    // Under the Russian charset the roles swap: the Cyrillic letter survives and the accented one
    // becomes '?'.
    EXPECT_EQ(preview->text(), QStringLiteral("<b>Z? Ж"));
    Button(form, QStringLiteral("&Bold"))->click();
    EXPECT_TRUE(preview->font().bold());
  }
  // The last text typed is what the next font window starts with.
  TFontForm next(fonts, index);
  EXPECT_EQ(Child<QLineEdit>(next, "previewtext")->text(), QStringLiteral("<b>Zé Ж"));
}

TEST_F(FontFormTest, OkClosesTheSubWindow) {
  QMdiArea area;
  auto* form = new TFontForm(fonts, index);
  QMdiSubWindow* window = area.addSubWindow(form);
  // Without this the closed sub-window would be deleted, and isVisible below would read a
  // destroyed window.
  window->setAttribute(Qt::WA_DeleteOnClose, false);
  area.show();
  window->show();
  ASSERT_TRUE(window->isVisible());
  Button(*form, QStringLiteral("&OK"))->click();
  EXPECT_FALSE(window->isVisible());
  // Pressing OK on an unedited font must leave the list unchanged.
  EXPECT_FALSE(fonts.Changed());
}

}  // namespace
}  // namespace model
