/*
 * CStream keeps a byte buffer and a read/write position, and writes and reads little-endian 32-bit
 * integers, doubles, booleans stored as integers, length-prefixed UTF-8 strings, nested
 * sub-streams, deflate-compressed sub-streams and 24-bit BMP images. Every read is checked against
 * the bytes left and throws StreamError rather than running past the end, and compressed blocks
 * inflate under a cap derived from their size. When m_deferred is set, appended compressed blocks
 * are only recorded, and AssembleBlocks later splices their compressed bytes into the frame at the
 * recorded positions. ReadStreamC may take already inflated bytes from m_source. Several in-place
 * byte scramblings, hex conversion and a checksum work on the same buffer.
 */
#include "model/Support_Stream.h"

#include "BuildConfig.h"
#include "model/Support_Bmp.h"
#include "platform/Support_Random.h"

#include <QFile>
#include <QSaveFile>

#include <zlib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

namespace model {

namespace {

// Each zlib call is handed at most this many input bytes and this much output room.
constexpr std::size_t kChunk = 32768;
// Deflate cannot compress better than about 1032 to 1, so a block that inflates further is not
// one zlib wrote.
constexpr std::size_t kMaxInflateRatio = 1032;

// memcpy avoids unaligned loads, and the assertion limits builds to little-endian hosts, so no
// byte swap is needed.
template <typename T>
T LoadLittleEndian(const std::uint8_t* bytes) {
  static_assert(std::endian::native == std::endian::little);
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// The substitution table F and its inverse G for a key. Keys whose quotient by 250 lies below
// -256 would pick entries outside the tables; no writer of ours makes them, so they are taken as
// corrupt data.
struct SubstitutionTables {
  std::array<std::uint8_t, 256> forward;
  std::array<std::uint8_t, 256> inverse;
};

// Example: key 1000 gives a = 6 and b = 4, so j = (6i + 4) % 254 + 1. Because j lies in 1..254,
// every swap stays within 1..255.
SubstitutionTables MakeTables(std::int32_t key) {
  std::int32_t a = key % 250 + 6;
  if (a < 0) {
    a += 256;
  }
  // Division and remainder truncate toward zero. Key -70000 gives a = 0 + 6 = 6 and b = -280 + 256
  // = -24, so a + b = -18 and the key is rejected.
  std::int32_t b = key / 250;
  if (b < 0) {
    b += 256;
  }
  // i * a + b grows with i, so the first step decides whether any index is out of range.
  if (a + b < 0) {
    throw StreamError("Scrambling key out of range");
  }
  SubstitutionTables tables;
  for (int i = 0; i < 256; ++i) {
    tables.forward[i] = static_cast<std::uint8_t>(i);
  }
  // Entry 0 never takes part in a swap, so forward[0] stays 0 and the inverse can set its own
  // entry 0 directly.
  for (std::int32_t i = 1; i <= 10000; ++i) {
    const std::int32_t j = (i * a + b) % 254 + 1;
    std::swap(tables.forward[j], tables.forward[j + 1]);
  }
  tables.inverse[0] = 0;
  // Forward maps 1..255 onto themselves, so this loop fills every inverse entry from 1 to 255.
  for (int i = 1; i < 256; ++i) {
    tables.inverse[tables.forward[i]] = static_cast<std::uint8_t>(i);
  }
  return tables;
}

// Returns -1 for anything but a hex digit in either case, so the caller can reject the whole pair.
int HexDigit(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') {
    return u - u'0';
  }
  if (u >= u'A' && u <= u'F') {
    return u - u'A' + 10;
  }
  if (u >= u'a' && u <= u'f') {
    return u - u'a' + 10;
  }
  return -1;
}

}  // namespace

CStream::CStream(const void* bytes, std::size_t size)
    : m_data(static_cast<const std::uint8_t*>(bytes),
             static_cast<const std::uint8_t*>(bytes) + size) {}

void CStream::Clear() {
  m_data.clear();
  m_position = 0;
}

// Grown bytes are zeroed explicitly. The position is left alone and may then lie past the end.
void CStream::SetSize(std::size_t size) {
  const std::size_t before = m_data.size();
  m_data.resize(size);
  if (size > before) {
    std::memset(m_data.data() + before, 0, size - before);
  }
}

// A write from beyond the end first zero-fills the gap. Example: with size 10 and position 14,
// writing 4 bytes zeroes bytes 10 to 13 and leaves size and position at 18.
void CStream::WriteBytes(const void* bytes, std::size_t count) {
  const std::size_t end = m_position + count;
  if (end > m_data.size()) {
    if (m_position > m_data.size()) {
      SetSize(m_position);
    }
    m_data.resize(end);
  }
  if (count > 0) {
    std::memcpy(m_data.data() + m_position, bytes, count);
  }
  m_position = end;
}

// Throws before anything is copied, so a failed read takes no bytes and leaves the position
// unchanged.
void CStream::Require(std::size_t count, const char* what) const {
  if (count > Remaining()) {
    throw StreamError(std::string("Stream read error: ") + what + " past the end of the data");
  }
}

void CStream::ReadBytes(void* bytes, std::size_t count) {
  Require(count, "bytes");
  if (count > 0) {
    std::memcpy(bytes, m_data.data() + m_position, count);
  }
  m_position += count;
}

void CStream::Skip(std::size_t count) {
  Require(count, "skipped bytes");
  m_position += count;
}

// A negative count, or one larger than the bytes left, is rejected before the caller allocates
// anything for it.
std::size_t CStream::ReadCount(const char* what) {
  const std::int32_t count = ReadInteger();
  if (count < 0) {
    throw StreamError(std::string("Stream read error: negative length of ") + what);
  }
  Require(static_cast<std::size_t>(count), what);
  return static_cast<std::size_t>(count);
}

// On any failure the stream keeps its old contents and position. A file larger than kMaxStreamSize
// is refused before it is read.
bool CStream::LoadFromFile(const QString& fileName) {
  QFile file(fileName);
  if (!file.open(QIODevice::ReadOnly)) {
    return false;
  }
  const qint64 size = file.size();
  if (size < 0 || static_cast<std::uint64_t>(size) > kMaxStreamSize) {
    return false;
  }
  ByteBuffer bytes(static_cast<std::size_t>(size));
  if (file.read(reinterpret_cast<char*>(bytes.data()), size) != size) {
    return false;
  }
  m_data = std::move(bytes);
  m_position = 0;
  return true;
}

// QSaveFile replaces the target only on commit, so a failed write leaves any existing file as it
// was. Empty permissions keep the default ones.
bool CStream::SaveToFile(const QString& fileName, QFileDevice::Permissions permissions) const {
  QSaveFile file(fileName);
  if (!file.open(QIODevice::WriteOnly)) {
    return false;
  }
  if (permissions != QFileDevice::Permissions() && !file.setPermissions(permissions)) {
    file.cancelWriting();
    return false;
  }
  const auto size = static_cast<qint64>(m_data.size());
  if (file.write(reinterpret_cast<const char*>(m_data.data()), size) != size) {
    file.cancelWriting();
    return false;
  }
  return file.commit();
}

void CStream::WriteInteger(std::int32_t val) {
  WriteBytes(&val, sizeof val);
}

std::int32_t CStream::ReadInteger() {
  Require(4, "integer");
  const auto value = LoadLittleEndian<std::int32_t>(m_data.data() + m_position);
  m_position += 4;
  return value;
}

void CStream::WriteReal(double val) {
  WriteBytes(&val, sizeof val);
}

double CStream::ReadReal() {
  Require(8, "real");
  const auto value = LoadLittleEndian<double>(m_data.data() + m_position);
  m_position += 8;
  return value;
}

void CStream::WriteBoolean(bool val) {
  WriteInteger(val ? 1 : 0);
}

// Any positive integer reads as true; zero and negative values read as false.
bool CStream::ReadBoolean() {
  return ReadInteger() > 0;
}

void CStream::WriteString(const QString& val) {
  const QByteArray utf8 = val.toUtf8();
  WriteInteger(static_cast<std::int32_t>(utf8.size()));
  WriteBytes(utf8.constData(), static_cast<std::size_t>(utf8.size()));
}

// Unlike ReadCount, a zero or negative length is not an error: it gives an empty string and
// consumes only the length.
QString CStream::ReadString() {
  const std::int32_t count = ReadInteger();
  if (count <= 0) {
    return QString();
  }
  Require(static_cast<std::size_t>(count), "string");
  const auto* bytes = reinterpret_cast<const char*>(m_data.data() + m_position);
  m_position += static_cast<std::size_t>(count);
  return QString::fromUtf8(bytes, count);
}

// Writing to itself copies the source first, because appending would otherwise change the bytes
// being written.
void CStream::WriteStream(const CStream& str) {
  if (&str == this) {
    WriteStream(CStream(*this));
    return;
  }
  WriteInteger(static_cast<std::int32_t>(str.Size()));
  WriteBytes(str.Data(), str.Size());
}

CStream CStream::ReadStream() {
  const std::size_t count = ReadCount("sub-stream");
  CStream result(m_data.data() + m_position, count);
  m_position += count;
  return result;
}

namespace {

// Deflates `size` bytes into `out` from `at` on, growing it as needed; the bytes produced. Bytes
// of `out` past what it produces stay as they were.
std::size_t DeflateInto(ByteBuffer& out, std::size_t at, const std::uint8_t* data,
                        std::size_t size) {
  // Window bits 15 give a zlib-wrapped stream, which is what inflateInit on the reading side
  // expects.
  z_stream zs{};
  if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::bad_alloc();
  }
  // Reserving the worst case up front spares the copies of growing; untouched pages cost nothing.
  // The capacity at least doubles: a section appends thousands of blocks to one stream, and
  // reserving each block's exact need would copy the whole stream for every block.
  const std::size_t needed = at + deflateBound(&zs, static_cast<uLong>(size)) + kChunk;
  if (needed > out.capacity()) {
    out.reserve(std::max(needed, 2 * out.capacity()));
  }
  std::size_t produced = 0;
  std::size_t consumed = 0;
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    if (zs.avail_in == 0 && consumed < size) {
      const std::size_t take = std::min(kChunk, size - consumed);
      zs.next_in = const_cast<Bytef*>(data + consumed);
      zs.avail_in = static_cast<uInt>(take);
      consumed += take;
    }
    // Once all input has been handed over, deflate is told to finish, and the loop runs until it
    // reports the stream's end.
    const int flush = consumed == size ? Z_FINISH : Z_NO_FLUSH;
    // Each round guarantees kChunk bytes of room, so out can end longer than at + produced;
    // callers trim it.
    if (out.size() < at + produced + kChunk) {
      out.resize(at + produced + kChunk);
    }
    zs.next_out = out.data() + at + produced;
    zs.avail_out = static_cast<uInt>(kChunk);
    status = deflate(&zs, flush);
    produced += kChunk - zs.avail_out;
    if (status == Z_STREAM_ERROR) {
      deflateEnd(&zs);
      throw std::logic_error("deflate state damaged");
    }
  }
  deflateEnd(&zs);
  return produced;
}

}  // namespace

