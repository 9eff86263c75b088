/*
 * Tests four parts of the block support code: CBlockPrefetch, which inflates a stream's compressed
 * blocks on worker threads ahead of the reader; RunParallel; blocks deferred during writing and
 * compressed afterwards; and WriteLargeBlock, which compresses content in pieces. The prefetch
 * tests build a stream of numbered blocks with BlockFile, attach a CBlockPrefetch through
 * SetBlockSource, and read each block back with FirstOf. Every prefetch test detaches the source
 * with SetBlockSource(nullptr) before the prefetch object goes out of scope.
 */
#include "model/Support_Blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <stdexcept>
#include <thread>

namespace model {
namespace {

// A stream of `count` blocks, each holding its number many times over, with where each lies.
struct RBlockFile {
  CStream stream;
  std::vector<CBlockPrefetch::Block> blocks;
};

// Block sizes grow by 37 integers each, so no two blocks are the same length.
RBlockFile BlockFile(int count) {
  RBlockFile file;
  for (int i = 0; i < count; ++i) {
    CStream content;
    for (int k = 0; k < 1000 + i * 37; ++k) {
      // At k = 0 the value is i * 1000, so the first integer of block i identifies it.
      content.WriteInteger(i * 1000 + k % 7);
    }
    const std::size_t at = file.stream.Position();
    file.stream.WriteStreamC(content);
    // The entry skips the four bytes WriteStreamC writes ahead of the payload: position is where
    // the payload starts and size leaves those four bytes out.
    file.blocks.push_back({at + 4, file.stream.Position() - at - 4});
  }
  return file;
}

// Inflated block content is passed in, and only its first integer is read, which is the block's
// number.
std::int32_t FirstOf(CStream block) {
  return block.ReadInteger();
}

TEST(BlockPrefetch, TheReaderGetsEveryBlockInOrderWhateverTheWorkersDo) {
  RBlockFile file = BlockFile(40);
  for (const int threads : {1, 2, 5}) {
    // Each thread count runs with a one-byte and a one-mebibyte fourth argument.
    for (const std::size_t ahead : {std::size_t{1}, std::size_t{1} << 20}) {
      SCOPED_TRACE(testing::Message() << threads << " threads, " << ahead << " bytes ahead");
      CBlockPrefetch prefetch(file.stream, file.blocks, threads, ahead);
      file.stream.SetBlockSource(&prefetch);
      file.stream.SetPosition(0);
      for (int i = 0; i < 40; ++i) {
        // The reader skips some blocks; those after it still come.
        if (i % 9 == 4) {
          // Jumps to the four-byte prefix of block i + 1. At i = 4, 13, 22 and 31 that skips
          // blocks 4, 13, 22 and 31, and the loop then expects blocks 5, 14, 23 and 32.
          file.stream.SetPosition(file.blocks[static_cast<std::size_t>(i) + 1].position - 4);
          ++i;
        }
        EXPECT_EQ(FirstOf(file.stream.ReadStreamC()), i * 1000);
      }
      file.stream.SetBlockSource(nullptr);
    }
  }
}

TEST(BlockPrefetch, ABlockThatDoesNotInflateFailsWhereTheReaderReachesIt) {
  RBlockFile file = BlockFile(12);
  const CBlockPrefetch::Block& bad = file.blocks[6];
  // Flips two bytes in the middle of block 6's payload so that it no longer inflates.
  file.stream.Data()[bad.position + bad.size / 2] ^= 0xFF;
  file.stream.Data()[bad.position + bad.size / 2 + 1] ^= 0xFF;
  std::string serial;
  // Reads the damaged block with no block source attached, to record the error message the
  // prefetched read must match.
  file.stream.SetPosition(bad.position - 4);
  try {
    file.stream.ReadStreamC();
  } catch (const StreamError& error) {
    serial = error.what();
  }
  ASSERT_FALSE(serial.empty());
  CBlockPrefetch prefetch(file.stream, file.blocks, 3);
  file.stream.SetBlockSource(&prefetch);
  file.stream.SetPosition(0);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(FirstOf(file.stream.ReadStreamC()), i * 1000);
  }
  try {
    file.stream.ReadStreamC();
    ADD_FAILURE() << "the damaged block read";
  } catch (const StreamError& error) {
    EXPECT_EQ(error.what(), serial);
  }
  // A smaller limit than the block's content fails as reading it alone would.
  EXPECT_THROW(file.stream.ReadStreamC(100), StreamError);
  file.stream.SetBlockSource(nullptr);
}

// Blocks that inflate past what a worker may hold are left to the reader, which meets them as
// it would alone: the content, or the error.
TEST(BlockPrefetch, BlocksLargerThanTheWorkersMayHoldAreTheReaders) {
  RBlockFile file = BlockFile(30);
  for (const std::size_t held : {std::size_t{1}, std::size_t{3000}}) {
    // The fifth argument is how much a worker may hold. At 1 byte no block fits, so every block
    // falls to the reader.
    CBlockPrefetch prefetch(file.stream, file.blocks, 3, std::size_t{1} << 20, held);
    file.stream.SetBlockSource(&prefetch);
    file.stream.SetPosition(0);
    for (int i = 0; i < 30; ++i) {
      EXPECT_EQ(FirstOf(file.stream.ReadStreamC()), i * 1000) << held << " bytes held, block " << i;
    }
    file.stream.SetBlockSource(nullptr);
  }
}

TEST(BlockPrefetch, WorkersStopWhenTheReaderGivesUp) {
  RBlockFile file = BlockFile(200);
  // The reader takes zero, one or two of 200 blocks and then detaches. The prefetch's destructor
  // must stop and join its four workers, so the test passes only if it returns.
  for (int taken = 0; taken < 3; ++taken) {
    CBlockPrefetch prefetch(file.stream, file.blocks, 4);
    file.stream.SetBlockSource(&prefetch);
    file.stream.SetPosition(0);
    for (int i = 0; i < taken; ++i) {
      file.stream.ReadStreamC();
    }
    file.stream.SetBlockSource(nullptr);
  }
  SUCCEED() << "every worker was joined";
}

TEST(RunParallel, DoesEveryItemOnceAndRaisesTheFirstFailureAfterAllStopped) {
  for (const int threads : {1, 2, 7}) {
    std::vector<std::atomic<int>> done(500);
    std::size_t lastProgress = 0;
    const auto caller = std::this_thread::get_id();
    RunParallel(
        done.size(), threads, [&](std::size_t i) { ++done[i]; },
        [&](std::size_t count) {
          // Progress must be reported on the calling thread, never decrease, and end at the item
          // count.
          EXPECT_EQ(std::this_thread::get_id(), caller);
          EXPECT_GE(count, lastProgress);
          lastProgress = count;
        });
    EXPECT_EQ(lastProgress, done.size());
    for (const auto& d : done) {
      EXPECT_EQ(d.load(), 1);
    }
    std::atomic<int> running{0};
    EXPECT_THROW(RunParallel(100, threads,
                             [&](std::size_t i) {
                               ++running;
                               if (i == 10) {
                                 throw std::runtime_error("no");
                               }
                               --running;
                             }),
                 std::runtime_error);
    // The call with i == 10 throws before decrementing. A count of exactly 1 shows every other
    // call had finished before RunParallel rethrew.
    EXPECT_EQ(running.load(), 1) << "every other call had ended";
  }
}

TEST(DeferredBlocks, CompressedAfterwardsTheStreamIsTheSame) {
  CStream direct;
  CStream frame;
  std::vector<RDeferredBlock> blocks;
  frame.DeferBlocks(&blocks);
  for (CStream* s : {&direct, &frame}) {
    s->WriteInteger(42);
    for (int i = 0; i < 5; ++i) {
      CStream content;
      // At i = 0 the string is empty, so an empty block is deferred too.
      content.WriteString(QString(i * 100, QLatin1Char('x')));
      s->WriteStreamC(content);
      s->WriteInteger(i);
    }
    CStream moved;
    moved.WriteInteger(7);
    // The rvalue overload must defer its block as well, which makes six deferred blocks in all.
    s->WriteStreamC(std::move(moved));
  }
  // The copy writes one more block, but the count stays at six.
  CStream copy = frame;
  copy.WriteStreamC(CStream(direct));
  EXPECT_EQ(blocks.size(), 6U) << "a copy does not put its blocks off";
  // Deferral is turned off before the recorded blocks are compressed and assembled.
  frame.DeferBlocks(nullptr);
  CompressBlocks(blocks, 3);
  const CStream assembled = CStream::AssembleBlocks(frame, blocks);
  ASSERT_EQ(assembled.Size(), direct.Size());
  EXPECT_EQ(std::memcmp(assembled.Data(), direct.Data(), direct.Size()), 0);
}

// Pieces compressed apart read back as one zlib stream, whatever the size against the pieces.
TEST(LargeBlock, PiecesReadBackAsOneStream) {
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  std::uint32_t seed = 7;
  const auto noise = [&seed] {
    // A linear congruential step; its top byte gives content that barely compresses.
    seed = seed * 1664525 + 1013904223;
    return static_cast<std::uint8_t>(seed >> 24);
  };
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{1}, kPiece - 1, kPiece, kPiece + 1, 3 * kPiece + kPiece / 2}) {
    for (const bool compressible : {true, false}) {
      CStream content;
      for (std::size_t i = 0; i < size; ++i) {
        const std::uint8_t byte =
            compressible ? static_cast<std::uint8_t>("repeated text "[i % 14]) : noise();
        content.WriteBytes(&byte, 1);
      }
      for (const int threads : {1, 3}) {
        SCOPED_TRACE(testing::Message() << size << " bytes, " << threads << " threads");
        CStream out;
        out.WriteInteger(-7);
        std::size_t pieces = 0;
        WriteLargeBlock(out, content, threads, [&](std::size_t done, std::size_t count) {
          pieces = std::max(done, count);
        });
        out.WriteInteger(-8);
        // The expected count is max(1, ceil(size / kPiece)). For example, three and a half pieces
        // gives 4, kPiece + 1 gives 2, and 0 gives 1.
        EXPECT_EQ(pieces, std::max<std::size_t>(1, (size + kPiece - 1) / kPiece));
        out.SetPosition(0);
        EXPECT_EQ(out.ReadInteger(), -7);
        const CStream back = out.ReadStreamC();
        ASSERT_EQ(back.Size(), size);
        // For empty content the comparison is skipped, so no pointer from an empty stream reaches
        // memcmp.
        EXPECT_EQ(size == 0 ? 0 : std::memcmp(back.Data(), content.Data(), size), 0);
        EXPECT_EQ(out.ReadInteger(), -8) << "the count covers the whole stream";
        if (compressible && size > kPiece) {
          // The repeating 14-byte text must shrink to under a hundredth of its size.
          EXPECT_LT(out.Size(), size / 100) << "the window carries over between pieces";
        }
      }
    }
  }
}

}  // namespace
}  // namespace model
