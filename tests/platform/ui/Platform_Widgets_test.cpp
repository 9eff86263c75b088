/*
 * Tests the layout helpers used by forms in an editor area. PlainToolTip must turn plain text into
 * rich text that shows blanks and markup characters literally and breaks only lines wider than the
 * given width. FitInside shrinks a rectangle to the available area and then moves it inside.
 * TGrowingForm and THostedForm put a form in a sub-window whose check box shows a group and calls
 * FitToContents, and LaidOutInFull checks that widgets get the room they need and stay inside
 * their parent, the editor area and the screen.
 */
#include "platform/ui/Platform_Widgets.h"

#include "support/FormTesting.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextDocument>
#include <QToolTip>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace platform {
namespace {

using testing_support::LaidOutInFull;

// What a tooltip shows of PlainToolTip's text: the lines of its one paragraph.
QStringList ShownLines(const QString& tip) {
  // Parsing the tip as HTML gives back the text Qt would show, with each line break of the tip as
  // a newline.
  QTextDocument document;
  document.setHtml(tip);
  return document.toPlainText().split(QLatin1Char('\n'));
}

// A width of 0 means no breaking. The second text fits in 600 and is shown unchanged, and the
// third holds a line of 200 words that must be broken.
TEST(PlainToolTip, ShowsTheTextAsItIsAndBreaksOnlyLongLines) {
  const struct {
    QString text;
    int width;
  } cases[] = {
      {QStringLiteral("<b>not bold</b> &amp;  two  blanks"), 0},
      {QStringLiteral("first line\n   indented second"), 600},
      {QStringLiteral("word ").repeated(200).trimmed() + QStringLiteral("\nshort"), 600},
  };
  const QFontMetrics metrics(QToolTip::font());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.left(40).toStdString());
    const QString tip = PlainToolTip(c.text, c.width);
    EXPECT_TRUE(Qt::mightBeRichText(tip)) << "so that Qt keeps blanks and shows no markup";
    const QStringList lines = ShownLines(tip);
    if (c.width == 0 || metrics.horizontalAdvance(c.text) <= c.width) {
      EXPECT_EQ(lines.join(QLatin1Char('\n')), c.text);
      continue;
    }
    // A broken text shows more lines than its own breaks make, each line fits the width, and
    // joining the lines back loses no word.
    EXPECT_GT(lines.size(), c.text.count(QLatin1Char('\n')) + 1);
    for (const QString& line : lines) {
      EXPECT_LE(metrics.horizontalAdvance(line), c.width) << line.toStdString();
    }
    EXPECT_EQ(lines.join(QLatin1Char(' ')).simplified(),
              QString(c.text).replace('\n', ' ').simplified())
        << "nothing lost";
  }
}

// The size is cut first, then the position. For example, {700, 450, 300, 200} fits in size but
// reaches 1000 by 650, so it moves to 500, 300, where its right and bottom edges meet the
// screen's. A 1000-wide rectangle at 600 first becomes 800 wide and then moves to x 0.
TEST(FitInside, ShrinksThenMovesIntoTheAvailableArea) {
  const QRect screen(0, 0, 800, 500);
  const struct {
    QRect wanted;
    QRect fitted;
  } cases[] = {
      {{10, 20, 300, 200}, {10, 20, 300, 200}},      // fits: unchanged
      {{100, 100, 1000, 800}, {0, 0, 800, 500}},     // larger than the screen
      {{700, 450, 300, 200}, {500, 300, 300, 200}},  // sticks out right and below
      {{-50, -30, 300, 200}, {0, 0, 300, 200}},      // sticks out left and above
      {{600, -10, 1000, 100}, {0, 0, 800, 100}},     // too wide and above
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FitInside(c.wanted, screen), c.fitted) << c.wanted.x() << "," << c.wanted.y();
  }
  // Positions are kept inside the area itself, so a rectangle at 0, 0 is pushed to the area's
  // corner at 40, 30.
  EXPECT_EQ(FitInside({0, 0, 300, 200}, QRect(40, 30, 800, 500)), QRect(40, 30, 300, 200));
}