CStream& CStream::operator=(const CStream& other) {
  if (this != &other) {
    m_data = other.m_data;
    m_position = other.m_position;
  }
  return *this;
}

CStream::CStream(CStream&& other) noexcept
    : m_data(std::move(other.m_data)), m_position(other.m_position) {
  other.m_position = 0;
}

CStream& CStream::operator=(CStream&& other) noexcept {
  if (this != &other) {
    m_data = std::move(other.m_data);
    m_position = other.m_position;
    other.m_position = 0;
  }
  return *this;
}

void CStream::WriteStreamC(const CStream& str) {
  if (&str == this) {
    WriteStreamC(CStream(*this));
    return;
  }
  // Blocks are put off only where they are appended: a block written over earlier bytes is
  // compressed in place as always.
  if (m_deferred != nullptr && m_position == m_data.size()) {
    // Only the position and the raw bytes are recorded; neither the count nor the data is written
    // here. Size and position stay the same, so later writes follow at that spot, and
    // AssembleBlocks inserts the block there.
    m_deferred->push_back({m_position, str.m_data, {}});
    return;
  }
  // The count goes before the data but is known only afterwards: reserve it, deflate straight
  // into this stream's buffer, then fill it in.
  const std::size_t sizeBefore = std::max(m_data.size(), m_position + 4);
  const std::size_t countAt = m_position;
  WriteInteger(0);
  const std::size_t dataAt = m_position;
  const std::size_t produced = DeflateInto(m_data, dataAt, str.Data(), str.Size());
  m_position = dataAt + produced;
  // This trims the chunk slack DeflateInto left beyond the compressed data.
  m_data.resize(std::max(sizeBefore, m_position));
  const auto count = static_cast<std::int32_t>(produced);
  std::memcpy(m_data.data() + countAt, &count, sizeof count);
}

