/*
 * Spreads block compression and decompression over several threads. RunParallel hands out item
 * indices from a shared atomic counter to helper threads and to the calling thread, and rethrows
 * the first failure once all have joined. WriteLargeBlock deflates a large block as 1 MiB pieces
 * in parallel and joins them into one zlib stream with one combined checksum. CBlockPrefetch
 * inflates blocks ahead of a reader that takes them in rising position order. Workers and reader
 * share the slots and counters under one mutex and condition variable, and the work ahead is
 * bounded both by compressed bytes started and by inflated bytes held.
 */
#include "model/Support_Blocks.h"

#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <limits>

namespace model {

// hardware_concurrency may report 0 when unknown; the max keeps the count at least 1.
int CoreCount() {
  return static_cast<int>(std::max(1U, std::thread::hardware_concurrency()));
}

void RunParallel(std::size_t count, int threads, const std::function<void(std::size_t)>& work,
                 const std::function<void(std::size_t done)>& progress) {
  // Each thread claims an index by post-increment, so every index below count runs exactly once.
  std::atomic<std::size_t> next{0};
  std::atomic<std::size_t> done{0};
  std::mutex failure;
  std::exception_ptr first;
  // Only the calling thread (`caller` true) invokes progress, so progress callbacks never run on a
  // helper thread.
  const auto loop = [&](bool caller) {
    for (std::size_t i = next++; i < count; i = next++) {
      try {
        work(i);
      } catch (...) {
        const std::lock_guard lock(failure);
        if (!first) {
          first = std::current_exception();
        }
        // Pushing next to count stops every thread from claiming more; items already running still
        // finish.
        next = count;
      }
      ++done;
      if (caller && progress) {
        progress(done);
      }
    }
  };
  {
    // The caller works too, so helpers are threads − 1, capped at count − 1: threads 8 and count 3
    // give 2 helpers; threads 0 or count 0 give none.
    const std::size_t helpers =
        std::min(static_cast<std::size_t>(std::max(threads, 1) - 1), count > 0 ? count - 1 : 0);
    // The jthreads join when this scope closes, so `first` and `done` are final when read below.
    std::vector<std::jthread> running;
    running.reserve(helpers);
    for (std::size_t t = 0; t < helpers; ++t) {
      running.emplace_back(loop, false);
    }
    loop(true);
  }
  if (first) {
    std::rethrow_exception(first);
  }
  // The caller's last report may predate items that helpers finished later; this call reports the
  // final count.
  if (progress) {
    progress(done);
  }
}

void CompressBlocks(std::vector<RDeferredBlock>& blocks, int threads,
                    const std::function<void(std::size_t done)>& progress) {
  RunParallel(
      blocks.size(), threads,
      [&blocks](std::size_t i) {
        RDeferredBlock& block = blocks[i];
        block.compressed = CStream::CompressBlock(block.content.data(), block.content.size());
        // Swapping with an empty buffer releases the uncompressed bytes' memory, not just their
        // size.
        ByteBuffer().swap(block.content);
      },
      progress);
}

namespace {

constexpr std::size_t kPiece = std::size_t{1} << 20;
constexpr std::size_t kWindow = 32768;

struct RPiece {
  ByteBuffer out;
  uLong adler = 1;
};

// One piece of a large block: raw deflate at the level every block has, primed with the window
// before it; all but the last end in a sync flush, the last finishes the stream.
void DeflatePiece(const std::uint8_t* data, std::size_t size, std::size_t at, std::size_t length,
                  RPiece& piece) {
  z_stream zs{};
  // Window bits −15 give raw deflate with no header or trailer, so pieces can be concatenated;
  // WriteLargeBlock writes the header and checksum once.
  if (deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    throw std::bad_alloc();
  }
  // Priming with up to 32 KiB of the preceding input lets matches reach back across the piece
  // boundary; the first piece has nothing before it.
  const std::size_t window = std::min(at, kWindow);
  if (window > 0 &&
      deflateSetDictionary(&zs, data + at - window, static_cast<uInt>(window)) != Z_OK) {
    deflateEnd(&zs);
    throw StreamError("Stream write error: deflate refused the window");
  }
  const bool last = at + length == size;
  // Output sized to deflateBound plus slack so that a single deflate call can take the whole
  // piece.
  piece.out.resize(deflateBound(&zs, static_cast<uLong>(length)) + 16);
  zs.next_in = const_cast<Bytef*>(data + at);
  zs.avail_in = static_cast<uInt>(length);
  zs.next_out = piece.out.data();
  zs.avail_out = static_cast<uInt>(piece.out.size());
  // A sync flush ends the piece on a byte boundary without marking the final block, so the next
  // piece continues the same stream.
  const int status = deflate(&zs, last ? Z_FINISH : Z_SYNC_FLUSH);
  piece.out.resize(piece.out.size() - zs.avail_out);
  deflateEnd(&zs);
  // Room left over means deflate had nothing more to give.
  if (status != (last ? Z_STREAM_END : Z_OK) || zs.avail_in != 0 || zs.avail_out == 0) {
    throw StreamError("Stream write error: a piece did not compress whole");
  }
  // Each piece's Adler-32 covers its own input only; WriteLargeBlock combines them.
  piece.adler = adler32(1, data + at, static_cast<uInt>(length));
}

}  // namespace

void WriteLargeBlock(CStream& out, const CStream& content, int threads,
                     const std::function<void(std::size_t done, std::size_t count)>& progress) {
  const std::size_t size = content.Size();
  // No reader takes more.
  if (size > kMaxStreamSize) {
    throw StreamError("Stream write error: block too large");
  }
  // Even an empty block is one finished stream.
  const std::size_t count = std::max<std::size_t>(1, (size + kPiece - 1) / kPiece);
  std::vector<RPiece> pieces(count);
  RunParallel(
      count, threads,
      [&](std::size_t i) {
        const std::size_t at = i * kPiece;
        // With empty content the one piece has at 0 and length 0, so it is the last and finishes
        // an empty stream.
        DeflatePiece(content.Data(), size, at, std::min(kPiece, size - at), pieces[i]);
      },
      [&](std::size_t done) {
        if (progress) {
          progress(done, count);
        }
      });
  std::size_t total = 2 + 4;
  uLong adler = 1;
  for (std::size_t i = 0; i < count; ++i) {
    total += pieces[i].out.size();
    const std::size_t length = std::min(kPiece, size - i * kPiece);
    // adler32_combine needs the length of the second part; folding the pieces in order yields the
    // checksum of the whole content.
    adler = adler32_combine(adler, pieces[i].adler, static_cast<z_off_t>(length));
  }
  // The total goes out as a 32-bit length prefix.
  if (total > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
    throw StreamError("Stream write error: compressed block too large");
  }
  // The zlib header of the default level, the pieces, the checksum of the whole, high byte first.
  out.WriteInteger(static_cast<std::int32_t>(total));
  const std::uint8_t header[2] = {0x78, 0x9C};
  out.WriteBytes(header, 2);
  for (const RPiece& piece : pieces) {
    out.WriteBytes(piece.out.data(), piece.out.size());
  }
  const std::uint8_t check[4] = {
      static_cast<std::uint8_t>(adler >> 24), static_cast<std::uint8_t>(adler >> 16),
      static_cast<std::uint8_t>(adler >> 8), static_cast<std::uint8_t>(adler)};
  out.WriteBytes(check, 4);
}

CBlockPrefetch::CBlockPrefetch(const CStream& stream, std::vector<Block> blocks, int threads,
                               std::size_t ahead, std::size_t aheadInflated)
    : m_stream(stream),
      m_blocks(std::move(blocks)),
      m_slots(m_blocks.size()),
      m_ahead(ahead),
      m_aheadInflated(aheadInflated) {
  // At most one worker per block; with no blocks none start.
  const int workers =
      std::min<std::size_t>(static_cast<std::size_t>(std::max(threads, 1)), m_blocks.size());
  m_workers.reserve(static_cast<std::size_t>(workers));
  try {
    for (int i = 0; i < workers; ++i) {
      m_workers.emplace_back([this] { Work(); });
    }
  } catch (...) {
    // The workers that did start must not wait for a stop that never comes.
    {
      const std::lock_guard lock(m_mutex);
      m_stop = true;
    }
    m_changed.notify_all();
    throw;
  }
}

CBlockPrefetch::~CBlockPrefetch() {
  {
    const std::lock_guard lock(m_mutex);
    m_stop = true;
  }
  m_changed.notify_all();
  // Clearing the jthreads joins each one after it has seen m_stop.
  m_workers.clear();
}

std::optional<std::size_t> CBlockPrefetch::NextForWorker() {
  // A worker may start another block only while compressed bytes started stay under m_ahead and
  // inflated bytes held under m_aheadInflated.
  if (m_stop || m_next >= m_blocks.size() || m_started >= m_ahead || m_held >= m_aheadInflated) {
    return std::nullopt;
  }
  return m_next;
}

void CBlockPrefetch::Inflate(std::size_t index, std::unique_lock<std::mutex>& lock) {
  const Block& block = m_blocks[index];
  // The reader inflates with the full kMaxStreamSize limit, a worker with m_aheadInflated; a
  // worker's failure leaves the slot Left so the reader redoes it.
  const bool reader = index == m_reader;
  ByteBuffer content;
  std::exception_ptr error;
  bool left = false;
  // The mutex is released during inflation so the others can proceed.
  lock.unlock();
  try {
    content = CStream::InflateBlock(m_stream.Data() + block.position, block.size,
                                    reader ? kMaxStreamSize : m_aheadInflated);
  } catch (...) {
    // The reader's own failure is the load's; a worker's is left for the reader to meet itself.
    error = std::current_exception();
    left = !reader;
  }
  lock.lock();
  // A block the reader went past is not wanted any more.
  if (index >= m_reader) {
    Slot& slot = m_slots[index];
    slot.content = left ? ByteBuffer() : std::move(content);
    slot.error = left ? nullptr : error;
    slot.state = left ? State::Left : State::Ready;
    m_held += slot.content.size();
  }
}

void CBlockPrefetch::Work() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_changed.wait(lock, [this] { return m_stop || NextForWorker().has_value(); });
    if (m_stop) {
      return;
    }
    // The block is claimed and counted while the lock is still held.
    const std::size_t index = m_next++;
    m_started += m_blocks[index].size;
    m_slots[index].state = State::Working;
    Inflate(index, lock);
    // Wakes the reader waiting on this slot and workers that may now be under the limits.
    m_changed.notify_all();
  }
}

