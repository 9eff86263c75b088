/*
 * Tests the global game settings dialog against a project. It checks that every field of
 * CGameSettings is filled in, written back on OK and left alone on Cancel, and that tabs, groups
 * and buttons show or hide by mode and by the current choices. Describe and Differences turn a
 * whole settings object into named lines, so a failed comparison lists only the fields that
 * differ. Picture and icon files are written into fresh folders and chosen through queued Ui text
 * replies. Every message the dialog shows is checked through the recording Ui, and anything left
 * over fails the test in TearDown.
 */
#include "model/ui/Settings_Form.h"

#include "model/Project.h"
#include "model/Settings_Class.h"
#include "model/Support_Bmp.h"
#include "platform/Platform_RecordingUi.h"
#include "platform/Support_DateTime.h"
#include "support/FormTesting.h"
#include "support/TestFiles.h"

#include <QAbstractButton>
#include <QCryptographicHash>
#include <QDateTime>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTabWidget>
#include <QTest>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace model {
namespace {

using testing_support::Button;
using testing_support::Child;

using ::testing::IsEmpty;
using testing_support::FreshFolder;
using testing_support::LaidOutInFull;
using testing_support::WriteWholeFile;

// A constant clock, so the stamp OK writes always equals FixedNow().
QDateTime FixedTime() {
  return QDateTime(QDate(2024, 5, 17), QTime(10, 30));
}

platform::TDateTime FixedNow() {
  return platform::DateTimeFromQDateTime(FixedTime());
}

// The clock is fixed, so that OK's "marked changed now" is a known value, and every text the
// dialog shows or asks goes to a recording Ui that must end with nothing left over.
class OptionFormTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::SetClock(FixedTime); }
  void TearDown() override {
    platform::SetClock({});
    EXPECT_TRUE(ui.Unexpected().isEmpty()) << ui.Unexpected().join(u'|').toStdString();
    EXPECT_EQ(ui.UnusedReplies(), 0);
  }

  platform::RecordingUi ui;
  platform::ScopedUi scopedUi{ui};
};

// Matches the exact title, spaces included, and throws when nothing matches, so a missing group
// fails the test instead of crashing on null.
QGroupBox* Group(const QWidget& form, const QString& title) {
  for (QGroupBox* group : form.findChildren<QGroupBox*>()) {
    if (group->title() == title) {
      return group;
    }
  }
  throw std::logic_error("no group titled " + title.toStdString());
}

// Whether the user would see `widget` on its tab.
bool Shown(const QWidget& form, QWidget* widget) {
  // Makes the tab holding the widget current first, because a widget on a tab that is not current
  // counts as hidden whatever its own state is.
  auto* tabs = form.findChild<QTabWidget*>();
  for (int i = 0; i < tabs->count(); ++i) {
    if (tabs->widget(i)->isAncestorOf(widget)) {
      tabs->setCurrentIndex(i);
    }
  }
  return widget->isVisibleTo(&form);
}

// Summarises an image as its width and height plus an MD5 of its pixels converted to RGB32, so
// images compare as short text; a null image reads "none", and alpha does not enter the summary.
std::string Text(const QImage& image) {
  if (image.isNull()) {
    return "none";
  }
  const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  const QByteArray bits(reinterpret_cast<const char*>(rgb.constBits()), rgb.sizeInBytes());
  return QStringLiteral("%1x%2 %3")
      .arg(image.width())
      .arg(image.height())
      .arg(QString::fromLatin1(QCryptographicHash::hash(bits, QCryptographicHash::Md5).toHex()))
      .toStdString();
}