// The same as the overload above, except that a deferred block takes over the source's buffer
// instead of copying it, which empties the source.
void CStream::WriteStreamC(CStream&& str) {
  if (m_deferred != nullptr && m_position == m_data.size() && &str != this) {
    m_deferred->push_back({m_position, std::move(str.m_data), {}});
    str.m_position = 0;
    return;
  }
  WriteStreamC(static_cast<const CStream&>(str));
}

// The buffer is trimmed to exactly the compressed bytes.
ByteBuffer CStream::CompressBlock(const std::uint8_t* data, std::size_t size) {
  ByteBuffer out;
  out.resize(DeflateInto(out, 0, data, size));
  return out;
}

// Positions must not decrease and must not exceed the frame's size, since each gap is taken as
// block.position - at. Example: a 10-byte frame with one 6-byte block at 4 gives frame bytes 0 to
// 3, the count 6, the 6 bytes, then frame bytes 4 to 9, 20 bytes in all. Each block's compressed
// field must be filled by then.
CStream CStream::AssembleBlocks(const CStream& frame, const std::vector<RDeferredBlock>& blocks) {
  std::size_t total = frame.Size();
  for (const RDeferredBlock& block : blocks) {
    total += 4 + block.compressed.size();
  }
  CStream out;
  out.Reserve(total);
  std::size_t at = 0;
  for (const RDeferredBlock& block : blocks) {
    out.WriteBytes(frame.Data() + at, block.position - at);
    out.WriteInteger(static_cast<std::int32_t>(block.compressed.size()));
    out.WriteBytes(block.compressed.data(), block.compressed.size());
    at = block.position;
  }
  out.WriteBytes(frame.Data() + at, frame.Size() - at);
  out.SetPosition(0);
  return out;
}

