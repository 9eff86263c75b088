/*
 * Turns a sound file's bytes into interleaved float samples for previewing. Bytes that begin with
 * the MIDI header are played by a FluidSynth player into a synth loaded with a sound font. All
 * other bytes go to libsndfile, which reads them from memory through virtual-IO callbacks that
 * move a cursor in an RMemoryFile. Both decoders grow the sample vector in fixed chunks and stop
 * at kMaxPreviewFrames. Accepted applies the same rate and channel limits to DecodeSound and
 * RecognisedSoundFile, and WithChannels then reshapes the result to the one or two channels a
 * preview slot wants.
 */
#include "shell/Sound_Decode.h"

#include <QFile>

#include <fluidsynth.h>
#include <sndfile.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace shell {

namespace {

// Limits on what a header states; a sound outside them is refused before any samples are read.
constexpr int kMaxRate = 384000;
constexpr int kMaxChannels = 64;
// Frames asked of libsndfile per read, and frames rendered per FluidSynth write.
constexpr sf_count_t kChunkFrames = 4096;
constexpr int kMidiChunkFrames = 1024;

// libsndfile reads through these from a block of memory it does not own.
struct RMemoryFile {
  const std::uint8_t* data;
  sf_count_t size;
  sf_count_t position = 0;
};

sf_count_t MemoryLength(void* user) {
  return static_cast<RMemoryFile*>(user)->size;
}

// SEEK_SET leaves base at 0, so the offset is absolute. A target before the start or past the end
// fails with -1 and leaves the position unchanged; with size 100 and position 40, SEEK_CUR by -50
// gives -10 and fails.
sf_count_t MemorySeek(sf_count_t offset, int whence, void* user) {
  auto* file = static_cast<RMemoryFile*>(user);
  sf_count_t base = 0;
  if (whence == SEEK_CUR) {
    base = file->position;
  } else if (whence == SEEK_END) {
    base = file->size;
  }
  const sf_count_t target = base + offset;
  if (target < 0 || target > file->size) {
    return -1;
  }
  file->position = target;
  return target;
}

// The count is clamped to the bytes left, so reading at the end returns 0, which libsndfile takes
// as end of data; with size 100, position 90 and count 64, 10 bytes are copied.
sf_count_t MemoryRead(void* buffer, sf_count_t count, void* user) {
  auto* file = static_cast<RMemoryFile*>(user);
  const sf_count_t n = std::clamp<sf_count_t>(count, 0, file->size - file->position);
  std::memcpy(buffer, file->data + file->position, static_cast<std::size_t>(n));
  file->position += n;
  return n;
}

// The file is opened for reading only, so writes are dropped and report nothing written.
sf_count_t MemoryWrite(const void* /*buffer*/, sf_count_t /*count*/, void* /*user*/) {
  return 0;
}

sf_count_t MemoryTell(void* user) {
  return static_cast<RMemoryFile*>(user)->position;
}

using SndfileHandle = std::unique_ptr<SNDFILE, int (*)(SNDFILE*)>;

// An open sound whose stated rate and channels the decoder takes; null otherwise.
SndfileHandle Accepted(SNDFILE* opened, const SF_INFO& info) {
  // The handle owns the opened sound at once, so a sound refused by the checks below is closed by
  // reset().
  SndfileHandle sf(opened, sf_close);
  if (!sf || info.samplerate <= 0 || info.samplerate > kMaxRate || info.channels <= 0 ||
      info.channels > kMaxChannels) {
    sf.reset();
  }
  return sf;
}

// A shorter input is never MIDI, which also keeps memcmp within the data.
bool IsMidi(const std::uint8_t* data, std::size_t size) {
  return size >= 4 && std::memcmp(data, "MThd", 4) == 0;
}

std::optional<RPcm> DecodeWithSndfile(const std::uint8_t* data, std::size_t size) {
  SF_VIRTUAL_IO io{MemoryLength, MemorySeek, MemoryRead, MemoryWrite, MemoryTell};
  RMemoryFile file{data, static_cast<sf_count_t>(size)};
  SF_INFO info{};
  const SndfileHandle sf = Accepted(sf_open_virtual(&io, SFM_READ, &info, &file), info);
  if (!sf) {
    return std::nullopt;
  }
  RPcm pcm;
  pcm.rate = info.samplerate;
  pcm.channels = info.channels;
  // The stated length is not trusted: the samples grow by chunks up to the preview's limit.
  std::size_t frames = 0;
  // Each round makes room for up to kChunkFrames more frames and reads into that tail, and a short
  // read ends the loop. For a 10000-frame file the reads return 4096, 4096 and then 1808, so the
  // loop stops at 10000 frames.
  while (frames < kMaxPreviewFrames) {
    const auto want = static_cast<sf_count_t>(
        std::min<std::size_t>(static_cast<std::size_t>(kChunkFrames), kMaxPreviewFrames - frames));
    pcm.samples.resize((frames + static_cast<std::size_t>(want)) *
                       static_cast<std::size_t>(pcm.channels));
    const sf_count_t got =
        sf_readf_float(sf.get(), pcm.samples.data() + frames * pcm.channels, want);
    // A negative result from libsndfile counts as no frames.
    frames += static_cast<std::size_t>(std::max<sf_count_t>(got, 0));
    if (got < want) {
      break;
    }
  }
  // Trims the room that the last short read left unused.
  pcm.samples.resize(frames * static_cast<std::size_t>(pcm.channels));
  if (frames == 0) {
    return std::nullopt;
  }
  return pcm;
}

// The static initialiser runs once per process and clears the log function of every level from
// panic to the last.
void QuietFluidSynth() {
  static const bool quiet = [] {
    for (int level = FLUID_PANIC; level < LAST_LOG_LEVEL; ++level) {
      fluid_set_log_function(level, nullptr, nullptr);
    }
    return true;
  }();
  static_cast<void>(quiet);
}

std::optional<RPcm> DecodeMidi(const std::uint8_t* data, std::size_t size, int rate,
                               const QString& soundFont) {
  // Bad rates and a missing sound font are refused before any FluidSynth object is made.
  if (rate <= 0 || rate > kMaxRate || !QFile::exists(soundFont)) {
    return std::nullopt;
  }
  QuietFluidSynth();
  const std::unique_ptr<fluid_settings_t, void (*)(fluid_settings_t*)> settings(
      new_fluid_settings(), delete_fluid_settings);
  if (!settings) {
    return std::nullopt;
  }
  fluid_settings_setnum(settings.get(), "synth.sample-rate", rate);
  // The synth is used by this function alone, so its locking is switched off.
  fluid_settings_setint(settings.get(), "synth.threadsafe-api", 0);
  const std::unique_ptr<fluid_synth_t, void (*)(fluid_synth_t*)> synth(
      new_fluid_synth(settings.get()), delete_fluid_synth);
  if (!synth || fluid_synth_sfload(synth.get(), QFile::encodeName(soundFont).constData(), 1) ==
                    FLUID_FAILED) {
    return std::nullopt;
  }
  const std::unique_ptr<fluid_player_t, void (*)(fluid_player_t*)> player(
      new_fluid_player(synth.get()), [](fluid_player_t* p) {
        fluid_player_stop(p);
        delete_fluid_player(p);
      });
  if (!player || fluid_player_add_mem(player.get(), data, size) != FLUID_OK ||
      fluid_player_play(player.get()) != FLUID_OK) {
    return std::nullopt;
  }
  RPcm pcm;
  pcm.rate = rate;
  pcm.channels = 2;
  std::size_t frames = 0;
  // Only whole 1024-frame blocks that fit under the limit are rendered, so the length is a
  // multiple of 1024 and may end up to 1023 frames short of kMaxPreviewFrames.
  while (fluid_player_get_status(player.get()) == FLUID_PLAYER_PLAYING &&
         frames + kMidiChunkFrames <= kMaxPreviewFrames) {
    pcm.samples.resize((frames + kMidiChunkFrames) * 2);
    float* out = pcm.samples.data() + frames * 2;
    // Left goes to even positions and right to odd ones (offsets 0 and 1, step 2), so both land
    // interleaved in the same block.
    if (fluid_synth_write_float(synth.get(), kMidiChunkFrames, out, 0, 2, out, 1, 2) != FLUID_OK) {
      return std::nullopt;
    }
    frames += kMidiChunkFrames;
  }
  // A file the player could not parse has no ticks and would give silence only.
  if (frames == 0 || fluid_player_get_total_ticks(player.get()) <= 0) {
    return std::nullopt;
  }
  return pcm;
}

}  // namespace