// Every field by name, so that a failing comparison names the fields that differ.
std::vector<std::string> Describe(const CGameSettings& g) {
  std::vector<std::string> lines;
  const auto add = [&lines](const char* name, const QString& value) {
    lines.push_back(std::string(name) + "=" + value.toStdString());
  };
  const auto number = [](auto value) { return QString::number(value); };
  // Seventeen significant digits, so two different doubles never print the same.
  const auto real = [](double value) { return QString::number(value, 'g', 17); };
  add("fullscreen", number(g.fullscreen));
  add("interpolate", number(g.interpolate));
  add("noborder", number(g.noborder));
  add("showcursor", number(g.showcursor));
  add("scale", number(g.scale));
  add("sizeable", number(g.sizeable));
  add("stayontop", number(g.stayontop));
  // Colours and flag words are shown in hex, so the set bits can be read off directly.
  add("windowcolor", QString::number(g.windowcolor.Value(), 16));
  add("setresolution", number(g.setresolution));
  add("colordepth", number(g.colordepth));
  add("resolution", number(g.resolution));
  add("frequency", number(g.frequency));
  add("nobuttons", number(g.nobuttons));
  add("displayflags", QString::number(static_cast<std::uint32_t>(g.displayflags), 16));
  add("noscreensaver", number(g.noscreensaver));
  add("keyscreenmode", number(g.keyscreenmode));
  add("keyhelp", number(g.keyhelp));
  add("keyquit", number(g.keyquit));
  add("keysaveload", number(g.keysaveload));
  add("keyscreenshot", number(g.keyscreenshot));
  add("closeasesc", number(g.closeasesc));
  add("priority", number(g.priority));
  add("freeze", number(g.freeze));
  add("loadbarmode", number(g.loadbarmode));
  add("backimage", QString::fromStdString(Text(g.backimage)));
  add("frontimage", QString::fromStdString(Text(g.frontimage)));
  add("showloadimage", number(g.showloadimage));
  add("loadimage", QString::fromStdString(Text(g.loadimage)));
  add("loadtransparent", number(g.loadtransparent));
  add("loadalpha", number(g.loadalpha));
  add("scaleprogress", number(g.scaleprogress));
  add("gameicon", QString::fromLatin1(g.gameicon.toHex()));
  add("displayerrors", number(g.displayerrors));
  add("writeerrors", number(g.writeerrors));
  add("aborterrors", number(g.aborterrors));
  add("errorflags", QString::number(static_cast<std::uint32_t>(g.errorflags), 16));
  add("author", g.author);
  add("version", g.version);
  add("lastchanged", real(g.lastchanged));
  // CR, LF and the non-breaking space are spelled out, so a failure names which of them changed.
  add("information", QString(g.information)
                         .replace(u'\r', QStringLiteral("\\r"))
                         .replace(u'\n', QStringLiteral("\\n"))
                         .replace(QChar(0xA0), QStringLiteral("\\u00A0")));
  add("versionmajor", number(g.versionmajor));
  add("versionminor", number(g.versionminor));
  add("versionrelease", number(g.versionrelease));
  add("versionbuild", number(g.versionbuild));
  add("versioncompany", g.versioncompany);
  add("versionproduct", g.versionproduct);
  add("versioncopyright", g.versioncopyright);
  add("versiondescription", g.versiondescription);
  add("settingschanged", real(g.settingschanged));
  return lines;
}

// The fields of `actual` that are not as in `expected`, each as "expected line / actual line".
std::vector<std::string> Differences(const CGameSettings& actual, const CGameSettings& expected) {
  const std::vector<std::string> got = Describe(actual);
  const std::vector<std::string> wanted = Describe(expected);
  std::vector<std::string> differences;
  // Both lists come from Describe, so they have the same length and the same field order.
  for (std::size_t i = 0; i < wanted.size(); ++i) {
    if (got[i] != wanted[i]) {
      differences.push_back(wanted[i] + " / " + got[i]);
    }
  }
  return differences;
}

QImage Picture(int width, int height, QRgb seed) {
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      // Each pixel is the seed plus 0x010305 times its row-major index, so all pixels differ; in a
      // 3-wide picture, pixel (0,1) is the seed plus 0x03090F.
      image.setPixel(x, y, seed + static_cast<QRgb>(0x010305 * (x + width * y)));
    }
  }
  return image;
}

// Every field away from its new-project value, with what a careless dialog would lose: bits
// without a box, a system colour reference, CR LF and a non-breaking space, an icon Qt cannot
// decode.
CGameSettings Unusual() {
  CGameSettings g;
  g.fullscreen = true;
  g.interpolate = true;
  g.noborder = true;
  g.showcursor = false;
  g.scale = 250;
  g.sizeable = true;
  g.stayontop = true;
  g.windowcolor = platform::TColor(0x80000005U);
  g.setresolution = true;
  g.colordepth = 2;
  g.resolution = 5;
  g.frequency = 4;
  g.nobuttons = true;
  // Bits 0, 4 and 31 are set. The form has boxes for bits 0 and 31 only, so bit 4 must pass
  // through unseen.
  g.displayflags = static_cast<std::int32_t>(0x80000011U);
  g.noscreensaver = false;
  g.keyscreenmode = false;
  g.keyhelp = false;
  g.keyquit = false;
  g.keysaveload = false;
  g.keyscreenshot = false;
  g.closeasesc = false;
  g.priority = 1;
  g.freeze = true;
  g.loadbarmode = 2;
  g.backimage = Picture(3, 2, 0xFF102030);
  g.frontimage = Picture(4, 1, 0xFF405060);
  g.showloadimage = true;
  g.loadimage = Picture(5, 5, 0xFF708090);
  g.loadtransparent = true;
  g.loadalpha = 17;
  g.scaleprogress = false;
  g.gameicon = QByteArrayLiteral("not an icon at all");
  g.displayerrors = false;
  g.writeerrors = true;
  g.aborterrors = true;
  // Bits 0 and 3 are set; only bit 0 has a box.
  g.errorflags = 0x9;
  g.author = QStringLiteral("<Ann> & Bob");
  g.version = QStringLiteral("2.5 beta");
  g.lastchanged = 45000.25;
  g.information = QStringLiteral("First line\r\nSecond\u00A0line\r\n\r\nlast");
  g.versionmajor = 12;
  g.versionminor = 34;
  g.versionrelease = 56;
  g.versionbuild = 99;
  g.versioncompany = QStringLiteral("Company & Co");
  g.versionproduct = QStringLiteral("Product");
  g.versioncopyright = QStringLiteral("(c) 2024");
  g.versiondescription = QStringLiteral("A game");
  // Set to OK's stamp, so an OK that changes nothing else leaves no difference.
  g.settingschanged = FixedNow();
  return g;
}

