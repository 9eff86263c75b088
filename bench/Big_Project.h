#pragma once

// The generated project the loading, saving and resource file benchmarks share; the generator
// is the round-trip tests' own.
#include "behaviour/Behaviour_Records.h"
#include "behaviour/Project_Generator.h"
#include "model/Project_File.h"
#include "model/Support_Stream.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

namespace bench_support {

using Clock = std::chrono::steady_clock;

inline double Seconds(Clock::duration d) {
  return std::chrono::duration<double>(d).count();
}

// A project of about 100 MB: thousands of sprites with pixels that compress about as real ones
// do, and rooms with thousands of instances. Written once to a temporary file, with its
// compressed blocks and their inflated contents kept for timing plain zlib on the same data.
struct BigProject {
  QTemporaryDir folder;
  QString path;
  std::size_t fileSize = 0;
  std::vector<QByteArray> blocks;
  std::vector<QByteArray> inflated;
  std::size_t inflatedSize = 0;
  std::size_t blocksSize = 0;
};

inline void Make(BigProject& big) {
  behaviour::RegisterRecordClasses();
  behaviour::project_generator::GeneratorSizes sizes;
  sizes.count = 50;
  sizes.sprites = 10000;
  sizes.rooms = 200;
  sizes.deletedEvery = 20;
  sizes.maxSubimages = 4;
  sizes.maxImageSide = 128;
  sizes.maxInstances = 4000;
  sizes.maxTiles = 1000;
  const model::CStream file =
      behaviour::project_generator::ProjectGenerator(model::kProjectVersion, 2026, sizes)
          .Write(&big.blocks);
  big.path = big.folder.filePath(QStringLiteral("big.vz81"));
  if (!file.SaveToFile(big.path)) {
    std::abort();
  }
  big.fileSize = file.Size();
  for (const QByteArray& block : big.blocks) {
    model::CStream compressed;
    compressed.WriteInteger(static_cast<std::int32_t>(block.size()));
    compressed.WriteBytes(reinterpret_cast<const std::uint8_t*>(block.constData()),
                          static_cast<std::size_t>(block.size()));
    compressed.SetPosition(0);
    const model::CStream plain = compressed.ReadStreamC();
    big.inflated.push_back(model::project_writer::Bytes(plain));
    big.inflatedSize += plain.Size();
    big.blocksSize += static_cast<std::size_t>(block.size());
  }
}

// Made on first use; the temporary folder goes with the program.
inline const BigProject& Big() {
  static BigProject big;
  static const bool made = (Make(big), true);
  benchmark::DoNotOptimize(made);
  return big;
}

inline model::ProjectFileContext Context() {
  model::ProjectFileContext context;
  context.isPackageInstalled = [](const QString&) { return true; };
  context.libraryInitCodes = behaviour::project_generator::kLibraryCodes;
  return context;
}

}  // namespace bench_support