// Output is capped by the smallest of the ratio bound, kMaxStreamSize and maxSize. Example: a
// 100-byte block may inflate to at most 103200 bytes.
ByteBuffer CStream::InflateBlock(const std::uint8_t* input, std::size_t inputSize,
                                 std::size_t maxSize) {
  const std::size_t limit = std::min({inputSize * kMaxInflateRatio, kMaxStreamSize, maxSize});
  z_stream zs{};
  if (inflateInit(&zs) != Z_OK) {
    throw std::bad_alloc();
  }
  ByteBuffer output;
  output.reserve(std::min(inputSize * 4, limit));
  std::size_t produced = 0;
  std::size_t consumed = 0;
  int status = Z_OK;
  while (status != Z_STREAM_END) {
    // Running out of input before the stream's end means the block was cut short.
    if (zs.avail_in == 0) {
      if (consumed == inputSize) {
        inflateEnd(&zs);
        throw StreamError("Stream read error: compressed block ends early");
      }
      const std::size_t take = std::min(kChunk, inputSize - consumed);
      zs.next_in = const_cast<Bytef*>(input + consumed);
      zs.avail_in = static_cast<uInt>(take);
      consumed += take;
    }
    // The cap has been reached but the stream has not ended, so the real output would be larger
    // than the limit.
    if (produced == limit) {
      inflateEnd(&zs);
      throw StreamError("Stream read error: compressed block inflates beyond any real data");
    }
    const std::size_t room = std::min(kChunk, limit - produced);
    if (output.size() < produced + room) {
      output.resize(produced + room);
    }
    zs.next_out = output.data() + produced;
    zs.avail_out = static_cast<uInt>(room);
    status = inflate(&zs, Z_NO_FLUSH);
    produced += room - zs.avail_out;
    // Z_BUF_ERROR only means no progress in this call; the loop then feeds more input or fails on
    // the tests above.
    if (status != Z_OK && status != Z_STREAM_END && status != Z_BUF_ERROR) {
      inflateEnd(&zs);
      throw StreamError("Stream read error: compressed block is damaged");
    }
  }
  inflateEnd(&zs);
  output.resize(produced);
  return output;
}

