// The executable writer on a game of about 50 MB, with the runner this build packed.
#include "behaviour/Behaviour_Records.h"
#include "build/Exe_Writer.h"
#include "model/Project.h"
#include "model/Sound_Class.h"
#include "model/Sprite_Class.h"
#include "model/Support_Stream.h"
#include "platform/Platform_RecordingUi.h"

#include <QFileInfo>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// ru_maxrss is a high-water mark for the whole process, in kilobytes on Linux, so a difference of
// two readings shows only how far a step pushed the peak above every earlier one.
long PeakKilobytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// 40 sounds of 1 MB whose low bits are noise (as recorded sound is), compressing to about 60%,
// and 200 sprites of 64 x 64 pictures, giving an executable of about 50 MB. The slot bodies
// are kept uncompressed to time plain zlib on the same bytes.
struct BigGame {
  // Holds both written executables and is removed with the struct.
  QTemporaryDir folder;
  std::unique_ptr<model::CProject> project;
  model::ProjectFileContext context;
  // Each sound and sprite slot as the writer would see it, kept to time zlib on the same bytes.
  std::vector<model::CStream> bodies;
  std::size_t bodiesSize = 0;
  std::size_t exeSize = 0;
  double firstWriteSeconds = 0;
  // How much the peak memory grew during the first write, per byte of executable.
  double peakExtraOverExe = 0;
};

void Make(BigGame& big) {
  behaviour::RegisterRecordClasses();
  big.project = std::make_unique<model::CProject>();
  model::CProject& project = *big.project;
  std::mt19937 random(2026);
  for (int i = 0; i < 40; ++i) {
    const int index = project.sounds.Add();
    auto* sound = project.sounds.GetAs<model::CSound>(index);
    sound->s_extension = QStringLiteral(".wav");
    auto data = std::make_unique<model::CStream>();
    model::ByteBuffer bytes(1 << 20);
    for (std::size_t b = 0; b < bytes.size(); ++b) {
      // The high nibble changes every 1024 bytes and the low nibble is random: at b = 1024, b / 64
      // = 16, and 16 & 0xF0 gives 0x10.
      bytes[b] = static_cast<std::uint8_t>(((b / 64) & 0xF0) | (random() & 0x0F));
    }
    *data = model::CStream(std::move(bytes));
    sound->s_sound = std::move(data);
  }
  for (int i = 0; i < 200; ++i) {
    const int index = project.sprites.Add();
    imaging::TBitmap32 picture(64, 64);
    for (imaging::TColor32& pixel : picture.s_data) {
      // Opaque pixels with a random high nibble in each channel and zero low nibbles.
      pixel = 0xFF000000u | (random() & 0x00F0F0F0u);
    }
    project.sprites.GetAs<model::CSprite>(index)->AddBitmap(picture);
  }
  // Adds one room leaf under the rooms' top level; its index goes unused.
  const int room = project.tree
                       .AddAtNode(project.tree.TopLevel(model::kKindRooms), model::CResource::kLeaf,
                                  model::kKindRooms)
                       ->res.index;
  (void)room;
  // Each body is a true flag, the resource's name, then its saved form, in that order.
  for (model::CResourceList* list : {&project.sounds, &project.sprites}) {
    for (int i = 0; i < list->Count(); ++i) {
      model::CStream body;
      body.WriteBoolean(true);
      body.WriteString(list->NameOf(i));
      list->Get(i)->SaveToStream(body, true);
      big.bodiesSize += body.Size();
      big.bodies.push_back(std::move(body));
    }
  }
  // The first write, alone in a fresh process, tells the peak memory it takes.
  const long before = PeakKilobytes();
  build::RGameSource game{project, big.context, {}};
  const QString exe = big.folder.filePath(QStringLiteral("game.exe"));
  const auto start = Clock::now();
  // Make has no benchmark state to skip with, so a failed write stops the run.
  if (build::BuildGameExecutable(exe, false, false, game) != build::kExeWritten) {
    std::abort();
  }
  big.firstWriteSeconds = Seconds(Clock::now() - start);
  big.exeSize = static_cast<std::size_t>(QFileInfo(exe).size());
  // For example, a peak grown by 51,200 KB over a 52,428,800-byte executable gives 51,200 × 1024 /
  // 52,428,800 = 1.0.
  big.peakExtraOverExe =
      static_cast<double>(PeakKilobytes() - before) * 1024.0 / static_cast<double>(big.exeSize);
}

