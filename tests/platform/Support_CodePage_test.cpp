/*
 * Tests conversion between QString and byte strings for numbered code pages: exact round trips, a
 * default of 1252 when no code page is given, 1252 behaviour for unknown numbers, one '?' per
 * character a code page cannot hold, U+FFFD for bytes that cannot be decoded, long inputs, and
 * which code pages IsCodePageAvailable reports. Each table pairs a code page with text and bytes,
 * and the checks compare hex and UTF-8 strings so that failures print readably.
 */
#include "platform/Support_CodePage.h"

#include <QByteArray>
#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

using platform::FromCodePage;
using platform::ToCodePage;

// Comparable forms that gtest prints readably.
std::string Hex(const QByteArray& bytes) {
  // Space-separated hex makes a byte that differs easy to find in a failure message.
  return bytes.toHex(' ').toStdString();
}
std::string Utf8(const QString& text) {
  return text.toStdString();
}

// The explicit length keeps embedded NUL bytes, where a char pointer alone would stop at the first
// one.
QByteArray Bytes(std::string_view bytes) {
  return QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

// The views carry explicit lengths, so entries can hold NUL characters and bytes.
struct Case {
  int codePage;
  std::u16string_view text;
  std::string_view bytes;
};

// Exact both ways.
const Case kRoundTrips[] = {
    {1252, u"€", "\x80"},
    {1252, u"ä", "\xE4"},
    {1252, u"Œuvre „x“ – Ÿ", "\x8Cuvre \x84x\x93 \x96 \x9F"},
    {1252, u"\u0081\u008D\u008F\u0090\u009D", "\x81\x8D\x8F\x90\x9D"},
    {1252, std::u16string_view(u"a\0b", 3), std::string_view("a\0b", 3)},
    {0, u"€ä", "\x80\xE4"},
    {1250, u"Żółć", "\xAF\xF3\xB3\xE6"},
    {1251, u"Привет", "\xCF\xF0\xE8\xE2\xE5\xF2"},
    {1251, std::u16string_view(u"Ж\0Ж", 3), std::string_view("\xC6\0\xC6", 3)},
    {932, u"日本語", "\x93\xFA\x96\x7B\x8C\xEA"},
    {932, u"A日ｱ", "A\x93\xFA\xB1"},
    {936, u"中文", "\xD6\xD0\xCE\xC4"},
    {949, u"한국", "\xC7\xD1\xB1\xB9"},
    {950, u"中文", "\xA4\xA4\xA4\xE5"},
    {874, u"ไทย", "\xE4\xB7\xC2"},
    {437, u"╔═é", "\xC9\xCD\x82"},
    {65001, u"ä€", "\xC3\xA4\xE2\x82\xAC"},
    // Unknown code pages are 1252.
    {12345, u"€ä", "\x80\xE4"},
    {-1, u"€ä", "\x80\xE4"},
};

TEST(SupportCodePage, RoundTrips) {
  for (const Case& c : kRoundTrips) {
    // The explicit size keeps embedded NULs and lone surrogates in the QString.
    const QString text = QString::fromUtf16(c.text.data(), static_cast<qsizetype>(c.text.size()));
    SCOPED_TRACE(testing::Message() << c.codePage << ": " << Utf8(text));
    EXPECT_EQ(Hex(ToCodePage(text, c.codePage)), Hex(Bytes(c.bytes)));
    EXPECT_EQ(Utf8(FromCodePage(Bytes(c.bytes), c.codePage)), Utf8(text));
  }
}

// Both calls omit the code page argument.
TEST(SupportCodePage, DefaultIs1252) {
  EXPECT_EQ(Hex(ToCodePage(QStringLiteral("€"))), "80");
  EXPECT_EQ(Utf8(FromCodePage("\x80")), "€");
}

// One '?' for each character the code page cannot hold, also past a surrogate pair or a lone
// surrogate, and the conversion goes on after it.
TEST(SupportCodePage, UnencodableCharactersBecomeQuestionMarks) {
  // Each case lists text and the exact bytes expected; a surrogate pair gives one '?', not two.
  const struct {
    int codePage;
    std::u16string_view text;
    std::string_view bytes;
  } cases[] = {
      {1252, u"Привет", "??????"},
      {1252, u"a😀b", "a?b"},
      {1252, u"\u0080", "?"},
      {1252,
       std::u16string_view(u"a\xD800"
                           "b",
                           3),
       "a?b"},
      {1251, u"äЖ", "?\xC6"},
      {1251, u"€", "\x88"},
      {1251,
       std::u16string_view(u"a\xD800"
                           "b",
                           3),
       "a?b"},
      {932, u"日😀本", "\x93\xFA?\x96\x7B"},
      {932, u"äA", "?A"},
  };
  for (const auto& c : cases) {
    const QString text = QString::fromUtf16(c.text.data(), static_cast<qsizetype>(c.text.size()));
    SCOPED_TRACE(testing::Message() << c.codePage << ": " << Utf8(text));
    EXPECT_EQ(Hex(ToCodePage(text, c.codePage)), Hex(Bytes(c.bytes)));
  }
}

TEST(SupportCodePage, UndecodableBytesBecomeReplacementCharacters) {
  const struct {
    int codePage;
    std::string_view bytes;
    std::u16string_view text;
  } cases[] = {
      {932,
       "\x80"
       "A",
       u"\uFFFDA"},
      {932, "A\x93", u"A\uFFFD"},  // a lead byte without its second byte
      {932, "\x93\xFA\x80\x93\xFA", u"日\uFFFD日"},
      {65001,
       "a\xFF"
       "b",
       u"a\uFFFDb"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.codePage << ": " << Hex(Bytes(c.bytes)));
    EXPECT_EQ(Utf8(FromCodePage(Bytes(c.bytes), c.codePage)),
              Utf8(QString::fromUtf16(c.text.data(), static_cast<qsizetype>(c.text.size()))));
  }
}

// Every byte of 1252 decodes to a character of its own, so any byte string survives.
TEST(SupportCodePage, Every1252ByteSurvivesARoundTrip) {
  // Bytes 0 to 255 in order, so each decoded character's index equals its byte value.
  QByteArray bytes;
  for (int byte = 0; byte < 256; ++byte) {
    bytes.append(static_cast<char>(byte));
  }
  const QString text = FromCodePage(bytes, 1252);
  // One character per byte, so no byte was dropped or merged with its neighbour.
  ASSERT_EQ(text.size(), 256);
  EXPECT_EQ(text[0x80], QChar(0x20AC));
  EXPECT_EQ(text[0x9F], QChar(0x0178));
  EXPECT_EQ(text[0xA0], QChar(0x00A0));
  EXPECT_EQ(text[0xFF], QChar(0x00FF));
  EXPECT_EQ(Hex(ToCodePage(text, 1252)), Hex(bytes));
}

// Long texts make the converter run out of room, and many errors in a row must each be passed.
TEST(SupportCodePage, LongTexts) {
  const int count = 10000;
  EXPECT_EQ(ToCodePage(QString(count, QChar(u'Ж')), 1251), QByteArray(count, '\xC6'));
  // Each emoji is a surrogate pair yet gives a single '?', so the output has count bytes, not
  // twice that.
  EXPECT_EQ(ToCodePage(QStringLiteral("😀").repeated(count), 1251), QByteArray(count, '?'));
  EXPECT_EQ(FromCodePage(QByteArray("\x93\xFA").repeated(count), 932),
            QStringLiteral("日").repeated(count));
  // Each undecodable byte gives its own U+FFFD, so count bytes give count characters.
  EXPECT_EQ(FromCodePage(QByteArray(count, '\x80'), 932), QString(count, QChar(0xFFFD)));
}

// Code page 0 counts as available; 12345 and -1 are reported unavailable even though they convert
// as 1252.
TEST(SupportCodePage, Availability) {
  for (const int codePage : {0, 1252, 65001, 1250, 1251, 932, 936, 949, 950, 874, 437}) {
    EXPECT_TRUE(platform::IsCodePageAvailable(codePage)) << codePage;
  }
  for (const int codePage : {12345, -1}) {
    EXPECT_FALSE(platform::IsCodePageAvailable(codePage)) << codePage;
  }
}

}  // namespace
