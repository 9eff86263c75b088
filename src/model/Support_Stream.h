#pragma once

#include <QFileDevice>
#include <QImage>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace model {

// No sub-stream may exceed what its 32-bit count can describe.
inline constexpr std::size_t kMaxStreamSize = std::numeric_limits<std::int32_t>::max();

// The one error CStream raises: reading past the end, a count that cannot be right, data that
// is not a valid compressed block, a scrambling key or range outside its tables, or text that
// is not hexadecimal. Loaders let it pass to the load driver, which reports the file as
// corrupted.
class StreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An allocator that leaves new bytes uninitialised: inflating and loading files write every
// byte they grow the buffer by, and zero-filling first would cost a pass over all of it.
template <typename T>
struct UninitialisedAllocator : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  UninitialisedAllocator() = default;
  template <typename U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

using ByteBuffer = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

class CBlockSource;

// A compressed block whose compressing was put off (CStream::DeferBlocks): where its count goes
// in the stream, and its content until it is compressed.
struct RDeferredBlock {
  std::size_t position = 0;
  ByteBuffer content;
  ByteBuffer compressed;
};

// A growable in-memory byte buffer with a current position: the serialisation of every
// persisted structure. Reads and writes advance the position; writing past the end grows the
// buffer. Sub-streams handed out by the read operations are new streams owned by the caller.
//
// Counts and lengths read from the buffer are checked against the bytes that remain before
// anything is allocated, and a compressed block never inflates beyond what zlib's best ratio
// allows for its size, so hostile input ends in a StreamError rather than an exhausted memory.
class CStream {
 public:
  CStream() = default;
  explicit CStream(ByteBuffer bytes) : m_data(std::move(bytes)) {}
  CStream(const void* bytes, std::size_t size);
  // A copy holds the bytes and the position; deferred and prefetched blocks stay with the
  // original.
  CStream(const CStream& other) : m_data(other.m_data), m_position(other.m_position) {}
  CStream& operator=(const CStream& other);
  CStream(CStream&& other) noexcept;
  CStream& operator=(CStream&& other) noexcept;
  ~CStream() = default;

  std::size_t Size() const { return m_data.size(); }
  std::size_t Position() const { return m_position; }
  // A position past the end is allowed; the next write fills the gap with zero bytes.
  void SetPosition(std::size_t position) { m_position = position; }
  std::size_t Remaining() const { return m_position < Size() ? Size() - m_position : 0; }
  // Makes room for `size` bytes without changing the content.
  void Reserve(std::size_t size) { m_data.reserve(size); }
  // Cuts or zero-extends the buffer; the position is kept.
  void SetSize(std::size_t size);
  void Clear();

  const std::uint8_t* Data() const { return m_data.data(); }
  std::uint8_t* Data() { return m_data.data(); }
  const ByteBuffer& Bytes() const { return m_data; }

  void WriteBytes(const void* bytes, std::size_t count);
  void ReadBytes(void* bytes, std::size_t count);
  // Moves the position forward by `count` bytes, which must be there.
  void Skip(std::size_t count);

  // Replaces the whole buffer with the file's bytes, position 0. False (buffer unchanged) when
  // the file cannot be read or is larger than a stream can hold.
  bool LoadFromFile(const QString& fileName);
  // Writes the whole buffer to a new file that replaces `fileName` only once it is complete, so
  // a failure leaves what was there before (and a program running from the old file keeps it).
  // The new file gets `permissions` when they are given. False on failure.
  bool SaveToFile(const QString& fileName, QFileDevice::Permissions permissions = {}) const;

  void WriteInteger(std::int32_t val);
  std::int32_t ReadInteger();
  void WriteReal(double val);
  double ReadReal();
  void WriteBoolean(bool val);
  // True exactly when the stored integer is greater than 0.
  bool ReadBoolean();
  void WriteString(const QString& val);
  // A count of 0 or less gives the empty text and consumes only the count.
  QString ReadString();

  // Writes the count and all of `str` from its start; `str`'s position is left as it was.
  void WriteStream(const CStream& str);
  // A new stream positioned at 0; a count of 0 gives an empty one, a negative count is an error.
  CStream ReadStream();
  // The same with the content as one zlib stream.
  void WriteStreamC(const CStream& str);
  void WriteStreamC(CStream&& str);
  // Fails rather than inflate more than `maxSize` bytes.
  CStream ReadStreamC(std::size_t maxSize = kMaxStreamSize);