BigGame& Big() {
  // The recording UI is declared before the game, so it is installed before the first write and
  // torn down after the game.
  static platform::RecordingUi ui;
  static platform::ScopedUi installed(ui);
  static BigGame big;
  // The comma expression runs Make once, on the first call, however many benchmarks use Big.
  static const bool made = (Make(big), true);
  benchmark::DoNotOptimize(made);
  return big;
}

// The time of memcpy and zlib's crc32 over the executable's size: the floor of any assembly.
double CopyAndCrcSeconds(std::size_t size) {
  std::vector<std::uint8_t> from(size, 7);
  std::vector<std::uint8_t> to(size);
  double best = 1e9;
  // The best of five runs, so the floor is the least the machine needed.
  for (int i = 0; i < 5; ++i) {
    const auto start = Clock::now();
    std::memcpy(to.data(), from.data(), size);
    benchmark::DoNotOptimize(crc32_z(0, to.data(), size));
    best = std::min(best, Seconds(Clock::now() - start));
  }
  return best;
}

// The assembly alone: image, filler, markers, header, the scrambled block, CRC and key stream,
// in memory; the game data are written beforehand.
void BM_ExeAssembly(benchmark::State& state) {
  BigGame& big = Big();
  model::CProject& project = *big.project;
  model::CStream game;
  // The game stream is written once outside the timed loop, in this order: a count of 2000, the
  // integers 0 to 1999, a 1, and then the game data.
  game.WriteInteger(2000);
  for (int i = 0; i < 2000; ++i) {
    game.WriteInteger(i);
  }
  game.WriteInteger(1);
  model::WriteGameData(game, project, big.context);
  model::CStream settings;
  project.settings.WriteSection(settings, true);
  const model::CStream dxdata(QByteArray(40, 'd').constData(), 40);
  const build::RRunnerLayout layout = build::BuiltRunnerLayout();
  const QByteArray image(layout.imageSize, 'i');
  const double floorSeconds = CopyAndCrcSeconds(big.exeSize);
  double total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    // A fresh copy for each iteration, made while timing is paused and outside the span that
    // `total` adds up.
    model::CStream inner(game.Bytes());
    state.ResumeTiming();
    const auto start = Clock::now();
    auto out = build::AssembleExecutable(image, layout, project.gameId, {}, false, settings, dxdata,
                                         inner);
    total += Seconds(Clock::now() - start);
    benchmark::DoNotOptimize(out);
  }
  const double mean = total / static_cast<double>(state.iterations());
  state.counters["exe_MB"] = static_cast<double>(big.exeSize) / 1e6;
  // A mean of 0.12 s over a floor of 0.04 s gives 3.
  state.counters["vs_copy_crc"] = mean / floorSeconds;
  // Counts the first write's executable size per iteration, not the size of `out`.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(big.exeSize));
}
BENCHMARK(BM_ExeAssembly)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole write to a file against zlib level 6 compressing the same slot bodies one by one.
void BM_ExeWhole(benchmark::State& state) {
  BigGame& big = Big();
  double zlibBest = 1e9;
  for (int i = 0; i < 3; ++i) {
    const auto start = Clock::now();
    for (const model::CStream& body : big.bodies) {
      // compressBound gives a buffer that compress2 always fits, and compress2 shrinks `size` to
      // the bytes it actually wrote.
      uLongf size = compressBound(static_cast<uLong>(body.Size()));
      std::vector<Bytef> out(size);
      compress2(out.data(), &size, body.Data(), static_cast<uLong>(body.Size()), 6);
      benchmark::DoNotOptimize(out.data());
    }
    zlibBest = std::min(zlibBest, Seconds(Clock::now() - start));
  }
  model::CProject& project = *big.project;
  // A second file, so game.exe from the first write is left as it was.
  const QString exe = big.folder.filePath(QStringLiteral("again.exe"));
  double total = 0;
  for (auto _ : state) {
    build::RGameSource game{project, big.context, {}};
    const auto start = Clock::now();
    // Skips and stops at the first failure; the iterations before it are not reported.
    if (build::BuildGameExecutable(exe, false, false, game) != build::kExeWritten) {
      state.SkipWithError("the executable was not written");
      return;
    }
    total += Seconds(Clock::now() - start);
  }
  const double mean = total / static_cast<double>(state.iterations());
  state.counters["exe_MB"] = static_cast<double>(big.exeSize) / 1e6;
  // Above 1: the whole write takes longer than zlib alone on the slot bodies.
  state.counters["vs_zlib6"] = mean / zlibBest;
  // Measured once, during the first write in Make, not in these iterations.
  state.counters["peak_extra_x_exe"] = big.peakExtraOverExe;
}
// Only three runs, since each one writes about 50 MB to disk.
BENCHMARK(BM_ExeWhole)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
