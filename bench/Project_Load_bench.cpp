#include "Big_Project.h"
#include "model/Project.h"
#include "model/Project_File.h"
#include "model/Support_Blocks.h"
#include "model/Support_Stream.h"
#include "platform/Support_DateTime.h"

#include <QDateTime>

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <zlib.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using bench_support::Big;
using bench_support::BigProject;
using bench_support::Clock;
using bench_support::Context;
using bench_support::Seconds;

// Inflates every block as zlib's one-call API does, into buffers of the known sizes.
void RawInflate(const BigProject& big) {
  for (std::size_t i = 0; i < big.blocks.size(); ++i) {
    std::vector<Bytef> out(static_cast<std::size_t>(big.inflated[i].size()));
    uLongf size = static_cast<uLongf>(out.size());
    const QByteArray& block = big.blocks[i];
    uncompress(out.data(), &size, reinterpret_cast<const Bytef*>(block.constData()),
               static_cast<uLong>(block.size()));
    benchmark::DoNotOptimize(out.data());
  }
}

// Deflates every block's content at zlib's default level, as the project writer does.
void RawDeflate(const BigProject& big) {
  for (const QByteArray& plain : big.inflated) {
    uLongf size = compressBound(static_cast<uLong>(plain.size()));
    std::vector<Bytef> out(size);
    compress2(out.data(), &size, reinterpret_cast<const Bytef*>(plain.constData()),
              static_cast<uLong>(plain.size()), Z_DEFAULT_COMPRESSION);
    benchmark::DoNotOptimize(out.data());
  }
}

// A memory figure of /proc/self/status ("VmHWM:", "VmRSS:") in MB; none when it is missing.
std::optional<double> StatusMegabytes(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field, 0) == 0) {
      return std::stod(line.substr(field.size())) / 1024.0;
    }
  }
  return std::nullopt;
}

// The largest resident size of the process so far, in MB. Reset just before loading where the
// kernel allows it, so that the figure is that of loading and not of making the project.
double PeakMegabytes() {
  if (const auto peak = StatusMegabytes("VmHWM:")) {
    return *peak;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

double ResidentMegabytes() {
  return StatusMegabytes("VmRSS:").value_or(0);
}

void ResetPeak() {
  std::ofstream("/proc/self/clear_refs") << "5";
}

void Describe(benchmark::State& state, const BigProject& big) {
  state.counters["file_MB"] = static_cast<double>(big.fileSize) / 1e6;
  state.counters["blocks"] = static_cast<double>(big.blocks.size());
  state.counters["inflated_MB"] = static_cast<double>(big.inflatedSize) / 1e6;
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * big.fileSize));
}

// The argument is ProjectFileContext::threads (0: one per core); "threads" is what that came to.
model::ProjectFileContext ThreadedContext(benchmark::State& state) {
  model::ProjectFileContext context = Context();
  context.threads = static_cast<int>(state.range(0));
  state.counters["threads"] = context.threads > 0 ? context.threads : model::CoreCount();
  return context;
}

// What of the peak the benchmark itself holds: the blocks and their contents.
double HeldMegabytes(const BigProject& big) {
  return static_cast<double>(big.inflatedSize + big.blocksSize) / (1024.0 * 1024.0);
}

