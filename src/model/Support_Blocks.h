#pragma once

#include "model/Support_Stream.h"

#include <condition_variable>
#include <cstddef>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace model {

// How many threads "as many as the cores" is here; at least one.
int CoreCount();

// Runs work(0) .. work(count - 1) on `threads` threads, the calling one among them, and returns
// when all are done. `progress` is called on the calling thread only, with the count done so far.
// The first exception a call raised is raised again here once every thread has stopped.
void RunParallel(std::size_t count, int threads, const std::function<void(std::size_t)>& work,
                 const std::function<void(std::size_t done)>& progress = {});

// Compresses every deferred block (its content is freed) on `threads` threads.
void CompressBlocks(std::vector<RDeferredBlock>& blocks, int threads,
                    const std::function<void(std::size_t done)>& progress = {});

// Writes `content` as a compressed block (count, then one zlib stream, as WriteStreamC does)
// compressed in pieces on `threads` threads: each piece a raw deflate primed with the 32 KiB
// before it and ended on a byte boundary, so that any zlib reader takes the pieces as one stream.
// For blocks too large to wait for one thread; the bytes differ a little from WriteStreamC's.
// `progress` gets the pieces done and their count on the calling thread.
void WriteLargeBlock(CStream& out, const CStream& content, int threads,
                     const std::function<void(std::size_t done, std::size_t count)>& progress = {});

// Inflates the blocks of a stream on other threads ahead of the reader, which takes them in
// stream order through ReadStreamC. Workers keep at most `ahead` compressed bytes beyond the
// block the reader is at, and each holds at most `aheadInflated` bytes of content, so memory stays
// near that of reading one block at a time whatever the blocks inflate to. A block a worker could
// not inflate within that (or at all) is inflated by the reader when it gets there, so it fails
// with the very error it would have had there. The workers stop when the object is destroyed.
class CBlockPrefetch final : public CBlockSource {
 public:
  struct Block {
    std::size_t position = 0;  // where the zlib data start
    std::size_t size = 0;
  };
  // `stream` must outlive this object and stay unchanged; `blocks` in stream order.
  CBlockPrefetch(const CStream& stream, std::vector<Block> blocks, int threads,
                 std::size_t ahead = std::size_t{32} << 20,
                 std::size_t aheadInflated = std::size_t{64} << 20);
  ~CBlockPrefetch() override;
  CBlockPrefetch(const CBlockPrefetch&) = delete;
  CBlockPrefetch& operator=(const CBlockPrefetch&) = delete;

  std::optional<ByteBuffer> Take(std::size_t position, std::size_t size,
                                 std::size_t maxSize) override;

 private:
  // Left: a worker gave it up, the reader inflates it itself.
  enum class State { Waiting, Working, Ready, Left, Taken };
  struct Slot {
    State state = State::Waiting;
    ByteBuffer content;
    std::exception_ptr error;
  };
  void Work();
  // Under the lock: the next block a worker may start, or none.
  std::optional<std::size_t> NextForWorker();
  void Inflate(std::size_t index, std::unique_lock<std::mutex>& lock);

  const CStream& m_stream;
  std::vector<Block> m_blocks;
  std::vector<Slot> m_slots;
  std::size_t m_ahead;
  std::size_t m_aheadInflated;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  std::size_t m_next = 0;     // the first block no worker has started
  std::size_t m_reader = 0;   // the first block the reader has not taken
  std::size_t m_started = 0;  // compressed bytes of the blocks started, from the reader's on
  std::size_t m_held = 0;     // inflated bytes of the blocks ready and not taken
  bool m_stop = false;
  std::vector<std::jthread> m_workers;
};

}  // namespace model