// Integer division rounds down and any sound with samples gets at least 1: 44100 frames at 44100
// Hz give 1000, while 22 frames give 0 and are raised to 1.
int RPcm::Milliseconds() const {
  if (rate <= 0 || Frames() == 0) {
    return 0;
  }
  const auto ms = static_cast<long long>(Frames()) * 1000 / rate;
  return static_cast<int>(std::max<long long>(ms, 1));
}

// The second path is returned without checking that it exists; DecodeMidi refuses it when it is
// missing.
QString DefaultSoundFont() {
  const QString general = QStringLiteral("/usr/share/sounds/sf2/default-GM.sf2");
  return QFile::exists(general) ? general : QStringLiteral("/usr/share/sounds/sf2/TimGM6mb.sf2");
}

std::optional<RPcm> DecodeSound(const std::uint8_t* data, std::size_t size, int midiRate,
                                const QString& soundFont) {
  if (data == nullptr || size == 0) {
    return std::nullopt;
  }
  if (IsMidi(data, size)) {
    return DecodeMidi(data, size, midiRate, soundFont);
  }
  return DecodeWithSndfile(data, size);
}

// Only four bytes are read for the MIDI test; any other file is opened by libsndfile to parse its
// header, and the handle closes when the temporary is destroyed.
bool RecognisedSoundFile(const QString& fname) {
  QFile file(fname);
  if (!file.open(QIODevice::ReadOnly)) {
    return false;
  }
  const QByteArray head = file.read(4);
  if (IsMidi(reinterpret_cast<const std::uint8_t*>(head.constData()),
             static_cast<std::size_t>(head.size()))) {
    return true;
  }
  SF_INFO info{};
  return Accepted(sf_open(QFile::encodeName(fname).constData(), SFM_READ, &info), info) != nullptr;
}

// Mono is the average of all channels, so a stereo frame (0.5, -0.1) becomes 0.2. A mono source is
// duplicated to both sides, and a source with more channels keeps its first two.
RPcm WithChannels(RPcm pcm, int channels) {
  if (pcm.channels == channels) {
    return pcm;
  }
  RPcm out;
  out.rate = pcm.rate;
  out.channels = channels;
  const std::size_t frames = pcm.Frames();
  const auto from = static_cast<std::size_t>(pcm.channels);
  out.samples.resize(frames * static_cast<std::size_t>(channels));
  for (std::size_t f = 0; f < frames; ++f) {
    const float* in = pcm.samples.data() + f * from;
    if (channels == 1) {
      float sum = 0.0F;
      for (std::size_t c = 0; c < from; ++c) {
        sum += in[c];
      }
      out.samples[f] = sum / static_cast<float>(from);
    } else {
      out.samples[f * 2] = in[0];
      out.samples[f * 2 + 1] = from > 1 ? in[1] : in[0];
    }
  }
  return out;
}

}  // namespace shell
