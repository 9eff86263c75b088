/*
 * Unit tests pin the byte format and the failure behavior of CStream, a growable byte buffer with
 * one read/write position. Each test writes values, rewinds with SetPosition and reads them back;
 * a read must consume exactly the bytes that were written, and truncated or malformed input must
 * raise StreamError instead of returning partial data. Compressed blocks are checked against
 * zlib's own compress2. The substitution, scrambling, WAD and checksum routines are checked
 * against pinned bytes, round trips and a hand-built CRC loop. Small helpers build inputs from hex
 * literals, a counting pattern and a mix of text and pixels.
 */
#include "model/Support_Stream.h"

#include "BuildConfig.h"
#include "platform/Support_Random.h"
#include "support/TestFiles.h"

#include <QFile>

#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <functional>
#include <limits>
#include <set>
#include <vector>

namespace model {
namespace {

// Renders every byte as two uppercase hex digits, whatever the position, so expected encodings can
// be written as literals.
QString Hex(const CStream& stream) {
  return stream.ConvertToString();
}

// ConvertFromString leaves the position at 0, as the hex test checks, so the returned stream is
// ready to read.
CStream FromHex(const char* hex) {
  CStream stream;
  stream.ConvertFromString(QString::fromLatin1(hex));
  return stream;
}

CStream Counting(std::size_t size) {
  CStream stream;
  for (std::size_t i = 0; i < size; ++i) {
    // Byte i is i*7 plus i/256, truncated to 8 bits, so the pattern shifts every 256 bytes instead
    // of repeating: i=1 gives 7, and i=256 gives 1793 mod 256 = 1 rather than 0. Byte 0 is still
    // 0, which the Encrypt range test uses.
    const auto byte = static_cast<std::uint8_t>(i * 7 + i / 256);
    stream.WriteBytes(&byte, 1);
  }
  return stream;
}

// Text and picture-like bytes: what project files mostly hold.
CStream Realistic(std::size_t size) {
  CStream stream;
  const QByteArray text = QByteArrayLiteral("if (x > 0) { instance_create(x, y, obj_wall); }\r\n");
  std::uint32_t seed = 7;
  // Each round appends one text line and 64 four-byte pixels, so the loop overshoots and SetSize
  // then trims to exactly size bytes; a size of 0 never enters the loop.
  while (stream.Size() < size) {
    stream.WriteBytes(text.constData(), static_cast<std::size_t>(text.size()));
    for (int i = 0; i < 64; ++i) {
      // Linear congruential step; only its top four bits reach each pixel, which keeps the data
      // compressible without making it constant.
      seed = seed * 1103515245u + 12345u;
      const std::uint8_t pixel[4] = {static_cast<std::uint8_t>(i * 3), 40,
                                     static_cast<std::uint8_t>(seed >> 28), 255};
      stream.WriteBytes(pixel, 4);
    }
  }
  stream.SetSize(size);
  return stream;
}

TEST(StreamValues, EncodeToTheExpectedBytesAndReadBack) {
  struct Case {
    const char* name;
    std::function<void(CStream&)> write;
    const char* bytes;
    std::function<void(CStream&)> checkRead;
  };
  // Each case gives a writer, the exact little-endian bytes it must produce and a reader that must
  // return the same value; for example, 0x12345678 is stored as 78563412.
  const Case cases[] = {
      {"integer -1", [](CStream& s) { s.WriteInteger(-1); }, "FFFFFFFF",
       [](CStream& s) { EXPECT_EQ(s.ReadInteger(), -1); }},
      {"integer little-endian", [](CStream& s) { s.WriteInteger(0x12345678); }, "78563412",
       [](CStream& s) { EXPECT_EQ(s.ReadInteger(), 0x12345678); }},
      {"real 1.0", [](CStream& s) { s.WriteReal(1.0); }, "000000000000F03F",
       [](CStream& s) { EXPECT_EQ(s.ReadReal(), 1.0); }},
      {"boolean true", [](CStream& s) { s.WriteBoolean(true); }, "01000000",
       [](CStream& s) { EXPECT_TRUE(s.ReadBoolean()); }},
      {"boolean false", [](CStream& s) { s.WriteBoolean(false); }, "00000000",
       [](CStream& s) { EXPECT_FALSE(s.ReadBoolean()); }},
      {"empty string", [](CStream& s) { s.WriteString(QString()); }, "00000000",
       [](CStream& s) { EXPECT_EQ(s.ReadString(), QString()); }},
      {"non-ASCII string counts UTF-8 bytes",
       [](CStream& s) { s.WriteString(QString::fromUtf8("A\xC3\xA4\xE2\x82\xAC")); },
       "0600000041C3A4E282AC",
       [](CStream& s) { EXPECT_EQ(s.ReadString(), QString::fromUtf8("A\xC3\xA4\xE2\x82\xAC")); }},
      {"string beyond the basic plane",
       [](CStream& s) { s.WriteString(QString::fromUtf8("\xF0\x9F\x98\x80")); }, "04000000F09F9880",
       [](CStream& s) { EXPECT_EQ(s.ReadString(), QString::fromUtf8("\xF0\x9F\x98\x80")); }},
      {"plain sub-stream", [](CStream& s) { s.WriteStream(FromHex("0A0B0C")); }, "030000000A0B0C",
       [](CStream& s) { EXPECT_EQ(Hex(s.ReadStream()), QStringLiteral("0A0B0C")); }},
      {"empty sub-stream", [](CStream& s) { s.WriteStream(CStream()); }, "00000000",
       [](CStream& s) { EXPECT_EQ(s.ReadStream().Size(), 0u); }},
      {"absent bitmap", [](CStream& s) { s.WriteBitmap(QImage()); }, "00000000",
       [](CStream& s) { EXPECT_TRUE(s.ReadBitmap().isNull()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CStream stream;
    c.write(stream);
    EXPECT_EQ(Hex(stream), QString::fromLatin1(c.bytes));
    // Writing leaves the position at the end, so it must be rewound before reading.
    stream.SetPosition(0);
    c.checkRead(stream);
    // The reader must stop exactly where the writer stopped, so no value leaves behind or eats
    // trailing bytes.
    EXPECT_EQ(stream.Position(), stream.Size());
  }
}

TEST(StreamValues, BooleanIsTrueOnlyAboveZero) {
  // Booleans are stored as a 32-bit integer, and only values above zero read back as true; 0, -1
  // and the minimum all read as false.
  const std::pair<std::int32_t, bool> cases[] = {{2, true},
                                                 {1, true},
                                                 {0, false},
                                                 {-1, false},
                                                 {std::numeric_limits<std::int32_t>::min(), false}};
  for (const auto& [stored, expected] : cases) {
    CStream stream;
    stream.WriteInteger(stored);
    stream.SetPosition(0);
    EXPECT_EQ(stream.ReadBoolean(), expected) << stored;
  }
}

TEST(StreamValues, StringWithCountBelowOneConsumesOnlyTheCount) {
  // A count of zero or below yields an empty string and consumes only the four count bytes, so the
  // 77 that follows is read intact.
  for (const std::int32_t count : {0, -1, -100000}) {
    CStream stream;
    stream.WriteInteger(count);
    stream.WriteInteger(77);
    stream.SetPosition(0);
    EXPECT_EQ(stream.ReadString(), QString());
    EXPECT_EQ(stream.ReadInteger(), 77);
  }
}

TEST(StreamValues, WriteStreamTakesAllOfTheSourceAndKeepsItsPosition) {
  // WriteStream copies the whole source from byte 0, not from its position 3, after a count of 6,
  // and leaves the source position unchanged; WriteStreamC is held to the same rule below.
  CStream source = FromHex("010203040506");
  source.SetPosition(3);
  CStream target;
  target.WriteStream(source);
  EXPECT_EQ(source.Position(), 3u);
  EXPECT_EQ(Hex(target), QStringLiteral("06000000010203040506"));

  CStream compressed;
  compressed.WriteStreamC(source);
  EXPECT_EQ(source.Position(), 3u);
  compressed.SetPosition(0);
  EXPECT_EQ(Hex(compressed.ReadStreamC()), QStringLiteral("010203040506"));
}

TEST(StreamValues, WritingIntoTheMiddleOverwritesAndKeepsTheRest) {
  CStream stream = FromHex("AAAAAAAABBBBBBBB");
  stream.SetPosition(2);
  // Writing at position 2 replaces bytes 2 to 5 and keeps the length at 8.
  stream.WriteInteger(0);
  EXPECT_EQ(Hex(stream), QStringLiteral("AAAA00000000BBBB"));

  // A position past the end is allowed: the write at 10 zero-fills bytes 8 and 9 and grows the
  // size to 11.
  stream.SetPosition(10);
  stream.WriteBytes("\x01", 1);
  EXPECT_EQ(Hex(stream), QStringLiteral("AAAA00000000BBBB000001"));
}

TEST(StreamCompressed, MatchesZlibAndRoundTripsAcrossChunks) {
  // Sizes cover zero, one, either side of 32768 and far beyond it; sentinel integers around the
  // block check that it is read in place.
  for (const std::size_t size : {std::size_t{0}, std::size_t{1}, std::size_t{32768},
                                 std::size_t{32769}, std::size_t{200000}}) {
    SCOPED_TRACE(size);
    const CStream source = Realistic(size);
    CStream stream;
    stream.WriteInteger(99);
    stream.WriteStreamC(source);
    stream.WriteInteger(-99);

    // The same parameters as zlib's own one-call compression: other readers depend on it.
    std::vector<Bytef> expected(compressBound(static_cast<uLong>(size)));
    uLongf expectedSize = static_cast<uLongf>(expected.size());
    ASSERT_EQ(compress2(expected.data(), &expectedSize, source.Data(),
                        static_cast<uLong>(source.Size()), Z_DEFAULT_COMPRESSION),
              Z_OK);
    // Layout: 99 at offset 0, the compressed length at 4 and the zlib data from 8; both the length
    // and the bytes must equal compress2 at the default level.
    stream.SetPosition(4);
    ASSERT_EQ(stream.ReadInteger(), static_cast<std::int32_t>(expectedSize));
    EXPECT_EQ(0, std::memcmp(stream.Data() + 8, expected.data(), expectedSize));

    stream.SetPosition(0);
    EXPECT_EQ(stream.ReadInteger(), 99);
    // ReadStreamC returns a stream positioned at 0 and leaves the outer position just past the
    // block, so -99 comes next.
    const CStream back = stream.ReadStreamC();
    EXPECT_EQ(back.Bytes(), source.Bytes());
    EXPECT_EQ(back.Position(), 0u);
    EXPECT_EQ(stream.ReadInteger(), -99);
  }
}

TEST(StreamCompressed, EmptySourceStillWritesAZlibStream) {
  CStream stream;
  // Even empty input compresses to a non-empty zlib stream with its header and checksum, so the
  // stored count is positive, and it still inflates to zero bytes.
  stream.WriteStreamC(CStream());
  stream.SetPosition(0);
  EXPECT_GT(stream.ReadInteger(), 0);
  stream.SetPosition(0);
  EXPECT_EQ(stream.ReadStreamC().Size(), 0u);
}

TEST(StreamCompressed, BlocksThatAreNotZlibRaiseTheReadError) {
  CStream valid;
  valid.WriteStreamC(Realistic(5000));
  const QString validHex = Hex(valid);
  // half is half the payload that follows the 4-byte count, so cut carries a count that matches
  // its data but only the first half of the deflate stream.
  const std::int32_t half = static_cast<std::int32_t>(valid.Size() - 4) / 2;
  CStream cut;
  cut.WriteInteger(half);
  cut.WriteBytes(valid.Data() + 4, static_cast<std::size_t>(half));

  struct Case {
    const char* name;
    QString hex;
  };
  // Each case is a whole block whose count or contents are wrong, and every one must raise
  // StreamError instead of yielding data.
  const Case cases[] = {
      {"zero count", QStringLiteral("00000000")},
      {"negative count", QStringLiteral("FFFFFFFF789C")},
      {"count past the end", QStringLiteral("10000000789C0300")},
      {"not a zlib header", QStringLiteral("0400000001020304")},
      {"raw deflate without the zlib wrapper", QStringLiteral("0200000003000000")},
      {"stream cut before its end", Hex(cut)},
      {"checksum damaged", validHex.left(validHex.size() - 2) + QStringLiteral("00")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CStream stream;
    stream.ConvertFromString(c.hex);
    EXPECT_THROW(stream.ReadStreamC(), StreamError);
  }
}

TEST(StreamErrors, ReadingPastTheEndRaisesTheReadError) {
  const std::pair<const char*, std::function<void(CStream&)>> reads[] = {
      {"integer", [](CStream& s) { s.ReadInteger(); }},
      {"real", [](CStream& s) { s.ReadReal(); }},
      {"boolean", [](CStream& s) { s.ReadBoolean(); }},
      {"string", [](CStream& s) { s.ReadString(); }},
      {"stream", [](CStream& s) { s.ReadStream(); }},
      {"compressed stream", [](CStream& s) { s.ReadStreamC(); }},
      {"scrambled stream", [](CStream& s) { s.ReadStreamE(); }},
      {"bitmap", [](CStream& s) { s.ReadBitmap(); }},
  };
  // Each value written whole, then every shorter prefix of it must fail cleanly.
  CStream whole;
  // One value of each kind, written in the same order as reads, so each reader starts where the
  // previous one ended.
  whole.WriteInteger(5);
  whole.WriteReal(2.5);
  whole.WriteBoolean(true);
  whole.WriteString(QStringLiteral("hello"));
  whole.WriteStream(FromHex("0102"));
  whole.WriteStreamC(Realistic(300));
  CStream plain = Counting(300);
  whole.WriteStreamE(plain);
  QImage picture(3, 2, QImage::Format_ARGB32);
  picture.fill(qRgb(10, 20, 30));
  whole.WriteBitmap(picture);

  // ends[i] is the position after the i-th read, which is also where value i+1 starts.
  std::vector<std::size_t> ends;
  whole.SetPosition(0);
  for (const auto& [name, read] : reads) {
    read(whole);
    ends.push_back(whole.Position());
  }
  std::size_t start = 0;
  for (std::size_t i = 0; i < std::size(reads); ++i) {
    SCOPED_TRACE(reads[i].first);
    // Every cut from the value's start, with zero bytes of it present, up to one byte short of its
    // end; the integer at 0, for example, is tried with 0, 1, 2 and 3 bytes.
    for (std::size_t cut = start; cut < ends[i]; ++cut) {
      // The copy holds only the first cut bytes of whole, so the current value is short while the
      // earlier ones are never read.
      CStream truncated(whole.Data(), cut);
      truncated.SetPosition(start);
      EXPECT_THROW(reads[i].second(truncated), StreamError) << "cut at " << cut;
    }
    start = ends[i];
  }
}

TEST(StreamErrors, AbsurdCountsFailBeforeAllocating) {
  // Read little-endian, the counts are the largest int32, the smallest int32 and -1; with no data
  // after them, both ReadStream and ReadStreamC must throw.
  for (const char* hex : {"FFFFFF7F", "00000080", "FFFFFFFF"}) {
    SCOPED_TRACE(hex);
    CStream stream = FromHex(hex);
    EXPECT_THROW(stream.ReadStream(), StreamError);
    stream.SetPosition(0);
    EXPECT_THROW(stream.ReadStreamC(), StreamError);
  }
  // A string count of the largest int32 with a single byte present must throw, unlike counts below
  // one, which yield an empty string.
  CStream string = FromHex("FFFFFF7F41");
  EXPECT_THROW(string.ReadString(), StreamError);
}

TEST(StreamBitmap, PicturesRoundTripAndUndecodableOnesComeBackAbsent) {
  QImage picture(5, 3, QImage::Format_ARGB32);
  for (int y = 0; y < 3; ++y) {
    for (int x = 0; x < 5; ++x) {
      picture.setPixel(x, y, qRgb(x * 40, y * 90, 200));
    }
  }
  CStream stream;
  stream.WriteBitmap(picture);
  // The trailing integer checks that the bitmap reader stops exactly at the end of its block.
  stream.WriteInteger(1234);
  stream.SetPosition(0);
  const QImage back = stream.ReadBitmap();
  ASSERT_FALSE(back.isNull());
  // The picture may come back in another pixel format, so it is converted before the pixels are
  // compared.
  EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32), picture);
  EXPECT_EQ(stream.ReadInteger(), 1234);

  CStream garbage;
  // Hand-built block: a true flag, as opposed to the false written for an absent bitmap, followed
  // by a compressed payload that does not decode as a picture. The result is a null image, yet the
  // whole block is consumed, so 5678 follows.
  garbage.WriteBoolean(true);
  garbage.WriteStreamC(FromHex("424D0000"));
  garbage.WriteInteger(5678);
  garbage.SetPosition(0);
  EXPECT_TRUE(garbage.ReadBitmap().isNull());
  EXPECT_EQ(garbage.ReadInteger(), 5678);
}

// Tables pinned by an independent computation of the key schedule.
TEST(StreamSubstitution, KnownKeysGiveKnownBytes) {
  struct Case {
    std::int32_t key;
    const char* encrypt;
    const char* encrypt2;
  };
  const Case cases[] = {
      {12345, "003B3D3A3E40384143374446354749344A4C324D4F3150523053552E56582D59",
       "003D3E38434435494A324F503055562D5B5C2A61622766256B6C2271721F7778"},
      {-1, "0032343135363739303A3B3C3E2F3F4041432D444546482C494A4B4D2B4E4F50",
       "00343537303B3E3F412D4548494B2B4F52535528595C5D5F2663666769236D70"},
      {0, "0001020403060508070A090C0B0E0D100F12111413161518171A191C1B1E1D20",
       "0002030507090B0D0F11131517191B1D1F21232527292B2D2F31333537393B3D"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The input is the bytes 0 to 31; position 0 with count 0 covers the whole stream, as the
    // range test below shows.
    CStream one = Counting(0);
    for (int i = 0; i < 32; ++i) {
      const auto b = static_cast<std::uint8_t>(i);
      one.WriteBytes(&b, 1);
    }
    // A copy, so both routines start from the same bytes.
    CStream two = one;
    one.Encrypt(c.key, 0, 0);
    two.Encrypt2(c.key, 0, 0);
    EXPECT_EQ(Hex(one), QString::fromLatin1(c.encrypt));
    EXPECT_EQ(Hex(two), QString::fromLatin1(c.encrypt2));
  }
}

TEST(StreamSubstitution, DecryptUndoesEncryptOverTheGivenRangeOnly) {
  const std::int32_t keys[] = {
      0, 1, 249, 250, 12345, -1, -251, -64500, std::numeric_limits<std::int32_t>::max()};
  // A count below one means up to the end of the stream; for example, pos 5 with count 300 touches
  // bytes 5 to 304, and pos 250 with count 20 touches 250 to 269.
  const std::pair<std::int32_t, std::int32_t> ranges[] = {{0, 0}, {3, 0}, {5, 300}, {250, 20}};
  const CStream original = Counting(600);
  for (const std::int32_t key : keys) {
    for (const auto& [pos, count] : ranges) {
      SCOPED_TRACE(testing::Message() << "key " << key << " pos " << pos << " count " << count);
      const std::size_t end = count < 1 ? original.Size() : static_cast<std::size_t>(pos + count);
      for (const bool shifted : {false, true}) {
        CStream stream = original;
        // A position of 17 lets the test check that encryption leaves the read/write position
        // alone.
        stream.SetPosition(17);
        shifted ? stream.Encrypt2(key, pos, count) : stream.Encrypt(key, pos, count);
        EXPECT_EQ(stream.Position(), 17u);
        for (std::size_t i = 0; i < original.Size(); ++i) {
          if (i < static_cast<std::size_t>(pos) || i >= end) {
            ASSERT_EQ(stream.Data()[i], original.Data()[i]) << "outside the range at " << i;
          } else if (!shifted && original.Data()[i] == 0) {
            ASSERT_EQ(stream.Data()[i], 0) << "Encrypt must keep 0 at " << i;
          }
        }
        // Some byte must change, or the round trip below would pass trivially.
        EXPECT_NE(stream.Bytes(), original.Bytes());
        shifted ? stream.Decrypt2(key, pos, count) : stream.Decrypt(key, pos, count);
        EXPECT_EQ(stream.Bytes(), original.Bytes());
      }
    }
  }
}

TEST(StreamSubstitution, RangesAndKeysOutsideTheTablesAreRejected) {
  CStream stream = Counting(10);
  // pos 11 lies past size 10, pos -1 is negative, and pos 8 with count 3 ends at 11; all must
  // throw.
  EXPECT_THROW(stream.Encrypt(5, 11, 0), StreamError);
  EXPECT_THROW(stream.Decrypt(5, -1, 3), StreamError);
  EXPECT_THROW(stream.Encrypt2(5, 8, 3), StreamError);
  // Quotient -280 would index below the tables.
  EXPECT_THROW(stream.Decrypt2(-70000, 0, 0), StreamError);
  // The rejected calls must leave every byte as it was.
  EXPECT_EQ(stream.Bytes(), Counting(10).Bytes());
  // The end of the stream is a valid empty range.
  EXPECT_NO_THROW(stream.Encrypt(5, 10, 0));
}

TEST(StreamScrambled, RoundTripsAtTableBoundaries) {
  platform::SeedRandom(20261212);
  // Sizes sit around multiples of 256, the table length, plus an empty payload and a large one.
  for (const std::size_t size : {0, 1, 2, 255, 256, 257, 511, 70000}) {
    SCOPED_TRACE(size);
    const CStream original = Counting(size);
    CStream source = original;
    CStream stream;
    stream.WriteInteger(-7);
    stream.WriteStreamE(source);
    stream.WriteInteger(7);
    // Sizes 0 and 1 are not checked, since they may come out unchanged.
    if (size > 1) {
      EXPECT_NE(source.Bytes(), original.Bytes()) << "the source is scrambled in place";
    }

    // After the -7 come p and q (each 100 to 599), 4*(p+q) bytes of words with the first p of them
    // before the 256-byte table, a four-byte field, the payload and the trailing 7. For example,
    // p=100, q=200 and size 256 give 4+8+1200+256+4+256+4 = 1732 bytes.
    stream.SetPosition(4);
    const std::int32_t p = stream.ReadInteger();
    const std::int32_t q = stream.ReadInteger();
    EXPECT_GE(p, 100);
    EXPECT_LE(p, 599);
    EXPECT_GE(q, 100);
    EXPECT_LE(q, 599);
    EXPECT_EQ(stream.Size(), 4 + 8 + 4u * (p + q) + 256 + 4 + size + 4);
    stream.Skip(4u * p);
    // A set drops duplicates, so 256 distinct entries prove the table is a permutation of all byte
    // values.
    const std::set<std::uint8_t> table(stream.Data() + stream.Position(),
                                       stream.Data() + stream.Position() + 256);
    EXPECT_EQ(table.size(), 256u) << "the table is a permutation";

    stream.SetPosition(4);
    const CStream back = stream.ReadStreamE();
    EXPECT_EQ(back.Bytes(), original.Bytes());
    EXPECT_EQ(back.Position(), 0u);
    EXPECT_EQ(stream.ReadInteger(), 7);
  }
}

TEST(StreamScrambled, DrawsFromTheSeededProcessGenerator) {
  const auto scrambled = [] {
    CStream source = Counting(40);
    CStream stream;
    stream.WriteStreamE(source);
    return stream.Bytes();
  };
  platform::SeedRandom(5);
  const auto first = scrambled();
  platform::SeedRandom(5);
  // Reseeding reproduces the same bytes; the third call runs without reseeding, so it continues
  // the sequence and must differ.
  EXPECT_EQ(scrambled(), first);
  EXPECT_NE(scrambled(), first);
}

TEST(StreamSums, CheckSumHexAndCrc) {
  EXPECT_EQ(CStream().CheckSum(), 0);
  CStream many;
  for (int i = 0; i < 4000; ++i) {
    many.WriteBytes("\xFF", 1);
  }
  EXPECT_EQ(many.CheckSum(), 20000);

  // An empty or negative length returns the starting register of all ones unchanged.
  EXPECT_EQ(CStream::CalcCRC("123456789", 9), 0x340BC6D9u);
  EXPECT_EQ(CStream::CalcCRC("", 0), 0xFFFFFFFFu);
  EXPECT_EQ(CStream::CalcCRC("abc", -3), 0xFFFFFFFFu);
  // The byte-at-a-time table form of the same register, over every length up to a few blocks
  // of zlib's own loop.
  std::array<std::uint32_t, 256> table{};
  // Reflected CRC-32 table built one bit at a time with the polynomial 0xEDB88320.
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t value = i;
    for (int bit = 0; bit < 8; ++bit) {
      value = (value & 1) != 0 ? (value >> 1) ^ 0xEDB88320u : value >> 1;
    }
    table[i] = value;
  }
  std::vector<std::uint8_t> bytes(3000);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // A multiplicative hash spreads the bits, so the bytes vary without a short period.
    bytes[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
  }
  for (std::size_t length : {1u, 7u, 8u, 31u, 32u, 255u, 1000u, 3000u}) {
    // Starts from all ones and, like CalcCRC, applies no final inversion; the lengths cover short
    // tails and several full blocks.
    std::uint32_t crc = 0xFFFFFFFFu;
    for (std::size_t i = 0; i < length; ++i) {
      crc = (crc >> 8) ^ table[(crc ^ bytes[i]) & 255];
    }
    EXPECT_EQ(CStream::CalcCRC(bytes.data(), static_cast<std::int32_t>(length)), crc) << length;
  }

  // LocalRandom advances both state words through its references and returns a value; both the
  // outputs and the state, including an all-ones state, are pinned.
  std::uint32_t z = 1;
  std::uint32_t w = 2;
  EXPECT_EQ(CStream::LocalRandom(z, w), 0x90698CA0u);
  EXPECT_EQ(CStream::LocalRandom(z, w), 0x4B11B200u);
  EXPECT_EQ(CStream::LocalRandom(z, w), 0xAB6FC69Fu);
  EXPECT_EQ(z, 0x2A58AB6Fu);
  EXPECT_EQ(w, 0x30E3C69Fu);
  z = w = 0xFFFFFFFFu;
  EXPECT_EQ(CStream::LocalRandom(z, w), 0x6F96B9AFu);
}

TEST(StreamHex, ConvertsBothWays) {
  // Lowercase digits are accepted, and output is always uppercase.
  EXPECT_EQ(FromHex("00ff7A").Bytes(), (ByteBuffer{0x00, 0xFF, 0x7A}));
  EXPECT_EQ(Hex(FromHex("00ff7A")), QStringLiteral("00FF7A"));
  EXPECT_EQ(Hex(FromHex("ABC")), QStringLiteral("AB")) << "a trailing odd digit is ignored";
  EXPECT_EQ(FromHex("").Size(), 0u);

  CStream stream = FromHex("0102");
  stream.SetPosition(1);
  // An invalid digit throws and leaves the bytes as they were; the later successful conversion
  // resets the position to 0.
  EXPECT_THROW(stream.ConvertFromString(QStringLiteral("12G4")), StreamError);
  EXPECT_EQ(Hex(stream), QStringLiteral("0102"));
  stream.ConvertFromString(QStringLiteral("AABB"));
  EXPECT_EQ(stream.Position(), 0u);
}

TEST(StreamWad, AppliedTwiceRestoresAndLeavesTheHeaderAlone) {
  const std::size_t base = 50;
  CStream stream = Counting(base + 12 + 1000);
  const std::uint32_t key = 3000000000u;  // above INT32_MAX: digits of the unsigned value
  // The key is copied into the buffer at base in host byte order.
  std::memcpy(stream.Data() + base, &key, 4);
  const CStream original = stream;

  stream.DecryptWad(static_cast<std::int32_t>(base));
  // The key text joins the prefix, the decimal digits of the unsigned key and the suffix. Its CRC
  // over the UTF-16 code units, two bytes each, decides where the changes begin.
  const QString keyText = QStringLiteral(VORZEL_WAD_KEY_PREFIX "3000000000" VORZEL_WAD_KEY_SUFFIX);
  const std::uint32_t w =
      CStream::CalcCRC(keyText.utf16(), static_cast<std::int32_t>(keyText.size() * 2));
  // Changes begin at base + 12 + (w & 255) + 6; if w & 255 were 10, that gives 50+12+10+6 = 78,
  // and every earlier byte must stay intact.
  const std::size_t firstChanged = base + 12 + (w & 255) + 6;
  for (std::size_t i = 0; i < firstChanged; ++i) {
    ASSERT_EQ(stream.Data()[i], original.Data()[i]) << "changed before the key stream at " << i;
  }
  EXPECT_NE(std::memcmp(stream.Data() + firstChanged, original.Data() + firstChanged, 4), 0);
  // The last whole word may lie at most L - 6 into the data.
  for (std::size_t i = stream.Size() - 2; i < stream.Size(); ++i) {
    EXPECT_EQ(stream.Data()[i], original.Data()[i]);
  }

  // Applying the routine a second time restores the original bytes.
  stream.DecryptWad(static_cast<std::int32_t>(base));
  EXPECT_EQ(stream.Bytes(), original.Bytes());

  CStream tooShort = Counting(20);
  // A 20-byte stream is too short for base 10, and a negative base is rejected.
  EXPECT_THROW(tooShort.DecryptWad(10), StreamError);
  EXPECT_THROW(tooShort.DecryptWad(-1), StreamError);
}

TEST(StreamFiles, SaveAndLoadWholeFiles) {
  // Names are appended directly, so the folder path must end with a separator.
  const QString folder = testing_support::FreshFolder();
  const CStream original = Realistic(10000);
  ASSERT_TRUE(original.SaveToFile(folder + QStringLiteral("a.bin")));
  // The stream starts with other content so that a successful load visibly replaces it and resets
  // the position.
  CStream loaded = FromHex("0102");
  ASSERT_TRUE(loaded.LoadFromFile(folder + QStringLiteral("a.bin")));
  EXPECT_EQ(loaded.Bytes(), original.Bytes());
  EXPECT_EQ(loaded.Position(), 0u);

  EXPECT_FALSE(loaded.LoadFromFile(folder + QStringLiteral("missing.bin")));
  EXPECT_EQ(loaded.Bytes(), original.Bytes()) << "a failed load keeps the buffer";
  // Saving into a folder that does not exist fails and creates no folders.
  EXPECT_FALSE(original.SaveToFile(folder + QStringLiteral("no/such/folder/a.bin")));
  EXPECT_FALSE(QFile::exists(folder + QStringLiteral("no")));
}

}  // namespace
}  // namespace model
