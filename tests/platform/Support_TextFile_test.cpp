/*
 * Tests text-file decoding and line handling. DecodeTextFile chooses the encoding from a leading
 * mark; without one, it uses UTF-8 when the bytes are valid UTF-8 and otherwise falls back to the
 * older code page. TextLines splits on CR LF, LF or a lone CR, and EncodeTextLines writes UTF-8
 * with CR LF after each line; a final round trip must return the same lines.
 */
#include "platform/Support_TextFile.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

TEST(TextFile, EncodingsAreRecognisedByMarkOrValidity) {
  const struct {
    QByteArray bytes;
    QString text;
  } cases[] = {
      {QByteArray("plain"), QStringLiteral("plain")},
      {QByteArray("\xEF\xBB\xBF"
                  "caf\xC3\xA9"),
       QStringLiteral("caf\u00E9")},
      {QByteArray("caf\xC3\xA9"), QStringLiteral("caf\u00E9")},
      // Not valid UTF-8: the code page older files were written in (0x80 is the euro sign).
      {QByteArray("caf\xE9 \x80"), QStringLiteral("caf\u00E9 \u20AC")},
      {QByteArray("\xFF\xFE"
                  "a\0\xE9\0",
                  6),
       QStringLiteral("a\u00E9")},
      {QByteArray("\xFE\xFF\0a\0\xE9", 6), QStringLiteral("a\u00E9")},
      {QByteArray(), QString()},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(DecodeTextFile(c.bytes), c.text) << c.bytes.toHex().toStdString();
  }
}

// A break at the very end starts no further line, so "a\n\n" gives two lines and an empty text
// gives none.
TEST(TextFile, LinesEndAtEveryKindOfBreakAndAreWrittenWithCrLf) {
  const struct {
    QString text;
    QStringList lines;
  } cases[] = {
      {"a\r\nb\nc\rd", {"a", "b", "c", "d"}},
      {"a\r\n", {"a"}},
      {"a\n\n", {"a", ""}},
      {"\r\r\n", {"", ""}},
      {"", {}},
      {"no break", {"no break"}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(TextLines(c.text), c.lines) << c.text.toStdString();
  }
  // Every line, the last included, ends with CR LF, and the UTF-8 bytes start with no mark in
  // front.
  EXPECT_EQ(EncodeTextLines({"caf\u00E9", "", "x"}), QByteArray("caf\xC3\xA9\r\n\r\nx\r\n"));
  EXPECT_EQ(EncodeTextLines({}), QByteArray());
  // Written and read back, the lines are the same.
  const QStringList lines{"#define a", "  x = 1;", "", "\u20AC"};
  EXPECT_EQ(TextLines(DecodeTextFile(EncodeTextLines(lines))), lines);
}

}  // namespace
}  // namespace platform
