/*
 * Drives the transparency settings dialog through its child widgets, found by object name, to
 * check when edits reach the settings object the form was given. A block colour swatch writes its
 * colour at once, while the single colour, block size and choice of pattern are held until accept
 * and dropped by reject. The fixture hands the form a chooser that always answers with the same
 * colour and counts each question.
 */
#include "imaging/ui/Transparency_Form.h"

#include "support/FormTesting.h"

#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

namespace imaging {
namespace {

class TranspFormTest : public ::testing::Test {
 protected:
  // Answers every colour question with the next colour, and counts the questions.
  ColorChooser Chooser() {
    // Captures the fixture, so each question the form asks raises m_asked.
    return [this](const QColor&) {
      ++m_asked;
      return std::optional<QColor>(QColor(10, 20, 30));
    };
  }
  QPushButton* Swatch(TTranspForm& form, const char* name) {
    return form.findChild<QPushButton*>(QLatin1String(name));
  }

  TTransparencySettings m_settings;
  int m_asked = 0;
};

TEST_F(TranspFormTest, BlockColoursAreStoredAtOnceTheRestOnOk) {
  TTranspForm form(m_settings, nullptr, Chooser());
  form.show();
  EXPECT_TRUE(testing_support::LaidOutInFull(form));
  testing_support::SaveScreenshots(form, QStringLiteral("transparency"));
  Swatch(form, "Color1")->click();
  EXPECT_EQ(m_settings.blockColor1, platform::TColor(10, 20, 30)) << "stored at once";

  form.findChild<QSpinBox*>(QStringLiteral("BlockSize"))->setValue(40);
  // The second radio button selects the single colour, as the false blockPattern after accept
  // shows.
  form.findChildren<QRadioButton*>().at(1)->setChecked(true);
  EXPECT_TRUE(testing_support::LaidOutInFull(form));
  Swatch(form, "SingleColor")->click();
  EXPECT_EQ(m_settings.singleColor, platform::TColor(128, 128, 128)) << "not before OK";
  EXPECT_TRUE(m_settings.blockPattern);

  form.accept();
  EXPECT_FALSE(m_settings.blockPattern);
  EXPECT_EQ(m_settings.blockSize, 40);
  EXPECT_EQ(m_settings.singleColor, platform::TColor(10, 20, 30));
  EXPECT_EQ(form.result(), QDialog::Accepted);
}

TEST_F(TranspFormTest, SwatchesAnswerOnlyForTheirOwnChoiceAndCancelChangesNothing) {
  const TTransparencySettings before = m_settings;
  TTranspForm form(m_settings, nullptr, Chooser());
  // The default settings pick the block pattern, so this swatch stays silent and the chooser is
  // never called.
  Swatch(form, "SingleColor")->click();
  EXPECT_EQ(m_asked, 0) << "the single colour belongs to the other choice";

  Swatch(form, "Color2")->click();
  EXPECT_EQ(m_asked, 1);
  form.findChild<QSpinBox*>(QStringLiteral("BlockSize"))->setValue(2);
  form.reject();
  EXPECT_EQ(m_settings.blockColor2, before.blockColor2) << "a cancelled dialog changes nothing";
  EXPECT_EQ(m_settings.blockSize, before.blockSize);
  EXPECT_EQ(Swatch(form, "Color1")->toolTip(), QStringLiteral("Click to change the color"));
}

}  // namespace
}  // namespace imaging