// A form with a group that a check box shows, as the property windows have: captions, or a
// text field that would like more room than it needs.
class TGrowingForm : public QWidget {
 public:
  // With textField the group holds one text edit instead of six captions. The group starts hidden,
  // and the check box shows or hides it.
  explicit TGrowingForm(bool textField = false) {
    auto* layout = new QVBoxLayout(this);
    box = new QCheckBox(QStringLiteral("Show the group"));
    group = new QGroupBox(QStringLiteral("Group"));
    auto* inner = new QVBoxLayout(group);
    for (int i = 0; i < (textField ? 0 : 6); ++i) {
      inner->addWidget(new QLabel(QStringLiteral("A caption of some length, number %1").arg(i)));
    }
    if (textField) {
      auto* text = new QPlainTextEdit;
      text->setMinimumSize(60, 30);
      inner->addWidget(text);
    }
    group->hide();
    layout->addWidget(box);
    layout->addWidget(group);
    // FitToContents runs after the visibility change, so it measures the form with the group
    // already shown or hidden.
    QObject::connect(box, &QCheckBox::toggled, this, [this](bool on) {
      group->setVisible(on);
      FitToContents(this);
    });
  }
  QCheckBox* box;
  QGroupBox* group;
};

// An editor area of `size` with a growing form open in a sub-window.
struct THostedForm {
  // addSubWindow wraps the form in a sub-window that the area owns, so the form is not deleted
  // here.
  explicit THostedForm(QSize size, bool textField = false) : form(new TGrowingForm(textField)) {
    area.resize(size);
    area.show();
    frame = area.addSubWindow(form);
    frame->show();
  }
  QMdiArea area;
  TGrowingForm* form;
  QMdiSubWindow* frame = nullptr;
};

// Showing the group grows the sub-window until the form reaches its size hint, and hiding the
// group returns the sub-window to exactly its earlier size.
TEST(FitToContents, ASubWindowGrowsForWhatShowsAndGoesBackWhenItHides) {
  THostedForm hosted(QSize(700, 450));
  TGrowingForm* form = hosted.form;
  QMdiSubWindow* frame = hosted.frame;
  EXPECT_TRUE(LaidOutInFull(*form));
  const QSize before = frame->size();

  form->box->setChecked(true);
  EXPECT_TRUE(LaidOutInFull(*form));
  EXPECT_GE(form->height(), form->sizeHint().height());
  EXPECT_GT(frame->height(), before.height());

  form->box->setChecked(false);
  EXPECT_TRUE(LaidOutInFull(*form));
  EXPECT_EQ(frame->size(), before);

  // A size the user chose is kept when the group hides again.
  form->box->setChecked(true);
  frame->resize(frame->size() + QSize(40, 40));
  const QSize chosen = frame->size();
  form->box->setChecked(false);
  EXPECT_EQ(frame->size(), chosen);
}

// The text field's hint is taller than the viewport of a 300 by 200 area, so growth is capped at
// the viewport, and the form must still count as fully laid out.
TEST(FitToContents, NeverGrowsPastTheEditorArea) {
  THostedForm hosted(QSize(300, 200), true);
  QMdiArea& area = hosted.area;
  TGrowingForm* form = hosted.form;
  QMdiSubWindow* frame = hosted.frame;
  form->box->setChecked(true);
  // Guards the precondition: if the hint fit the viewport, the cap would go untested.
  ASSERT_GT(form->sizeHint().height(), area.viewport()->height());
  EXPECT_LE(frame->width(), area.viewport()->width());
  EXPECT_LE(frame->height(), area.viewport()->height());
  EXPECT_TRUE(LaidOutInFull(*form));
}