std::optional<ByteBuffer> CBlockPrefetch::Take(std::size_t position, std::size_t size,
                                               std::size_t maxSize) {
  std::unique_lock lock(m_mutex);
  // lower_bound needs m_blocks sorted by position.
  const auto found =
      std::lower_bound(m_blocks.begin(), m_blocks.end(), position,
                       [](const Block& block, std::size_t at) { return block.position < at; });
  // A block not known here, or with another size, gets no result, and the caller reads it by other
  // means.
  if (found == m_blocks.end() || found->position != position || found->size != size) {
    return std::nullopt;
  }
  const auto index = static_cast<std::size_t>(found - m_blocks.begin());
  if (index < m_reader) {
    return std::nullopt;
  }
  // Blocks the reader skips are given up, their bytes no longer counted ahead.
  for (; m_reader < index; ++m_reader) {
    // Only blocks a worker had claimed were counted in m_started.
    if (m_reader < m_next) {
      m_started -= m_blocks[m_reader].size;
    }
    m_held -= m_slots[m_reader].content.size();
    m_slots[m_reader] = Slot{State::Taken, {}, {}};
  }
  ByteBuffer content;
  if (index >= m_next) {
    // No worker has it: the reader inflates it itself, and the workers go on after it.
    m_next = index + 1;
    m_slots[index].state = State::Working;
    Inflate(index, lock);
  } else {
    m_changed.wait(lock, [&] {
      return m_slots[index].state == State::Ready || m_slots[index].state == State::Left;
    });
    m_started -= m_blocks[index].size;
    // A block left by a worker is inflated again by the reader, whose error is then the load's
    // own.
    if (m_slots[index].state == State::Left) {
      m_slots[index].state = State::Working;
      Inflate(index, lock);
    }
  }
  Slot& slot = m_slots[index];
  m_held -= slot.content.size();
  content = std::move(slot.content);
  const std::exception_ptr error = slot.error;
  slot = Slot{State::Taken, {}, {}};
  // Moving m_reader on and notifying lets workers start blocks further ahead.
  m_reader = index + 1;
  lock.unlock();
  m_changed.notify_all();
  if (error) {
    std::rethrow_exception(error);
  }
  // Prefetched content is checked against the caller's own limit only here, after it is taken.
  if (content.size() > maxSize) {
    throw StreamError("Stream read error: compressed block inflates beyond any real data");
  }
  return content;
}

}  // namespace model