// The position moves past the block before inflating, so a damaged block still leaves the position
// after it when the error is thrown.
CStream CStream::ReadStreamC(std::size_t maxSize) {
  const std::int32_t count = ReadInteger();
  if (count <= 0) {
    throw StreamError("Stream read error: compressed block without data");
  }
  Require(static_cast<std::size_t>(count), "compressed block");
  const std::size_t at = m_position;
  const auto size = static_cast<std::size_t>(count);
  m_position += size;
  if (m_source != nullptr) {
    // m_source may supply the block already inflated, keyed by its offset and size. Otherwise the
    // block is inflated here.
    if (std::optional<ByteBuffer> ready = m_source->Take(at, size, maxSize)) {
      return CStream(std::move(*ready));
    }
  }
  return CStream(InflateBlock(m_data.data() + at, size, maxSize));
}

// A null image writes only a false flag; any other image writes a true flag and then a compressed
// BMP.
void CStream::WriteBitmap(const QImage& bbb) {
  WriteBoolean(!bbb.isNull());
  if (bbb.isNull()) {
    return;
  }
  const std::vector<std::uint8_t> bmp = EncodeBmp24(bbb);
  WriteStreamC(CStream(bmp.data(), bmp.size()));
}

QImage CStream::ReadBitmap() {
  if (!ReadBoolean()) {
    return QImage();
  }
  const CStream bmp = ReadStreamC();
  return DecodeBmp(bmp.Data(), bmp.Size());
}

// Bad keys fail before the range is checked. A count below 1 means through the end. The shifted
// kinds add the low byte of the absolute position before the forward lookup and subtract it after
// the inverse one, so ForwardShifted followed by InverseShifted over the same range and key
// restores the bytes.
void CStream::Substitute(Substitution kind, std::int32_t key, std::int32_t pos,
                         std::int32_t count) {
  const SubstitutionTables tables = MakeTables(key);
  if (pos < 0 || static_cast<std::size_t>(pos) > Size()) {
    throw StreamError("Scrambled range starts outside the data");
  }
  const std::size_t first = static_cast<std::size_t>(pos);
  const std::size_t length = count < 1 ? Size() - first : static_cast<std::size_t>(count);
  if (length > Size() - first) {
    throw StreamError("Scrambled range ends past the data");
  }
  std::uint8_t* bytes = m_data.data();
  const auto& f = tables.forward;
  const auto& g = tables.inverse;
  for (std::size_t p = first; p < first + length; ++p) {
    const std::uint8_t x = bytes[p];
    const auto shift = static_cast<std::uint8_t>(p & 255);
    switch (kind) {
      case Substitution::Forward:
        bytes[p] = f[x];
        break;
      case Substitution::Inverse:
        bytes[p] = g[x];
        break;
      case Substitution::ForwardShifted:
        bytes[p] = f[static_cast<std::uint8_t>(x + shift)];
        break;
      case Substitution::InverseShifted:
        bytes[p] = static_cast<std::uint8_t>(g[x] - shift);
        break;
    }
  }
}

void CStream::Encrypt(std::int32_t key, std::int32_t pos, std::int32_t count) {
  Substitute(Substitution::Forward, key, pos, count);
}

void CStream::Decrypt(std::int32_t key, std::int32_t pos, std::int32_t count) {
  Substitute(Substitution::Inverse, key, pos, count);
}