// The load driver on the file (reading it, resetting the project, reading every section) against
// plain inflate of the same blocks on one thread in the same iteration: "vs_inflate" is the first
// over the second, so below 1 only when inflating ahead on other cores pays. "peak_MB" is the
// largest resident size of the process while loading; "held_MB" of it are the benchmark's own
// copies of the blocks and their contents, so the difference is what loading costs in memory
// (freed pages the allocator keeps make "before_MB" no base for that). Arg 1 reads on the calling
// thread alone, arg 0 inflates ahead on one thread per core; their "peak_MB" set side by side
// show what the blocks held ahead cost.
void BM_LoadProject(benchmark::State& state) {
  const BigProject& big = Big();
  const model::ProjectFileContext context = ThreadedContext(state);
  double load = 0;
  double inflate = 0;
  double before = 0;
  double peak = 0;
  for (auto _ : state) {
    before = ResidentMegabytes();
    ResetPeak();
    const auto start = Clock::now();
    {
      model::CProject project;
      if (!model::LoadProject(big.path, project, context)) {
        state.SkipWithError("the generated project did not load");
        return;
      }
      peak = PeakMegabytes();
    }
    const auto middle = Clock::now();
    RawInflate(big);
    const auto end = Clock::now();
    load += Seconds(middle - start);
    inflate += Seconds(end - middle);
    state.SetIterationTime(Seconds(middle - start));
  }
  Describe(state, big);
  state.counters["vs_inflate"] = load / inflate;
  state.counters["before_MB"] = before;
  state.counters["peak_MB"] = peak;
  state.counters["held_MB"] = HeldMegabytes(big);
}
BENCHMARK(BM_LoadProject)
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// Reading the sections from a stream already in memory, without the file and the driver.
void BM_ReadProject(benchmark::State& state) {
  const BigProject& big = Big();
  const model::ProjectFileContext context = Context();
  model::CStream file;
  if (!file.LoadFromFile(big.path)) {
    std::abort();
  }
  double read = 0;
  double inflate = 0;
  for (auto _ : state) {
    const auto start = Clock::now();
    {
      model::CProject project;
      file.SetPosition(0);
      if (!model::ReadProject(file, project, context)) {
        state.SkipWithError("the generated project did not read");
        return;
      }
    }
    const auto middle = Clock::now();
    RawInflate(big);
    const auto end = Clock::now();
    read += Seconds(middle - start);
    inflate += Seconds(end - middle);
    state.SetIterationTime(Seconds(middle - start));
  }
  Describe(state, big);
  state.counters["vs_inflate"] = read / inflate;
}
BENCHMARK(BM_ReadProject)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(3);

// Whether saving in steps on `threads` threads gives byte for byte what WriteProject gives on
// one. Both run under one fixed clock, since the settings carry the time they were written.
bool PipelineMatchesSerial(model::CProject& project, const model::ProjectFileContext& context,
                           int threads) {
  const QDateTime fixed(QDate(2026, 1, 2), QTime(3, 4, 5));
  platform::SetClock([fixed] { return fixed; });
  model::CStream serial;
  const bool serialWritten = model::WriteProject(serial, project, context);
  model::RProjectBlocks written;
  const bool stepsWritten = model::WriteProjectBlocks(written, project, context);
  const model::CStream piped =
      stepsWritten ? model::FinishProjectBlocks(written, threads) : model::CStream();
  platform::SetClock({});
  return serialWritten && stepsWritten && serial.Size() == piped.Size() &&
         std::memcmp(serial.Data(), piped.Data(), serial.Size()) == 0;
}

// Saving the loaded project in steps, as the save driver does without the file: the project
// written with its compressing put off, then the blocks compressed and the file put together.
// Against plain deflate of the same contents on one thread: "vs_deflate" is the first over the
// second. "first_step_share" is the first step's part of the whole, which is how long the
// project's own thread is held when the rest runs in the background. "peak_MB" is the largest
// resident size while saving, the loaded project and "held_MB" (the benchmark's copies of the
// blocks) included. Arg 1 compresses on the calling thread alone, arg 0 on one thread per core.
void BM_WriteProject(benchmark::State& state) {
  const BigProject& big = Big();
  const model::ProjectFileContext context = ThreadedContext(state);
  model::CProject project;
  if (!model::LoadProject(big.path, project, context)) {
    state.SkipWithError("the generated project did not load");
    return;
  }
  if (!PipelineMatchesSerial(project, context, context.threads)) {
    state.SkipWithError("saving in steps did not give the bytes WriteProject gives");
    return;
  }
  double first = 0;
  double write = 0;
  double deflate = 0;
  double before = 0;
  double peak = 0;
  for (auto _ : state) {
    before = ResidentMegabytes();
    ResetPeak();
    const auto start = Clock::now();
    {
      model::RProjectBlocks written;
      if (!model::WriteProjectBlocks(written, project, context)) {
        state.SkipWithError("the project could not be written");
        return;
      }
      first += Seconds(Clock::now() - start);
      const model::CStream out = model::FinishProjectBlocks(written, context.threads);
      benchmark::DoNotOptimize(out.Data());
      peak = PeakMegabytes();
    }
    const auto middle = Clock::now();
    RawDeflate(big);
    const auto end = Clock::now();
    write += Seconds(middle - start);
    deflate += Seconds(end - middle);
    state.SetIterationTime(Seconds(middle - start));
  }
  Describe(state, big);
  state.counters["vs_deflate"] = write / deflate;
  state.counters["first_step_share"] = first / write;
  state.counters["before_MB"] = before;
  state.counters["peak_MB"] = peak;
  state.counters["held_MB"] = HeldMegabytes(big);
}
BENCHMARK(BM_WriteProject)
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2);

}  // namespace
