#pragma once

#include <QString>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace shell {

// Sound file bytes turned into samples for the preview engine: WAV, OGG, FLAC, MP3 and whatever
// else libsndfile reads, and standard MIDI files synthesised by FluidSynth with a General MIDI
// sound font.
struct RPcm {
  int rate = 0;
  int channels = 0;
  // Interleaved, nominally within -1..1.
  std::vector<float> samples;

  std::size_t Frames() const {
    return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
  }
  // The length in whole milliseconds, at least 1 for a sound with any samples.
  int Milliseconds() const;
};

// A preview decodes at most this many frames (15 minutes at 48 kHz); longer sounds are cut
// there, so a file that claims an absurd length cannot exhaust memory.
inline constexpr std::size_t kMaxPreviewFrames = std::size_t{48000} * 60 * 15;

// The sound font MIDI is synthesised with: the set-up scripts install a General MIDI one.
QString DefaultSoundFont();

// Empty when the bytes are no sound this program can decode, or the sound holds no samples. A
// standard MIDI file (starting with "MThd") is rendered at `midiRate` with `soundFont` until
// its last event and the notes still sounding have faded.
std::optional<RPcm> DecodeSound(const std::uint8_t* data, std::size_t size, int midiRate,
                                const QString& soundFont);

// Whether the file's first bytes are those of a sound the decoders above take: a standard MIDI
// file, or a header libsndfile accepts. Reads the header only, so it is cheap for any size.
bool RecognisedSoundFile(const QString& fname);

// The samples as `channels` channels (1 or 2): mono is copied to both sides, stereo mixed down
// to mono, and of more channels the first two are kept for stereo or all mixed for mono.
RPcm WithChannels(RPcm pcm, int channels);

}  // namespace shell