// Builds one fault of each kind that LaidOutInFull reports: a label narrower than its text, a
// group of zero height, a check box past the window's edge, and a wrapped label too short for its
// lines. The message must name every one.
TEST(LaidOutInFull, FindsCutCaptionsZeroHeightGroupsAndStrays) {
  QWidget window;
  window.resize(400, 300);
  auto* cut = new QLabel(QStringLiteral("A caption far longer than its room"), &window);
  cut->setGeometry(0, 0, 40, 20);
  auto* flat = new QGroupBox(QStringLiteral("Flat"), &window);
  flat->setLayout(new QVBoxLayout);
  flat->layout()->addWidget(new QCheckBox(QStringLiteral("Inside")));
  flat->setGeometry(0, 40, 200, 0);
  auto* stray = new QCheckBox(QStringLiteral("Out"), &window);
  stray->setGeometry(380, 280, stray->sizeHint().width(), stray->sizeHint().height());
  auto* wrapped =
      new QLabel(QStringLiteral("a text that wraps onto several lines at this width"), &window);
  wrapped->setWordWrap(true);
  wrapped->setGeometry(200, 100, 80, wrapped->fontMetrics().height());
  window.show();
  const ::testing::AssertionResult result = LaidOutInFull(window);
  ASSERT_FALSE(result);
  const std::string faults = result.message();
  EXPECT_NE(faults.find("QLabel \"A caption far longer than its room\" is 40 x 20"),
            std::string::npos)
      << faults;
  EXPECT_NE(faults.find("QGroupBox \"Flat\" is 200 x 0"), std::string::npos) << faults;
  EXPECT_NE(faults.find("QCheckBox \"Out\" lies outside its parent"), std::string::npos) << faults;
  EXPECT_NE(faults.find("QLabel \"a text that wraps"), std::string::npos) << faults;

  // A hidden window fails the check as well, so a form that was never shown cannot pass.
  window.hide();
  EXPECT_FALSE(LaidOutInFull(window));
}

TEST(LaidOutInFull, FindsASubWindowOutsideTheEditorArea) {
  THostedForm hosted(QSize(500, 400));
  QMdiArea& area = hosted.area;
  TGrowingForm* form = hosted.form;
  QMdiSubWindow* frame = hosted.frame;
  EXPECT_TRUE(LaidOutInFull(*form));
  // Placed 50 pixels from the viewport's right edge, the frame sticks out of the editor area, and
  // the form fails.
  frame->move(area.viewport()->width() - 50, 10);
  EXPECT_FALSE(LaidOutInFull(*form));
}

TEST(FitToContents, MovesAGrowingSubWindowBackIntoTheEditorArea) {
  THostedForm hosted(QSize(600, 450));
  QMdiArea& area = hosted.area;
  TGrowingForm* form = hosted.form;
  QMdiSubWindow* frame = hosted.frame;
  const QSize room = area.viewport()->size();
  // In the bottom-right corner the frame can only grow past the area, so FitToContents has to move
  // it back in.
  frame->move(room.width() - frame->width(), room.height() - frame->height());
  form->box->setChecked(true);
  EXPECT_TRUE(LaidOutInFull(*form));
}

TEST(LaidOutInFull, FindsAWindowLargerThanTheScreen) {
  QWidget window;
  const QRect available = window.screen()->availableGeometry();
  // The window is 100 pixels wider and taller than the screen's available area.
  window.setGeometry(available.adjusted(0, 0, 100, 100));
  window.show();
  EXPECT_FALSE(LaidOutInFull(window));
}

// The scroll area asks for its picture's size plus at most a small margin, capped at
// kPreviewRoomPercent of the viewport. The 3000 by 2000 picture exceeds that room, so the hint is
// three quarters of the viewport in each direction, with integer division.
TEST(PreviewArea, AsksForTheWholePictureUpToThreeQuartersOfTheRoom) {
  QMdiArea area;
  area.resize(700, 450);
  area.show();
  auto* holder = new QWidget;
  auto* layout = new QVBoxLayout(holder);
  auto* preview = new TFittingScrollArea(kPreviewRoomPercent, kPreviewRoomPercent);
  auto* picture = new QLabel;
  preview->setWidget(picture);
  layout->addWidget(preview);
  area.addSubWindow(holder)->show();

  QPixmap small(400, 250);
  small.fill(Qt::darkGreen);
  picture->setPixmap(small);
  const QSize hint = preview->sizeHint();
  EXPECT_GE(hint.width(), 400);
  EXPECT_GE(hint.height(), 250);
  EXPECT_LE(hint.width(), 400 + 10);

  QPixmap large(3000, 2000);
  large.fill(Qt::darkGreen);
  picture->setPixmap(large);
  const QSize room = area.viewport()->size();
  EXPECT_EQ(preview->sizeHint(), QSize(room.width() * 3 / 4, room.height() * 3 / 4));
}

}  // namespace
}  // namespace platform