// Picture files in a fresh folder: the same small picture as BMP and as PNG (the PNG with a
// fully transparent pixel), files that are not pictures, and a name with no file.
struct PictureFiles {
  PictureFiles() {
    QImage source(3, 2, QImage::Format_ARGB32);
    source.fill(qRgb(10, 20, 30));
    source.setPixel(1, 0, qRgb(250, 128, 1));
    // A fully transparent pixel, which the PNG keeps and the 24-bit BMP drops.
    source.setPixel(2, 1, qRgba(200, 100, 50, 0));
    expected = source.convertToFormat(QImage::Format_RGB32);
    // Both files must read back as this: RGB32, with the transparent pixel's colour made opaque.
    expected.setPixel(2, 1, qRgb(200, 100, 50));
    const std::vector<std::uint8_t> bmp = EncodeBmp24(source);
    WriteWholeFile(bmpFile, QByteArray(reinterpret_cast<const char*>(bmp.data()),
                                       static_cast<qsizetype>(bmp.size())));
    source.save(pngFile, "PNG");
    // A text file with a picture extension, and a file that starts like a BMP, cover the two ways
    // a load can fail.
    WriteWholeFile(notAPicture, QByteArrayLiteral("this is no picture"));
    WriteWholeFile(brokenBmp, QByteArrayLiteral("BM and then nonsense"));
  }

  const QString folder = FreshFolder();
  const QString bmpFile = folder + QStringLiteral("picture.bmp");
  const QString pngFile = folder + QStringLiteral("picture.png");
  const QString notAPicture = folder + QStringLiteral("broken.png");
  const QString brokenBmp = folder + QStringLiteral("broken.bmp");
  // Never written.
  const QString missing = folder + QStringLiteral("missing.png");
  QImage expected;
};

// The message shown when a chosen picture cannot be read on OK.
QString LoadFailure(const QString& file) {
  return QStringLiteral("Failed to load the image file: ") + file;
}

TEST_F(OptionFormTest, OkWritesBackEveryFieldAsItWasFilled) {
  // In both modes, a form opened on the unusual settings and accepted untouched must write back
  // every field, hidden ones included, and show nothing.
  for (const bool advanced : {true, false}) {
    SCOPED_TRACE(advanced ? "advanced mode" : "simple mode");
    const CGameSettings unusual = Unusual();
    CProject project;
    project.settings = unusual;
    TOptionForm form(project, advanced);
    form.accept();
    EXPECT_THAT(Differences(project.settings, unusual), IsEmpty());
    EXPECT_TRUE(ui.History().empty());
  }
}