void CStream::Encrypt2(std::int32_t key, std::int32_t pos, std::int32_t count) {
  Substitute(Substitution::ForwardShifted, key, pos, count);
}

void CStream::Decrypt2(std::int32_t key, std::int32_t pos, std::int32_t count) {
  Substitute(Substitution::InverseShifted, key, pos, count);
}

// Writes p and q (each 100 to 599), p random integers, a 256-byte permutation t, then q random
// integers. After that, str itself is scrambled in place and written length-prefixed, so the
// caller's stream is changed.
void CStream::WriteStreamE(CStream& str) {
  std::array<std::uint8_t, 256> t;
  for (int i = 0; i < 256; ++i) {
    t[i] = static_cast<std::uint8_t>(i);
  }
  for (int i = 0; i < 256; ++i) {
    std::swap(t[i], t[platform::RandomInt(0, 254)]);
  }
  const int p = platform::RandomInt(100, 599);
  const int q = platform::RandomInt(100, 599);
  WriteInteger(p);
  WriteInteger(q);
  for (int i = 0; i < p; ++i) {
    WriteInteger(platform::RandomInt(0, 268435454));
  }
  WriteBytes(t.data(), t.size());
  for (int i = 0; i < q; ++i) {
    WriteInteger(platform::RandomInt(0, 268435454));
  }

  std::uint8_t* m = str.Data();
  const std::size_t size = str.Size();
  // Below 256 a step may reach before the start and swaps with the first byte instead; above,
  // every step stays inside, so the main loop needs no test.
  const std::size_t head = std::min<std::size_t>(size, 256);
  for (std::size_t i = 0; i < head; ++i) {
    const std::size_t back = t[i];
    // A back value of 0 swaps a byte with itself.
    std::swap(m[i], m[i >= back ? i - back : 0]);
  }
  for (std::size_t i = head; i < size; ++i) {
    std::swap(m[i], m[i - t[i & 255]]);
  }
  // Each byte depends on the one before: it is carried in a register rather than read back
  // from memory, which halves the length of the chain.
  if (size > 0) {
    std::uint8_t previous = m[0];
    for (std::size_t i = 1; i < size; ++i) {
      // The sum wraps modulo 256 through the uint8_t cast.
      previous = t[static_cast<std::uint8_t>(m[i] + previous + i)];
      m[i] = previous;
    }
  }
  WriteStream(str);
}

// Reverses WriteStreamE. u inverts t, and the fillers are only skipped.
CStream CStream::ReadStreamE() {
  const std::int32_t p = ReadInteger();
  const std::int32_t q = ReadInteger();
  // The fillers are never looked at; a negative count skips none, as a counting loop would.
  Skip(4 * static_cast<std::size_t>(std::max(p, 0)));
  std::array<std::uint8_t, 256> t;
  ReadBytes(t.data(), t.size());
  Skip(4 * static_cast<std::size_t>(std::max(q, 0)));
  std::array<std::uint8_t, 256> u{};
  for (int i = 0; i < 256; ++i) {
    u[t[i]] = static_cast<std::uint8_t>(i);
  }

  CStream result = ReadStream();
  std::uint8_t* m = result.Data();
  const std::size_t size = result.Size();
  // Backwards, each step needs the byte before as stored, which no step has changed yet.
  for (std::size_t i = size; i-- > 1;) {
    // Undoes the chain: stored = t[orig + previous stored + i], so orig = u[stored] - stored[i-1]
    // - i, modulo 256.
    m[i] = static_cast<std::uint8_t>(u[m[i]] - m[i - 1] - i);
  }
  // The swaps are undone from the last index to the first, the reverse of the order in which they
  // were made.
  for (std::size_t i = size; i-- > 0;) {
    const std::size_t back = t[i & 255];
    std::swap(m[i], m[i >= back ? i - back : 0]);
  }
  return result;
}

// Each step reduces the sum modulo 1000000, so it never exceeds 1000254 and cannot overflow.
std::int32_t CStream::CheckSum() const {
  std::int32_t sum = 0;
  for (const std::uint8_t byte : m_data) {
    sum = (sum + byte) % 1000000;
  }
  return sum;
}

