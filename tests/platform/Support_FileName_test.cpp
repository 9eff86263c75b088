/*
 * Checks the file-name helpers against one table of Windows, UNC, POSIX and mixed-separator names.
 * Each name is split into path, name, extension and drive, and the path plus the name must give
 * back the input. ChangeFileExt and SameFileExt get their own tables, which cover names with no
 * extension, dots inside folder names and empty input.
 */
#include "platform/Support_FileName.h"

#include <QString>

#include <gtest/gtest.h>

#include <string>

namespace {

// Converts to std::string so that EXPECT_EQ can compare with the table's char* fields and print
// both sides when a check fails.
std::string Text(const QString& text) {
  return text.toStdString();
}

// One row of the split table. The drive is empty for names that have neither a drive letter nor a
// server share.
struct SplitCase {
  const char* fileName;
  const char* path;
  const char* name;
  const char* extension;
  const char* drive;
};

// The extension comes only from the part after the last separator, so "C:\my.games\hero" has none,
// while a leading dot as in ".vorzel" makes the whole name the extension. A colon marks a drive
// only after a single letter, so "notes:v2.txt" has no path and no drive.
const SplitCase kSplitCases[] = {
    // Windows
    {R"(C:\Games\Level1\hero.png)", R"(C:\Games\Level1\)", "hero.png", ".png", "C:"},
    {R"(C:hero.png)", "C:", "hero.png", ".png", "C:"},
    {"C:", "C:", "", "", "C:"},
    {R"(d:\)", R"(d:\)", "", "", "d:"},
    {R"(\\server\share\games\hero.png)", R"(\\server\share\games\)", "hero.png", ".png",
     R"(\\server\share)"},
    {R"(\\server\share)", R"(\\server\)", "share", "", R"(\\server\share)"},
    // Linux
    {"/home/ana/games/hero.png", "/home/ana/games/", "hero.png", ".png", ""},
    {"/home/ana/.vorzel", "/home/ana/", ".vorzel", ".vorzel", ""},
    {"notes:v2.txt", "", "notes:v2.txt", ".txt", ""},
    {"//server/share/hero.png", "//server/share/", "hero.png", ".png", "//server/share"},
    // Mixed separators
    {R"(C:/Games\sprites/hero.PNG)", R"(C:/Games\sprites/)", "hero.PNG", ".PNG", "C:"},
    {R"(/home/ana\hero.png)", R"(/home/ana\)", "hero.png", ".png", ""},
    // Extensions
    {"archive.tar.gz", "", "archive.tar.gz", ".gz", ""},
    {R"(sprites\hero)", R"(sprites\)", "hero", "", ""},
    {R"(C:\my.games\hero)", R"(C:\my.games\)", "hero", "", "C:"},
    {"/home/ana/my.games/", "/home/ana/my.games/", "", "", ""},
    {"hero.", "", "hero.", ".", ""},
    {"", "", "", "", ""},
};

TEST(SupportFileName, Split) {
  for (const SplitCase& c : kSplitCases) {
    SCOPED_TRACE(c.fileName);
    const QString fileName = QString::fromUtf8(c.fileName);
    EXPECT_EQ(Text(platform::ExtractFilePath(fileName)), c.path);
    EXPECT_EQ(Text(platform::ExtractFileName(fileName)), c.name);
    EXPECT_EQ(Text(platform::ExtractFileExt(fileName)), c.extension);
    EXPECT_EQ(Text(platform::ExtractFileDrive(fileName)), c.drive);
    // For every row, the path and the name must join back to the input, so the split neither drops
    // nor doubles a character.
    EXPECT_EQ(Text(platform::ExtractFilePath(fileName) + platform::ExtractFileName(fileName)),
              c.fileName);
  }
}

// Only the last extension is replaced, so "archive.tar.gz" becomes "archive.tar.zip". An empty
// extension removes it. A name that ends in a separator gets the extension appended as a name of
// its own.
TEST(SupportFileName, ChangeFileExt) {
  const struct {
    const char* fileName;
    const char* extension;
    const char* expected;
  } cases[] = {
      {R"(C:\Games\hero.png)", ".bmp", R"(C:\Games\hero.bmp)"},
      {"archive.tar.gz", ".zip", "archive.tar.zip"},
      {R"(C:\my.games\hero)", ".bmp", R"(C:\my.games\hero.bmp)"},
      {"/home/ana/my.games/", ".bmp", "/home/ana/my.games/.bmp"},
      {"hero.png", "", "hero"},
      {"hero", "", "hero"},
      {"", ".png", ".png"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fileName << " + " << c.extension);
    EXPECT_EQ(Text(platform::ChangeFileExt(QString::fromUtf8(c.fileName),
                                           QString::fromUtf8(c.extension))),
              c.expected);
  }
}

// The comparison ignores case but needs the leading dot and the whole extension, so ".pngx" does
// not match ".png". It looks only after the last separator, and a name without an extension
// matches an empty one.
TEST(SupportFileName, SameFileExtIgnoresCase) {
  const struct {
    const char* fileName;
    const char* extension;
    bool same;
  } cases[] = {
      {"hero.PNG", ".png", true},
      {R"(C:\Games\hero.png)", ".PNG", true},
      {"hero.png", "png", false},
      {"hero.pngx", ".png", false},
      {R"(my.png\hero)", ".png", false},
      {"hero.png", ".bmp", false},
      {"hero", "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fileName << " ~ " << c.extension);
    EXPECT_EQ(platform::SameFileExt(QString::fromUtf8(c.fileName), QString::fromUtf8(c.extension)),
              c.same);
  }
}

}  // namespace