TEST_F(OptionFormTest, EachCheckBoxShowsAndEditsItsOwnField) {
  // A box edits either a bool field through flag, or the single bit `bit` of an int field through
  // bits; the unused pointer is null.
  struct Row {
    const char* caption;
    bool CGameSettings::*flag;
    std::int32_t CGameSettings::*bits;
    std::uint32_t bit;
  };
  const Row rows[] = {
      {"Start in &full-screen mode", &CGameSettings::fullscreen, nullptr, 0},
      {"&Interpolate colors between pixels", &CGameSettings::interpolate, nullptr, 0},
      {"Don't draw a &border in windowed mode", &CGameSettings::noborder, nullptr, 0},
      {"Display the c&ursor", &CGameSettings::showcursor, nullptr, 0},
      {"&Allow the player to resize the game window", &CGameSettings::sizeable, nullptr, 0},
      {"Le&t the game window always stay on top", &CGameSettings::stayontop, nullptr, 0},
      {"Set the &resolution of the screen", &CGameSettings::setresolution, nullptr, 0},
      {"Don't &show the buttons in the window caption", &CGameSettings::nobuttons, nullptr, 0},
      {"&Use synchronization to avoid tearing", nullptr, &CGameSettings::displayflags, 1U},
      {"Force Software &Vertex Processing", nullptr, &CGameSettings::displayflags, 1U << 31},
      {"&Disable screensavers and power saving actions", &CGameSettings::noscreensaver, nullptr, 0},
      {"Let <F4> s&witch between screen modes", &CGameSettings::keyscreenmode, nullptr, 0},
      {"Let <F1> show the game i&nformation", &CGameSettings::keyhelp, nullptr, 0},
      {"Let <Esc> en&d the game", &CGameSettings::keyquit, nullptr, 0},
      {"Let <F5> s&ave the game and <F6> load a game", &CGameSettings::keysaveload, nullptr, 0},
      {"Let <F9> take a &screenshot of the game", &CGameSettings::keyscreenshot, nullptr, 0},
      {"&Treat the close button as <Esc> key", &CGameSettings::closeasesc, nullptr, 0},
      {"&Freeze the game when the window loses focus", &CGameSettings::freeze, nullptr, 0},
      {"Show your own i&mage while loading", &CGameSettings::showloadimage, nullptr, 0},
      {"Make image partially &transparent", &CGameSettings::loadtransparent, nullptr, 0},
      {"Scale progress bar image", &CGameSettings::scaleprogress, nullptr, 0},
      {"&Display error messages", &CGameSettings::displayerrors, nullptr, 0},
      {"&Write error messages to file game_errors.log", &CGameSettings::writeerrors, nullptr, 0},
      {"&Abort on all error messages", &CGameSettings::aborterrors, nullptr, 0},
      {"&Treat uninitialized variables as value 0", nullptr, &CGameSettings::errorflags, 1U},
      {"Throw an error when arguments aren't initialised correctly.", nullptr,
       &CGameSettings::errorflags, 2U},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.caption);
    CProject project;
    const CGameSettings defaults = project.settings;
    // The field away from its default must show in this box and no other; unticking the box
    // must give back the defaults exactly.
    bool flipped = false;
    if (row.flag != nullptr) {
      flipped = !(project.settings.*row.flag);
      project.settings.*row.flag = flipped;
    } else {
      // XOR flips only that bit. For example, bit 31 of a zero word gives 0x80000000, and the box
      // must then show ticked.
      auto value = static_cast<std::uint32_t>(project.settings.*row.bits) ^ row.bit;
      project.settings.*row.bits = static_cast<std::int32_t>(value);
      flipped = (value & row.bit) != 0;
    }
    TOptionForm form(project, true);
    QAbstractButton* box = Button(form, QString::fromLatin1(row.caption));
    EXPECT_EQ(box->isChecked(), flipped);
    // The click flips the field back, so after OK the settings must equal the defaults exactly.
    box->click();
    form.accept();
    EXPECT_THAT(Differences(project.settings, defaults), IsEmpty());
  }
}

TEST_F(OptionFormTest, EachChoiceShowsItsValueAndStoresTheClickedOne) {
  struct Row {
    std::int32_t CGameSettings::*field;
    std::int32_t stored;
    const char* shown;
    const char* clicked;
    std::int32_t written;
  };
  // stored and written are field values, while shown and clicked are the captions of the radios
  // for them; for example, resolution 6 is 1600x1200 and 1 is 320x240.
  const Row rows[] = {
      {&CGameSettings::colordepth, 1, "16-bit", "32-bit", 2},
      {&CGameSettings::resolution, 6, "1600x1200", "320x240", 1},
      {&CGameSettings::resolution, 2, "640x480", "1280x1024", 5},
      {&CGameSettings::frequency, 3, "85", "60", 1},
      {&CGameSettings::frequency, 5, "120", "100", 4},
      {&CGameSettings::priority, 2, "Highest", "Normal", 0},
      {&CGameSettings::priority, 0, "Normal", "High", 1},
      {&CGameSettings::loadbarmode, 0, "No loading progress bar", "Own loading progress bar", 2},
      {&CGameSettings::loadbarmode, 2, "Own loading progress bar", "Default loading progress bar",
       1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.shown) + " -> " + row.clicked);
    CProject project;
    project.settings.*row.field = row.stored;
    TOptionForm form(project, true);
    EXPECT_TRUE(Button(form, QString::fromLatin1(row.shown))->isChecked());
    Button(form, QString::fromLatin1(row.clicked))->click();
    form.accept();
    EXPECT_EQ(project.settings.*row.field, row.written);
  }
}

TEST_F(OptionFormTest, ScaleChoosesItsRadioAndShowsOneHundredWhenNotAboveZero) {
  struct Row {
    std::int32_t scale;
    const char* radio;
    int percent;
  };
  // A scale of zero or less selects its own radio and leaves the spin box at 100; a positive scale
  // is the percentage itself.
  const Row rows[] = {
      {-1, "Keep aspect ratio", 100},
      {0, "Full scale", 100},
      {50, "Fixed scale (in %):", 50},
      {999, "Fixed scale (in %):", 999},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.scale);
    CProject project;
    project.settings.scale = row.scale;
    TOptionForm form(project, true);
    EXPECT_TRUE(Button(form, QString::fromLatin1(row.radio))->isChecked());
    EXPECT_EQ(Child<QSpinBox>(form, "scale")->value(), row.percent);
    form.accept();
    // An untouched form writes the stored scale back unchanged, even -1 and 0.
    EXPECT_EQ(project.settings.scale, row.scale);
  }
}

