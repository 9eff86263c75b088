/*
 * Drives the strip-loading and placement dialogs as a user would: spin boxes are found through the
 * captions of their labels, then changed, and the preview and radio buttons are clicked. The strip
 * form works on a settings record passed in, and the test checks that only accept writes back into
 * it. The placement test closes its modal dialog from a zero-delay timer, because AskPlacement
 * returns only once the dialog has ended.
 */
#include "model/ui/Strip_Form.h"

#include "support/FormTesting.h"

#include <QApplication>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace model {
namespace {

using imaging::TBitmap32;
using testing_support::LaidOutInFull;

// Matches the label text exactly, mnemonic ampersand included, and takes its buddy. A caption that
// no label carries throws, so a renamed caption fails the test instead of handing back null.
QSpinBox* Field(const QWidget& form, const QString& caption) {
  for (QLabel* label : form.findChildren<QLabel*>()) {
    if (label->text() == caption) {
      return qobject_cast<QSpinBox*>(label->buddy());
    }
  }
  throw std::logic_error("no field " + caption.toStdString());
}

TEST(StripForm, FieldsMoveTheOutlinesAndOnlyOkKeepsThem) {
  // A 40 by 20 picture with 10 by 10 cells has room for four columns and two rows.
  TBitmap32 picture(40, 20, 0xFF102030u);
  RStripSettings settings;
  settings.width = 10;
  settings.height = 10;
  {
    TStripForm form(picture, settings);
    form.show();
    EXPECT_TRUE(LaidOutInFull(form));
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Loading a strip image"));
    EXPECT_EQ(Field(form, QStringLiteral("image &width:"))->value(), 10);
    Field(form, QStringLiteral("&number of images:"))->setValue(5);
    Field(form, QStringLiteral("images per &row:"))->setValue(2);
    auto* view = form.findChild<TStripView*>();
    const QImage& shown = view->Shown();
    // The outline of the cell at (10, 10) is drawn by exclusive-or over the picture.
    EXPECT_NE(shown.pixel(10, 15), shown.pixel(5, 5));
    // With two images per row only the columns starting at x 0 and 10 are outlined, so x 25 in the
    // first row keeps the picture's colour.
    EXPECT_EQ(shown.pixel(25, 5), shown.pixel(5, 5)) << "no third column";
    // A press in the preview moves both pixel offsets to the pressed point, here (3, 4).
    QTest::mousePress(view, Qt::LeftButton, {}, QPoint(3, 4));
    EXPECT_EQ(Field(form, QStringLiteral("horizontal &pixel offset:"))->value(), 3);
    EXPECT_EQ(Field(form, QStringLiteral("vertical p&ixel offset:"))->value(), 4);
    EXPECT_TRUE(LaidOutInFull(form));
    testing_support::SaveScreenshots(form, QStringLiteral("strip"));
    form.reject();
  }
  // The first form was destroyed at the end of its scope after reject, so number still holds 1
  // although its field was set to 5.
  EXPECT_EQ(settings.number, 1) << "Cancel keeps nothing";
  TStripForm form(picture, settings);
  Field(form, QStringLiteral("&number of images:"))->setValue(3);
  Field(form, QStringLiteral("hori&zontal cell offset:"))->setValue(1);
  form.accept();
  EXPECT_EQ(settings.number, 3);
  EXPECT_EQ(settings.xCell, 1);
}

TEST(PlacementForm, TheCodeIsThreeTimesTheSizeChoicePlusThePlacement) {
  TPlacementForm form;
  form.show();
  EXPECT_TRUE(LaidOutInFull(form));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Inserting Image(s)"));
  EXPECT_EQ(form.Code(), 0);
  for (QRadioButton* radio : form.findChildren<QRadioButton*>()) {
    if (radio->text() == QStringLiteral("Use maximal size") ||
        radio->text() == QStringLiteral("Place in center")) {
      radio->click();
    }
  }
  // Starting from 0, the two clicks together must give 7 under the rule of three times the size
  // choice plus the placement.
  EXPECT_EQ(form.Code(), 7);
  testing_support::SaveScreenshots(form, QStringLiteral("placement"));
  // The reject is queued before the modal call. The zero timer then fires inside the dialog's own
  // event loop and rejects whichever placement dialog is visible.
  QTimer::singleShot(0, [] {
    for (QWidget* window : QApplication::topLevelWidgets()) {
      if (auto* dialog = qobject_cast<TPlacementForm*>(window); dialog && dialog->isVisible()) {
        dialog->reject();
      }
    }
  });
  EXPECT_EQ(AskPlacement(nullptr), kPlacementCancelled);
}

}  // namespace
}  // namespace model