// Gives two uppercase hex digits per byte, which ConvertFromString reads back.
QString CStream::ConvertToString() const {
  return QString::fromLatin1(QByteArray::fromRawData(reinterpret_cast<const char*>(m_data.data()),
                                                     static_cast<qsizetype>(m_data.size()))
                                 .toHex()
                                 .toUpper());
}

// Either case is accepted, and an odd trailing character is ignored. Example: "0aF" gives the
// single byte 0x0A. On a bad pair the stream is left unchanged.
void CStream::ConvertFromString(const QString& str) {
  ByteBuffer bytes;
  bytes.reserve(static_cast<std::size_t>(str.size() / 2));
  for (qsizetype i = 0; i + 1 < str.size(); i += 2) {
    const int high = HexDigit(str[i]);
    const int low = HexDigit(str[i + 1]);
    if (high < 0 || low < 0) {
      throw StreamError(
          QStringLiteral("'%1' is not a valid hexadecimal byte").arg(str.mid(i, 2)).toStdString());
    }
    bytes.push_back(static_cast<std::uint8_t>(high * 16 + low));
  }
  m_data = std::move(bytes);
  m_position = 0;
}

std::uint32_t CStream::CalcCRC(const void* _pBuffer, std::int32_t _size) {
  // The register is not complemented at the end, which is zlib's CRC-32 complemented.
  const std::size_t size = _size > 0 ? static_cast<std::size_t>(_size) : 0;
  return ~static_cast<std::uint32_t>(
      crc32_z(0, static_cast<const Bytef*>(_pBuffer), static_cast<z_size_t>(size)));
}

// z and w each keep a 16-bit value in the low half and a carry in the high half. The result puts
// z's low half on top and w's low half below it.
std::uint32_t CStream::LocalRandom(std::uint32_t& _z, std::uint32_t& _w) {
  _z = 36969u * (_z & 0xFFFFu) + (_z >> 16);
  _w = 18000u * (_w & 0xFFFFu) + (_w >> 16);
  return (_z << 16) + (_w & 0xFFFFu);
}

// At the base offset, k is at +0 and z at +4; bytes +8 to +11 are not read here. The data starts
// at +12. w is seeded with CRC of the key text taken as UTF-16LE bytes.
void CStream::DecryptWad(std::int32_t _baseoffset) {
  if (_baseoffset < 0 || Size() < static_cast<std::size_t>(_baseoffset) + 12) {
    throw StreamError("Game data header lies outside the data");
  }
  const std::size_t base = static_cast<std::size_t>(_baseoffset);
  const auto k = LoadLittleEndian<std::uint32_t>(m_data.data() + base);
  std::uint32_t z = LoadLittleEndian<std::uint32_t>(m_data.data() + base + 4);

  const QString keyText = QStringLiteral(VORZEL_WAD_KEY_PREFIX) + QString::number(k) +
                          QStringLiteral(VORZEL_WAD_KEY_SUFFIX);
  QByteArray keyBytes;
  keyBytes.reserve(keyText.size() * 2);
  for (const QChar c : keyText) {
    keyBytes.append(static_cast<char>(c.unicode() & 0xFF));
    keyBytes.append(static_cast<char>(c.unicode() >> 8));
  }
  std::uint32_t w = CalcCRC(keyBytes.constData(), static_cast<std::int32_t>(keyBytes.size()));

  const std::int64_t length = static_cast<std::int64_t>(Size() - base) - 12;
  std::uint8_t* data = m_data.data() + base + 12;
  // Starts (w & 255) + 6 bytes into the data and XORs every fourth-byte-aligned word from there.
  // The header stays unchanged, so running this again on the result restores the data.
  for (std::int64_t p = (w & 255) + 6; p < length - 5; p += 4) {
    std::uint32_t word = LoadLittleEndian<std::uint32_t>(data + p);
    word ^= LocalRandom(z, w);
    std::memcpy(data + p, &word, sizeof word);
  }
}

}  // namespace model