TEST_F(OptionFormTest, ScaleIsWrittenFromTheChosenRadio) {
  struct Row {
    std::int32_t stored;
    const char* clicked;
    std::optional<int> typed;
    std::int32_t written;
  };
  // From -1, choosing Fixed without typing writes the 100 the spin box showed; Full scale writes
  // 0, and Keep aspect ratio writes -1.
  const Row rows[] = {
      {-1, "Fixed scale (in %):", std::nullopt, 100},
      {0, "Fixed scale (in %):", 320, 320},
      {75, "Full scale", std::nullopt, 0},
      {75, "Keep aspect ratio", std::nullopt, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(std::string(row.clicked) + " from " + std::to_string(row.stored));
    CProject project;
    project.settings.scale = row.stored;
    TOptionForm form(project, true);
    Button(form, QString::fromLatin1(row.clicked))->click();
    if (row.typed) {
      Child<QSpinBox>(form, "scale")->setValue(*row.typed);
    }
    form.accept();
    EXPECT_EQ(project.settings.scale, row.written);
  }
}

TEST_F(OptionFormTest, ResolutionPanelAndBarImageButtonsShowOnlyWhileTheirChoiceHolds) {
  struct Row {
    bool setresolution;
    std::int32_t loadbarmode;
  };
  // Each row starts from one combination; the clicks then flip the resolution choice and move the
  // loading bar first to Own and then to No.
  for (const Row row : {Row{false, 1}, Row{true, 2}, Row{true, 0}}) {
    SCOPED_TRACE(std::to_string(row.setresolution) + " " + std::to_string(row.loadbarmode));
    CProject project;
    project.settings.setresolution = row.setresolution;
    project.settings.loadbarmode = row.loadbarmode;
    TOptionForm form(project, true);
    // One resolution choice stands for the whole resolution panel.
    QAbstractButton* panelItem = Button(form, QStringLiteral("1024x768"));
    QAbstractButton* back = Button(form, QStringLiteral("&Back Image"));
    QAbstractButton* front = Button(form, QStringLiteral("&Front Image"));
    EXPECT_EQ(Shown(form, panelItem), row.setresolution);
    EXPECT_EQ(Shown(form, back), row.loadbarmode == 2);
    EXPECT_EQ(Shown(form, front), row.loadbarmode == 2);

    Button(form, QStringLiteral("Set the &resolution of the screen"))->click();
    EXPECT_EQ(Shown(form, panelItem), !row.setresolution);
    Button(form, QStringLiteral("Own loading progress bar"))->click();
    EXPECT_TRUE(Shown(form, back));
    EXPECT_TRUE(Shown(form, front));
    Button(form, QStringLiteral("No loading progress bar"))->click();
    EXPECT_FALSE(Shown(form, back));
    EXPECT_FALSE(Shown(form, front));
  }
}

TEST_F(OptionFormTest, SimpleModeHidesTheAdvancedTabsAndGroups) {
  for (const bool advanced : {true, false}) {
    SCOPED_TRACE(advanced ? "advanced mode" : "simple mode");
    CProject project;
    TOptionForm form(project, advanced);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Global Game Settings"));
    auto* tabs = form.findChild<QTabWidget*>();
    ASSERT_NE(tabs, nullptr);
    // Tabs in the order the dialog builds them. Only Resolution and Errors depend on the mode, and
    // hidden tabs still count.
    const struct {
      const char* caption;
      bool visible;
    } expected[] = {{"&Graphics", true}, {"&Resolution", advanced}, {"&Other", true},
                    {"&Loading", true},  {"&Errors", advanced},     {"In&fo", true}};
    ASSERT_EQ(tabs->count(), 6);
    for (int i = 0; i < tabs->count(); ++i) {
      EXPECT_EQ(tabs->tabText(i), QString::fromLatin1(expected[i].caption));
      EXPECT_EQ(tabs->isTabVisible(i), expected[i].visible) << expected[i].caption;
    }
    // The spaces around the titles are part of them.
    EXPECT_EQ(Shown(form, Group(form, QStringLiteral("Game Process Priority "))), advanced);
    EXPECT_EQ(Shown(form, Group(form, QStringLiteral(" Version Information "))), advanced);
  }
}

TEST_F(OptionFormTest, EveryPageFitsInEveryState) {
  for (const bool advanced : {true, false}) {
    SCOPED_TRACE(advanced ? "advanced mode" : "simple mode");
    CProject project;
    TOptionForm form(project, advanced);
    form.show();
    auto* tabs = form.findChild<QTabWidget*>();
    for (int page = 0; page < tabs->count(); ++page) {
      if (!tabs->isTabVisible(page)) {
        continue;
      }
      SCOPED_TRACE(tabs->tabText(page).toStdString());
      tabs->setCurrentIndex(page);
      EXPECT_TRUE(LaidOutInFull(form));
      if (advanced) {
        testing_support::SaveScreenshots(form, QStringLiteral("settings-%1").arg(page + 1));
      }
    }
    if (advanced) {
      // The choices that show more: a resolution of its own and an own loading bar.
      tabs->setCurrentIndex(1);
      Button(form, QStringLiteral("Set the &resolution of the screen"))->click();
      EXPECT_TRUE(LaidOutInFull(form));
      tabs->setCurrentIndex(3);
      Button(form, QStringLiteral("Own loading progress bar"))->click();
      EXPECT_TRUE(LaidOutInFull(form));
    }
  }
}

TEST_F(OptionFormTest, TabLeavesTheInformationText) {
  CProject project;
  TOptionForm form(project, true);
  form.show();
  // Index 5 is the Info tab.
  form.findChild<QTabWidget*>()->setCurrentIndex(5);
  auto* information = Child<QPlainTextEdit>(form, "information");
  information->setFocus();
  // Tab must move the focus on rather than insert a tab character.
  QTest::keyClick(information, Qt::Key_Tab);
  EXPECT_FALSE(information->hasFocus());
  EXPECT_FALSE(information->toPlainText().contains(QLatin1Char('\t')));
  // Its captions and the page's other captions carry mnemonics.
  for (const char* caption : {"&Author:", "&Version:", "&Information:"}) {
    bool found = false;
    for (const QLabel* label : form.findChildren<QLabel*>()) {
      // A caption counts only when it has a buddy, which is what makes its mnemonic move the
      // focus.
      found = found || (label->text() == QLatin1String(caption) && label->buddy() != nullptr);
    }
    EXPECT_TRUE(found) << caption;
  }
}

TEST_F(OptionFormTest, OkMarksTheSettingsChangedEvenWhenNothingWasAltered) {
  CProject project;
  // An old stamp and an unchanged mark, so that only OK can set both.
  project.settings.settingschanged = 1000.5;
  project.settings.SetChanged(false);
  const std::int32_t gameId = project.gameId;
  const auto guid = project.guid;
  TOptionForm form(project, true);
  form.accept();
  EXPECT_TRUE(project.settings.Changed());
  EXPECT_EQ(project.settings.settingschanged, FixedNow());
  EXPECT_EQ(form.result(), QDialog::Accepted);
  // OK with an untouched identifier keeps both the game id and the guid.
  EXPECT_EQ(project.gameId, gameId);
  EXPECT_EQ(project.guid, guid);
}

TEST_F(OptionFormTest, CancelChangesNothing) {
  const PictureFiles files;
  const QString iconFile = FreshFolder() + QStringLiteral("other.ico");
  WriteWholeFile(iconFile, QByteArrayLiteral("other icon bytes"));
  CProject project;
  project.settings = Unusual();
  project.settings.SetChanged(false);
  const CGameSettings before = project.settings;
  const std::int32_t gameId = project.gameId;
  const auto guid = project.guid;

  TOptionForm form(project, true);
  Button(form, QStringLiteral("Start in &full-screen mode"))->click();
  Button(form, QStringLiteral("Full scale"))->click();
  Child<QLineEdit>(form, "author")->setText(QStringLiteral("Someone else"));
  Child<QPlainTextEdit>(form, "information")->setPlainText(QStringLiteral("other"));
  // The edited game id must also be dropped by reject.
  Child<QSpinBox>(form, "gameId")->setValue(gameId + 1);
  // Three queued file replies answer the three image buttons in click order, and one more answers
  // the icon button; reject must drop all of them.
  ui.ReplyText(files.pngFile).ReplyText(files.pngFile).ReplyText(files.bmpFile);
  Button(form, QStringLiteral("Ch&ange Image"))->click();
  Button(form, QStringLiteral("&Back Image"))->click();
  Button(form, QStringLiteral("&Front Image"))->click();
  ui.ReplyText(iconFile);
  Button(form, QStringLiteral("C&hange Icon"))->click();
  form.reject();

  EXPECT_THAT(Differences(project.settings, before), IsEmpty());
  EXPECT_FALSE(project.settings.Changed());
  EXPECT_EQ(project.gameId, gameId);
  EXPECT_EQ(project.guid, guid);
}

TEST_F(OptionFormTest, OnlyAChangedGameIdentifierGetsANewGuid) {
  struct Row {
    const char* name;
    std::vector<int> offsets;  // typed one after the other, relative to the stored identifier
    bool newIdentity;
  };
  const Row rows[] = {
      {"untouched", {}, false},
      {"changed", {1}, true},
      {"changed and typed back", {7, 0}, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    CProject project;
    const std::int32_t gameId = project.gameId;
    const auto guid = project.guid;
    TOptionForm form(project, true);
    auto* spin = Child<QSpinBox>(form, "gameId");
    EXPECT_EQ(spin->value(), gameId);
    for (const int offset : row.offsets) {
      spin->setValue(gameId + offset);
    }
    form.accept();
    // The id written is always the spin box's final value.
    EXPECT_EQ(project.gameId, spin->value());
    EXPECT_EQ(project.guid != guid, row.newIdentity);
  }
}

TEST_F(OptionFormTest, LoadingImageIsLoadedOnOkOnlyWhenShownAndItsFailureSwitchesItOff) {
  const PictureFiles files;
  struct Row {
    QString file;
    bool switchedOn;
    bool loaded;
  };
  // A good BMP or PNG loads, a text file and a broken BMP fail, and a good PNG with the option not
  // ticked is not loaded at all.
  const Row rows[] = {
      {files.bmpFile, true, true},      {files.pngFile, true, true},
      {files.notAPicture, true, false}, {files.brokenBmp, true, false},
      {files.pngFile, false, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.file.toStdString() + (row.switchedOn ? " on" : " off"));
    ui.Clear();
    CProject project;
    TOptionForm form(project, true);
    if (row.switchedOn) {
      // The option starts off in a new project, as the last row expects; clicking ticks it.
      Button(form, QStringLiteral("Show your own i&mage while loading"))->click();
    }
    ui.ReplyText(row.file);
    Button(form, QStringLiteral("Ch&ange Image"))->click();
    // The file question is asked with this prompt.
    EXPECT_EQ(ui.History().back().text, QStringLiteral("Select the image to be used"));
    form.accept();

    EXPECT_EQ(project.settings.showloadimage, row.loaded);
    if (row.loaded) {
      EXPECT_EQ(project.settings.loadimage.format(), QImage::Format_RGB32);
      EXPECT_EQ(project.settings.loadimage, files.expected);
    } else {
      EXPECT_TRUE(project.settings.loadimage.isNull());
    }
    // Only a ticked option with a bad file shows a message, and that failure also leaves the
    // option off.
    const bool failed = row.switchedOn && !row.loaded;
    EXPECT_EQ(ui.Messages(), failed ? QStringList{LoadFailure(row.file)} : QStringList{});
  }
}

TEST_F(OptionFormTest, BarImageThatFailsToLoadLeavesThatImageEmpty) {
  const PictureFiles files;
  CProject project;
  // In own-bar mode, the failed back image replaces the stored one with none, while the good front
  // image loads.
  project.settings.loadbarmode = 2;
  project.settings.backimage = Picture(3, 2, 0xFF102030);
  project.settings.frontimage = Picture(4, 1, 0xFF405060);
  TOptionForm form(project, true);
  ui.ReplyText(files.notAPicture).ReplyText(files.bmpFile);
  Button(form, QStringLiteral("&Back Image"))->click();
  Button(form, QStringLiteral("&Front Image"))->click();
  form.accept();

  EXPECT_TRUE(project.settings.backimage.isNull());
  EXPECT_EQ(project.settings.frontimage, files.expected);
  EXPECT_EQ(ui.Messages(), QStringList{LoadFailure(files.notAPicture)});
}

TEST_F(OptionFormTest, BarImagesAreNotLoadedWhenTheOwnBarIsNotChosen) {
  const PictureFiles files;
  CProject project;
  project.settings.loadbarmode = 2;
  project.settings.backimage = Picture(3, 2, 0xFF102030);
  project.settings.frontimage = Picture(4, 1, 0xFF405060);
  const CGameSettings before = project.settings;
  TOptionForm form(project, true);
  // Both choices are made, one of them bad, but switching to the default bar before OK means
  // neither is read and no message shows.
  ui.ReplyText(files.pngFile).ReplyText(files.notAPicture);
  Button(form, QStringLiteral("&Back Image"))->click();
  Button(form, QStringLiteral("&Front Image"))->click();
  Button(form, QStringLiteral("Default loading progress bar"))->click();
  form.accept();

  EXPECT_EQ(project.settings.loadbarmode, 1);
  EXPECT_EQ(project.settings.backimage, before.backimage);
  EXPECT_EQ(project.settings.frontimage, before.frontimage);
  EXPECT_TRUE(ui.Messages().isEmpty());
}

TEST_F(OptionFormTest, ImageChoiceThatIsNotThereIsForgotten) {
  const PictureFiles files;
  const QImage stored = Picture(5, 5, 0xFF708090);
  struct Row {
    const char* name;
    std::vector<std::optional<QString>> replies;
    bool loaded;
  };
  // A choice of a missing file or a folder is forgotten at once, even after a good choice, so the
  // stored image stays; a cancelled dialog keeps the earlier good choice.
  const Row rows[] = {
      {"missing file", {files.missing}, false},
      {"a folder", {files.folder}, false},
      {"good file, then missing file", {files.pngFile, files.missing}, false},
      {"good file, then cancel", {files.pngFile, std::nullopt}, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ui.Clear();
    CProject project;
    project.settings.showloadimage = true;
    project.settings.loadimage = stored;
    TOptionForm form(project, true);
    for (const std::optional<QString>& reply : row.replies) {
      ui.ReplyText(reply);
      Button(form, QStringLiteral("Ch&ange Image"))->click();
    }
    form.accept();
    EXPECT_TRUE(project.settings.showloadimage);
    EXPECT_EQ(project.settings.loadimage, row.loaded ? files.expected : stored);
    // Forgotten choices show no message.
    EXPECT_TRUE(ui.Messages().isEmpty());
  }
}

TEST_F(OptionFormTest, ChosenIconIsKeptByteForByteAndPreviewed) {
  QImage picture(16, 16, QImage::Format_ARGB32);
  picture.fill(qRgba(0, 128, 255, 255));
  const QString file = FreshFolder() + QStringLiteral("good.ico");
  // A real icon made by Qt's ICO writer; the test stops if it cannot be saved.
  ASSERT_TRUE(picture.save(file, "ICO"));
  CProject project;
  TOptionForm form(project, true);
  auto* preview = Child<QLabel>(form, "gameicon");
  EXPECT_FALSE(preview->pixmap().isNull()) << "the default icon";
  const QImage before = preview->pixmap().toImage();
  ui.ReplyText(file);
  Button(form, QStringLiteral("C&hange Icon"))->click();
  EXPECT_EQ(ui.History().back().text, QStringLiteral("Select the icon for the Game"));
  EXPECT_FALSE(preview->pixmap().isNull());
  // The preview changes as soon as the icon is chosen, before OK.
  EXPECT_NE(preview->pixmap().toImage(), before);
  form.accept();
  // The file's bytes are stored as read, not re-encoded.
  EXPECT_EQ(project.settings.gameicon, testing_support::ReadWholeFile(file));
  EXPECT_TRUE(ui.Messages().isEmpty());
}

TEST_F(OptionFormTest, AFileThatIsNoIconIsRefusedAndTheIconKept) {
  const QString folder = FreshFolder();
  // Random bytes, and a short file that begins with a few fixed bytes followed by text; both must
  // be refused.
  WriteWholeFile(folder + QStringLiteral("noise.ico"), testing_support::NoiseBytes(3000));
  WriteWholeFile(folder + QStringLiteral("odd.ico"), QByteArrayLiteral("\0\0\1\0 not really"));
  for (const char* name : {"noise.ico", "odd.ico"}) {
    SCOPED_TRACE(name);
    CProject project;
    const QByteArray icon = project.settings.gameicon;
    TOptionForm form(project, true);
    const QImage before = Child<QLabel>(form, "gameicon")->pixmap().toImage();
    ui.Clear();
    ui.ReplyText(folder + QString::fromLatin1(name));
    Button(form, QStringLiteral("C&hange Icon"))->click();
    // The message names the file without its folder.
    EXPECT_EQ(ui.Messages(), QStringList{QString::fromLatin1(name) +
                                         QStringLiteral(" is not an icon file that can be read. "
                                                        "The game keeps its icon.")});
    EXPECT_EQ(Child<QLabel>(form, "gameicon")->pixmap().toImage(), before);
    form.accept();
    EXPECT_EQ(project.settings.gameicon, icon);
  }
}

TEST_F(OptionFormTest, IconDialogCancelledOrFileMissingKeepsTheIcon) {
  const QString missing = FreshFolder() + QStringLiteral("missing.ico");
  // Both a cancelled dialog and a missing file leave the stored icon bytes as they were.
  for (const std::optional<QString>& reply : {std::optional<QString>(), std::optional(missing)}) {
    SCOPED_TRACE(reply.value_or(QStringLiteral("cancelled")).toStdString());
    CProject project;
    const QByteArray icon = project.settings.gameicon;
    TOptionForm form(project, true);
    ui.ReplyText(reply);
    Button(form, QStringLiteral("C&hange Icon"))->click();
    form.accept();
    EXPECT_EQ(project.settings.gameicon, icon);
  }
}

}  // namespace
}  // namespace model