  // From now on the blocks WriteStreamC appends to this stream are not compressed here: their
  // contents go to `blocks` with the position they belong at, and the stream holds only the
  // bytes between them. CompressBlock on each and AssembleBlocks give the stream WriteStreamC
  // would have made. nullptr compresses at once again.
  void DeferBlocks(std::vector<RDeferredBlock>* blocks) { m_deferred = blocks; }
  // The zlib data WriteStreamC writes for `size` bytes, as a buffer of their own.
  static ByteBuffer CompressBlock(const std::uint8_t* data, std::size_t size);
  // The stream with every deferred block (compressed) in its place, count first.
  static CStream AssembleBlocks(const CStream& frame, const std::vector<RDeferredBlock>& blocks);
  // The content of zlib data, as ReadStreamC inflates it, refusing more than `maxSize` bytes.
  static ByteBuffer InflateBlock(const std::uint8_t* input, std::size_t inputSize,
                                 std::size_t maxSize = kMaxStreamSize);
  // ReadStreamC asks `source` first for a block it reads (nullptr: none).
  void SetBlockSource(CBlockSource* source) { m_source = source; }

  // A present flag and, for a non-null image, a 24-bit BMP file in a compressed block.
  void WriteBitmap(const QImage& bbb);
  // A null image when none is stored or when the stored BMP cannot be decoded (the position is
  // after the block either way); a truncated block is a StreamError like any other.
  QImage ReadBitmap();

  // Byte substitution of `count` bytes from `pos` (count < 1: up to the end) in place; the
  // position is not changed. Decrypt undoes Encrypt and Decrypt2 undoes Encrypt2.
  void Encrypt(std::int32_t key, std::int32_t pos, std::int32_t count);
  void Decrypt(std::int32_t key, std::int32_t pos, std::int32_t count);
  void Encrypt2(std::int32_t key, std::int32_t pos, std::int32_t count);
  void Decrypt2(std::int32_t key, std::int32_t pos, std::int32_t count);

  // Writes `str` as a scrambled block, scrambling `str`'s own bytes in place on the way.
  void WriteStreamE(CStream& str);
  CStream ReadStreamE();

  // The sum of all bytes modulo 1000000.
  std::int32_t CheckSum() const;
  // Upper-case hexadecimal, two digits a byte.
  QString ConvertToString() const;
  // Replaces the content with the bytes of hexadecimal text (a trailing odd digit is ignored),
  // position 0. On a pair that is not hexadecimal it raises StreamError and changes nothing.
  void ConvertFromString(const QString& str);

  // CRC-32/JAMCRC (reflected 0xEDB88320, register starting at all ones, no final XOR).
  static std::uint32_t CalcCRC(const void* _pBuffer, std::int32_t _size);
  // One step of the two-register multiply-with-carry generator.
  static std::uint32_t LocalRandom(std::uint32_t& _z, std::uint32_t& _w);
  // XORs the executable game data that starts at `_baseoffset` with its key stream; applying it
  // twice restores the data.
  void DecryptWad(std::int32_t _baseoffset);

 private:
  enum class Substitution { Forward, Inverse, ForwardShifted, InverseShifted };
  void Substitute(Substitution kind, std::int32_t key, std::int32_t pos, std::int32_t count);
  // Checks that `count` bytes remain; a StreamError naming `what` otherwise.
  void Require(std::size_t count, const char* what) const;
  // Reads a count for a block that follows; negative counts are errors.
  std::size_t ReadCount(const char* what);

  ByteBuffer m_data;
  std::size_t m_position = 0;
  std::vector<RDeferredBlock>* m_deferred = nullptr;
  CBlockSource* m_source = nullptr;
};

// Blocks of a stream made ready elsewhere, such as inflated ahead on other threads.
class CBlockSource {
 public:
  virtual ~CBlockSource() = default;
  // The content of the block whose data (`size` bytes) start at `position`, when this source
  // has it; nothing when the stream must inflate it itself. Raises what inflating it raised.
  virtual std::optional<ByteBuffer> Take(std::size_t position, std::size_t size,
                                         std::size_t maxSize) = 0;
};

}  // namespace model
