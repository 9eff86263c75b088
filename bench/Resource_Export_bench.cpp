#include "Big_Project.h"
#include "model/Project.h"
#include "shell/Resource_Export.h"

#include <QFileInfo>

#include <benchmark/benchmark.h>

namespace {

using bench_support::Big;
using bench_support::Clock;
using bench_support::Context;
using bench_support::Seconds;

// The big project as the program has it after opening the file; the seconds it took.
double Load(model::CProject& project) {
  const auto start = Clock::now();
  if (!model::LoadProject(Big().path, project, Context())) {
    std::abort();
  }
  return Seconds(Clock::now() - start);
}

QString ExportFile() {
  return Big().folder.filePath(QStringLiteral("big.vzres"));
}

bool Export(model::CProject& project) {
  return shell::ExportResources(project, ExportFile(), [](shell::TResourceParts&) { return true; },
                                {});
}

// Every part of the big project into one file, against loading the project in the same
// iteration: "vs_load" is the export's time over the load's.
void BM_ExportResources(benchmark::State& state) {
  // Made first: it registers the record classes projects are made with.
  Big();
  double load = 0;
  double exported = 0;
  for (auto _ : state) {
    model::CProject project;
    load += Load(project);
    const auto start = Clock::now();
    if (!Export(project)) {
      state.SkipWithError("the export failed");
      return;
    }
    const double seconds = Seconds(Clock::now() - start);
    exported += seconds;
    state.SetIterationTime(seconds);
  }
  state.counters["vs_load"] = exported / load;
  state.counters["file_MB"] = static_cast<double>(QFileInfo(ExportFile()).size()) / 1e6;
}
BENCHMARK(BM_ExportResources)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// Reading the file and merging it: into an empty project keeping both (every resource new), and
// into the project it came from keeping the last changed (every name found, nothing newer).
// "vs_load" is the import's time over loading the project file in the same iteration.
void BM_ImportResources(benchmark::State& state) {
  const auto rule = static_cast<shell::EConflictRule>(state.range(0));
  Big();
  {
    model::CProject source;
    Load(source);
    if (!Export(source)) {
      state.SkipWithError("the export failed");
      return;
    }
  }
  double load = 0;
  double imported = 0;
  for (auto _ : state) {
    model::CProject project;
    const double loaded = Load(project);
    load += loaded;
    if (rule == shell::EConflictRule::KeepBoth) {
      project.Reset(true);
    }
    const auto start = Clock::now();
    const bool done = shell::ImportResources(project, ExportFile(),
                                             [rule](shell::RImportChoice& choice) {
                                               choice.rule = rule;
                                               return true;
                                             },
                                             {});
    const double seconds = Seconds(Clock::now() - start);
    if (!done) {
      state.SkipWithError("the import failed");
      return;
    }
    imported += seconds;
    state.SetIterationTime(seconds);
  }
  state.counters["vs_load"] = imported / load;
}
BENCHMARK(BM_ImportResources)
    ->Arg(static_cast<int>(shell::EConflictRule::KeepBoth))
    ->Arg(static_cast<int>(shell::EConflictRule::KeepLastChanged))
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The check every import and export starts with, over 10,000 sprites and 10,000 objects.
void BM_NameCheck(benchmark::State& state) {
  behaviour::RegisterRecordClasses();
  model::CProject project;
  for (int i = 0; i < 10000; ++i) {
    project.sprites.Add();
    project.objects.Add();
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(shell::NamesUnique(project, {}));
  }
}
BENCHMARK(BM_NameCheck)->Unit(benchmark::kMicrosecond);

}  // namespace
