/*
 * Checks CSoundPreview, the sound engine behind sound previews, and CSoundPlayback, which drives
 * it for one window. Most tests build an engine on the Loopback output, load a sample into a slot,
 * set effects, volume and pan, play it, then render a buffer and measure each channel's RMS in
 * decibels against a known tone level. Samples of kind 3 go to a separate file player that a
 * QTimer restarts, so those tests also check the loop interval. Fixture members are declared so
 * the recording UI is installed before the engine is built and is removed only after the engine is
 * gone.
 */
#include "shell/Sound_Preview.h"

#include "shell/Sound_Testing.h"

#include "model/Sound_Class.h"
#include "model/Support_Stream.h"
#include "platform/Platform_RecordingUi.h"
#include "platform/Platform_TempFolder.h"
#include "shell/Sound_Decode.h"
#include "support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace shell {
namespace {

using testing_support::FreshFolder;
using testing_support::ReadWholeFile;
using testing_support::WriteWholeFile;

// An output whose device name is expected not to open, so InitSound fails.
RSoundOutput MissingDevice() {
  RSoundOutput output;
  output.device = QStringLiteral("Vorzel: no such device");
  return output;
}

model::CStream StreamOf(const QByteArray& bytes) {
  // The stream is built from the array's bytes and size, so NUL bytes inside the data are kept.
  return model::CStream(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// One note, middle C on a piano, for half a second at the default tempo.
QByteArray MidiNote() {
  // The event bytes of the track, appended after the chunk header below.
  const char track[] = {0x00,       char(0xC0), 0x00, 0x00, char(0x90), 0x3C, 0x64, 0x60,
                        char(0x80), 0x3C,       0x40, 0x00, char(0xFF), 0x2F, 0x00};
  // The length is given explicitly because the literal holds NUL bytes that would otherwise end it
  // early: 14 bytes in all.
  QByteArray midi("MThd\0\0\0\x06\0\0\0\x01\0\x60", 14);
  midi.append("MTrk\0\0\0", 7);
  // The three zero bytes above and this byte form the big-endian 32-bit track length, which only
  // works while the track fits in one byte.
  midi.append(static_cast<char>(sizeof(track)));
  midi.append(track, sizeof(track));
  return midi;
}

// The root mean square of one channel (0 left, 1 right) over the frames [from, to).
double Rms(const std::vector<float>& stereo, int channel, double fromSeconds, double toSeconds) {
  // Frames are interleaved left/right, so frame f has left at 2f and right at 2f+1. The end is
  // clamped to the frames rendered, and an empty or reversed range returns 0 instead of dividing
  // by zero.
  const auto from = static_cast<std::size_t>(fromSeconds * kTestRate);
  const auto to = std::min(static_cast<std::size_t>(toSeconds * kTestRate), stereo.size() / 2);
  double sum = 0;
  for (std::size_t f = from; f < to; ++f) {
    sum += double{stereo[f * 2 + channel]} * stereo[f * 2 + channel];
  }
  return to > from ? std::sqrt(sum / static_cast<double>(to - from)) : 0.0;
}

double Decibels(double ratio) {
  return 20 * std::log10(ratio);
}

class SoundPreview : public testing::Test {
 protected:
  // InitSound runs in the constructor so every TEST_F starts with an open output; a failure is
  // reported but the test still runs.
  SoundPreview() : m_engine(Loopback()) { EXPECT_TRUE(m_engine.InitSound()); }

  // A slot playing `wave` once or looping, with the level and pan given.
  int Playing(const QByteArray& wave, bool loop = false, int kind = 0, double volume = 1.0,
              double pan = 0.0, std::int32_t effects = 0) {
    const int slot = m_engine.LoadSampleMemory(StreamOf(wave), kind);
    EXPECT_GE(slot, 0);
    m_engine.SetSampleEffects(slot, effects);
    m_engine.SetSampleVolume(slot, volume);
    m_engine.SetSamplePan(slot, pan);
    m_engine.PlaySample(slot, loop);
    return slot;
  }
  std::vector<float> Render(double seconds) {
    // The frame count truncates: 0.2 s gives 0.2 × kTestRate frames, rounded down.
    return m_engine.Render(static_cast<int>(seconds * kTestRate));
  }

  // Must stay declared before m_engine: members are built in declaration order and destroyed in
  // reverse, so messages the engine posts while it exists always reach this UI.
  platform::RecordingUi m_ui;
  platform::ScopedUi m_scoped{m_ui};
  CSoundPreview m_engine;
};

TEST(SoundPreviewLevels, MapsVolumePanAndMasterToHundredthsOfDecibels) {
  const struct {
    double value;
    std::int32_t volume;
    std::int32_t pan;
    std::int32_t master;
  } cases[] = {
      {1.0, 0, 10000, 1000},          {0.5, -4800, 5000, -4500},  {0.0, -9600, 0, -10000},
      {-0.25, -12000, -2500, -10000}, {0.30, -6720, 3000, -6700}, {2.0, 9600, 20000, 1000},
      {0.0625, -9000, 625, -9312},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(SampleVolumeMillibels(c.value), c.volume) << c.value;
    EXPECT_EQ(SamplePanValue(c.value), c.pan) << c.value;
    EXPECT_EQ(MasterVolumeMillibels(c.value), c.master) << c.value;
  }
  // Gain is 10^(mB/2000), so −2000 gives 0.1. −9600 is taken as exact silence, not the 10^−4.8 the
  // formula would give.
  EXPECT_DOUBLE_EQ(GainOfMillibels(0), 1.0);
  EXPECT_DOUBLE_EQ(GainOfMillibels(-2000), 0.1);
  EXPECT_DOUBLE_EQ(GainOfMillibels(-9600), 0.0);
  EXPECT_NEAR(Decibels(GainOfMillibels(1000)), 10.0, 1e-9);

  // Absurd stored values neither wrap around nor leave the range.
  EXPECT_EQ(SampleVolumeMillibels(-1e300), std::numeric_limits<std::int32_t>::min());
  // NaN maps to the silent floor of −9600, while −1e300 saturates at the int32 minimum instead of
  // overflowing.
  EXPECT_EQ(SampleVolumeMillibels(std::nan("")), -9600);
  // The pan is held at −10000, so even the int32 minimum lowers the other side by no more than 100
  // dB.
  EXPECT_NEAR(Decibels(PanGains(std::numeric_limits<std::int32_t>::min()).right), -100.0, 1e-9);

  // A negative pan lowers only the right side, by its magnitude in hundredths of a decibel: −2500
  // gives −25 dB there and leaves the left at unit gain.
  const RPanGains left = PanGains(-2500);
  EXPECT_EQ(left.left, 1.0);
  EXPECT_NEAR(Decibels(left.right), -25.0, 1e-9);
  const RPanGains right = PanGains(10000);
  EXPECT_NEAR(Decibels(right.left), -100.0, 1e-9);
  EXPECT_EQ(right.right, 1.0);
  EXPECT_EQ(PanGains(0).left, 1.0);
  EXPECT_EQ(PanGains(0).right, 1.0);
}

TEST(SoundPreviewDevice, ToldOnceWhenNoDeviceOpens) {
  platform::RecordingUi ui;
  platform::ScopedUi scoped(ui);
  CSoundPreview engine(MissingDevice());
  // Every Play opens the output anew; the user hears of the missing device once.
  for (int play = 0; play < 3; ++play) {
    // A failed InitSound leaves the engine without a device, yet it may be retried on every play.
    EXPECT_FALSE(engine.InitSound());
  }
  EXPECT_FALSE(engine.HasDevice());
  EXPECT_EQ(ui.Messages(),
            QStringList{QStringLiteral("No sound device detected. Sounds might not play.")});

  // Memory samples have nothing to play through; files fall to the player.
  EXPECT_EQ(engine.LoadSampleMemory(StreamOf(ToneWave(440, 0.1)), 0), -1);
  const QString file = FreshFolder() + QStringLiteral("tone.wav");
  WriteWholeFile(file, ToneWave(440, 0.1));
  const int slot = engine.LoadSampleFile(file, 0);
  EXPECT_EQ(engine.SampleKind(slot), 3);
  engine.PlaySample(slot, true);
  EXPECT_FALSE(engine.SamplePlaying(slot));
  // With no device, Render yields no frames at all, not a buffer of silence.
  EXPECT_TRUE(engine.Render(100).empty());
}

TEST_F(SoundPreview, VolumeAndMasterVolumeAreDecibelRatios) {
  const QByteArray tone = ToneWave(1000, 1.0);
  const int full = Playing(tone, true);
  const std::vector<float> loud = Render(0.2);
  // 0.25/√2 is the RMS of a sine peaking at 0.25. The windows start at 0.05 s so any start-up
  // transient is left out.
  const double reference = 0.25 / std::sqrt(2.0);
  EXPECT_NEAR(Decibels(Rms(loud, 0, 0.05, 0.2) / reference), 0.0, 0.1);

  // Full master volume lifts by 10 dB, half of it lowers by 45 dB.
  m_engine.SetMasterVolume(1.0);
  EXPECT_NEAR(Decibels(Rms(Render(0.2), 0, 0.05, 0.2) / reference), 10.0, 0.1);
  m_engine.SetMasterVolume(0.5);
  EXPECT_NEAR(Decibels(Rms(Render(0.2), 1, 0.05, 0.2) / reference), -45.0, 0.1);

  m_engine.SetMasterVolume(1.0);
  // Volume 0.5 is −4800 mB, so the result is +10 − 48 = −38 dB. Volume 0.0 hits the −9600 floor,
  // which is exact zero.
  m_engine.SetSampleVolume(full, 0.5);
  EXPECT_NEAR(Decibels(Rms(Render(0.2), 0, 0.05, 0.2) / reference), 10.0 - 48.0, 0.1);
  m_engine.SetSampleVolume(full, 0.0);
  EXPECT_EQ(Rms(Render(0.2), 0, 0.05, 0.2), 0.0);
}

TEST_F(SoundPreview, PanLowersTheOtherSideByItsHundredthsOfDecibels) {
  // Pan −0.25 is −2500, so the right side sits 25 dB under the left.
  const int slot = Playing(ToneWave(1000, 1.0), true, 0, 1.0, -0.25);
  std::vector<float> out = Render(0.2);
  EXPECT_NEAR(Decibels(Rms(out, 1, 0.05, 0.2) / Rms(out, 0, 0.05, 0.2)), -25.0, 0.1);

  // Changed while playing, the pan applies at once and the sound goes on.
  m_engine.SetSamplePan(slot, 0.5);
  EXPECT_TRUE(m_engine.SamplePlaying(slot));
  out = Render(0.2);
  // Pan 0.5 is 5000, which lowers the left by 50 dB while the right stays at the reference level.
  EXPECT_NEAR(Decibels(Rms(out, 0, 0.05, 0.2) / Rms(out, 1, 0.05, 0.2)), -50.0, 0.1);
  EXPECT_NEAR(Decibels(Rms(out, 1, 0.05, 0.2) / (0.25 / std::sqrt(2.0))), 0.0, 0.1);
}

TEST_F(SoundPreview, MonoSoundsPlayOnBothSidesAndThreeDimensionalOnesAreMovedByThePan) {
  // A one-channel tone must come out equal on both sides.
  Playing(ToneWave(1000, 1.0, 0.25, 1), true);
  std::vector<float> out = Render(0.2);
  EXPECT_NEAR(Rms(out, 0, 0.05, 0.2), Rms(out, 1, 0.05, 0.2), 1e-6);
  EXPECT_GT(Rms(out, 0, 0.05, 0.2), 0.1);

  // Kind 2 is the three-dimensional kind: here the pan moves the sound between sides, so a hard
  // pan makes one side at least four times the other, about 12 dB.
  CSoundPreview engine(Loopback());
  ASSERT_TRUE(engine.InitSound());
  const int slot = engine.LoadSampleMemory(StreamOf(ToneWave(1000, 1.0)), 2);
  engine.SetSamplePan(slot, -1.0);
  engine.PlaySample(slot, true);
  out = engine.Render(kTestRate / 5);
  EXPECT_GT(Rms(out, 0, 0.05, 0.2), 4 * Rms(out, 1, 0.05, 0.2));
  engine.SetSamplePan(slot, 1.0);
  out = engine.Render(kTestRate / 5);
  EXPECT_GT(Rms(out, 1, 0.05, 0.2), 4 * Rms(out, 0, 0.05, 0.2));
}

TEST_F(SoundPreview, LoopsUntilStoppedAndIsSilentAfterwards) {
  const QByteArray shortTone = ToneWave(1000, 0.1);
  const int once = Playing(shortTone, false);
  // A one-shot 0.1 s tone: sound before 0.1 s, exact silence after it, and the slot reports it has
  // stopped.
  std::vector<float> out = Render(0.3);
  EXPECT_GT(Rms(out, 0, 0.02, 0.09), 0.1);
  EXPECT_EQ(Rms(out, 0, 0.11, 0.3), 0.0);
  EXPECT_FALSE(m_engine.SamplePlaying(once));

  const int looping = Playing(shortTone, true);
  out = Render(0.35);
  // The windows 0.12–0.19 and 0.22–0.29 fall in the second and third passes of the 0.1 s tone,
  // which proves it looped.
  EXPECT_GT(Rms(out, 0, 0.12, 0.19), 0.1);
  EXPECT_GT(Rms(out, 0, 0.22, 0.29), 0.1);
  EXPECT_TRUE(m_engine.SamplePlaying(looping));

  // StopSample takes effect at once: the slot reports not playing, and the next render is exact
  // zero on both sides.
  m_engine.StopSample(looping);
  EXPECT_FALSE(m_engine.SamplePlaying(looping));
  out = Render(0.2);
  EXPECT_EQ(Rms(out, 0, 0.0, 0.2), 0.0);
  EXPECT_EQ(Rms(out, 1, 0.0, 0.2), 0.0);
}

TEST_F(SoundPreview, EchoLeavesATailAfterTheSound) {
  // 20 ms of tone, then silence: the echo repeats it about 0.2 s later.
  const QByteArray burst = ToneWave(1000, 1.0, 0.25, 2, kTestRate, 0.02);
  Playing(burst, false, 0, 1.0, 0.0, CSoundPreview::kEcho);
  std::vector<float> out = Render(0.6);
  // The window 0.05–0.18 s lies between the 20 ms burst and its echo, so it must be exact silence.
  EXPECT_EQ(Rms(out, 0, 0.05, 0.18), 0.0);
  EXPECT_GT(Rms(out, 0, 0.2, 0.25), 0.01);

  // The same burst without effects stays silent after it ends, so the earlier tail comes from the
  // echo effect.
  CSoundPreview dry(Loopback());
  ASSERT_TRUE(dry.InitSound());
  const int slot = dry.LoadSampleMemory(StreamOf(burst), 0);
  dry.PlaySample(slot, false);
  out = dry.Render(kTestRate * 6 / 10);
  EXPECT_EQ(Rms(out, 0, 0.05, 0.6), 0.0);
}

TEST_F(SoundPreview, EqualiserLiftsTheHighBand) {
  const auto lift = [](double frequency) {
    double level[2] = {};
    for (int withEq = 0; withEq < 2; ++withEq) {
      // Each pass builds a new engine, so the run without the equaliser can't inherit filter state
      // from the run with it.
      CSoundPreview engine(Loopback());
      EXPECT_TRUE(engine.InitSound());
      const int slot = engine.LoadSampleMemory(StreamOf(ToneWave(frequency, 1.0, 0.1)), 0);
      engine.SetSampleEffects(slot, withEq != 0 ? CSoundPreview::kEqualizer : 0);
      engine.PlaySample(slot, true);
      level[withEq] = Rms(engine.Render(kTestRate / 2), 0, 0.1, 0.5);
    }
    return Decibels(level[1] / level[0]);
  };
  // An 8 kHz tone must gain more than 5 dB while a 250 Hz one gains less than 2 dB.
  EXPECT_GT(lift(8000), 5.0);
  EXPECT_LT(lift(250), 2.0);
}

TEST_F(SoundPreview, EffectsFollowTheChainOrder) {
  const int slot = Playing(ToneWave(1000, 0.5), true);
  // The list returned follows EffectChain order, not bit order: 0x41 comes back as chorus, then
  // equaliser.
  m_engine.SetSampleEffects(slot, 0x41);
  const std::vector<CSoundPreview::Effect> chorusThenEq = {CSoundPreview::kChorus,
                                                           CSoundPreview::kEqualizer};
  EXPECT_EQ(m_engine.SampleEffects(slot), chorusThenEq);
  // 0x1ff sets more bits than the chain has effects; the list still equals the whole chain.
  m_engine.SetSampleEffects(slot, 0x1ff);
  EXPECT_EQ(m_engine.SampleEffects(slot), CSoundPreview::EffectChain());
  // Every effect of the chain renders, and the sound stays finite.
  for (const float value : Render(0.3)) {
    ASSERT_TRUE(std::isfinite(value));
  }
  m_engine.SetSampleEffects(slot, 0);
  EXPECT_TRUE(m_engine.SampleEffects(slot).empty());
}

TEST_F(SoundPreview, MidiIsSynthesisedWithTheSoundFont) {
  const QByteArray midi = MidiNote();
  const auto pcm =
      DecodeSound(reinterpret_cast<const std::uint8_t*>(midi.constData()),
                  static_cast<std::size_t>(midi.size()), kTestRate, DefaultSoundFont());
  ASSERT_TRUE(pcm.has_value());
  // The half-second note and the fading of its sound.
  EXPECT_GT(pcm->Milliseconds(), 500);
  EXPECT_LT(pcm->Milliseconds(), 5000);

  // Kind 1 holds the MIDI data; the slot keeps kind 1.
  const int slot = Playing(midi, false, 1);
  EXPECT_EQ(m_engine.SampleKind(slot), 1);
  const std::vector<float> out = Render(5.5);
  EXPECT_GT(Rms(out, 0, 0.05, 0.45), 0.005);
  EXPECT_GT(Rms(out, 1, 0.05, 0.45), 0.005);
  // By 5 s the synthesised sound has ended: exact silence, and the slot no longer reports playing.
  EXPECT_EQ(Rms(out, 0, 5.0, 5.5), 0.0);
  EXPECT_FALSE(m_engine.SamplePlaying(slot));
}

// Writes one second of a 440 Hz tone in a format libsndfile encodes.
QByteArray Encoded(int format, const QString& name) {
  const QString path = FreshFolder() + name;
  SF_INFO info{};
  info.samplerate = kTestRate;
  info.channels = 2;
  info.format = format;
  // Qt's file-name encoding turns the path into the bytes the C library expects.
  SNDFILE* file = sf_open(QFile::encodeName(path).constData(), SFM_WRITE, &info);
  if (file == nullptr) {
    // sf_strerror with a null handle reports the error of the last failed sf_open.
    ADD_FAILURE() << sf_strerror(nullptr);
    return {};
  }
  // Interleaved stereo: kTestRate frames of two samples each, i.e. one second, both sides equal.
  std::vector<float> samples(kTestRate * 2);
  for (int f = 0; f < kTestRate; ++f) {
    samples[f * 2] = samples[f * 2 + 1] =
        static_cast<float>(0.25 * std::sin(2 * std::numbers::pi * 440 * f / kTestRate));
  }
  sf_writef_float(file, samples.data(), kTestRate);
  sf_close(file);
  // The encoded file's bytes are returned so they can be decoded from memory, not from the file.
  return ReadWholeFile(path);
}

TEST_F(SoundPreview, DecodesTheCompressedFormatsFromMemory) {
  const struct {
    int format;
    const char* name;
  } formats[] = {{SF_FORMAT_OGG | SF_FORMAT_VORBIS, "tone.ogg"},
                 {SF_FORMAT_FLAC | SF_FORMAT_PCM_16, "tone.flac"},
                 {SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, "tone.mp3"}};
  for (const auto& f : formats) {
    const QByteArray bytes = Encoded(f.format, QString::fromLatin1(f.name));
    const auto pcm =
        DecodeSound(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                    static_cast<std::size_t>(bytes.size()), kTestRate, DefaultSoundFont());
    ASSERT_TRUE(pcm.has_value()) << f.name;
    EXPECT_EQ(pcm->rate, kTestRate);
    // An 80 ms tolerance allows for frames the lossy codecs add or trim at the ends.
    EXPECT_NEAR(pcm->Milliseconds(), 1000, 80) << f.name;

    CSoundPreview engine(Loopback());
    ASSERT_TRUE(engine.InitSound());
    const int slot = engine.LoadSampleMemory(StreamOf(bytes), 0);
    engine.PlaySample(slot, true);
    // The decoded tone, looped, must reach about the 0.25/√2 RMS it was written with, within 0.02,
    // showing it is decoded at full level.
    EXPECT_NEAR(Rms(engine.Render(kTestRate / 2), 0, 0.2, 0.5), 0.25 / std::sqrt(2.0), 0.02)
        << f.name;
  }
}

TEST_F(SoundPreview, RefusesWhatDoesNotDecode) {
  // Both unrecognised bytes and an empty stream are refused with −1 instead of getting a slot.
  EXPECT_EQ(m_engine.LoadSampleMemory(StreamOf(QByteArray("not a sound at all")), 0), -1);
  EXPECT_EQ(m_engine.LoadSampleMemory(model::CStream(), 0), -1);
  // A header that promises far more than the bytes hold.
  QByteArray lying = ToneWave(440, 0.01);
  // The four bytes become the little-endian value 0x7fffffff, far beyond the bytes that follow.
  lying[40] = lying[41] = lying[42] = static_cast<char>(0xff);
  lying[43] = 0x7f;
  // Only the samples really there are taken: the tone plays, then silence.
  const int slot = m_engine.LoadSampleMemory(StreamOf(lying), 0);
  ASSERT_GE(slot, 0);
  m_engine.PlaySample(slot, false);
  const std::vector<float> lyingOut = Render(0.1);
  EXPECT_GT(Rms(lyingOut, 0, 0.0, 0.01), 0.0);
  EXPECT_EQ(Rms(lyingOut, 0, 0.02, 0.1), 0.0);
  const QByteArray truncatedMidi = MidiNote().left(20);
  // Twenty bytes keep the 14-byte header and six bytes of the track header, cutting off the length
  // byte and all events, so the MIDI load fails.
  EXPECT_EQ(m_engine.LoadSampleMemory(StreamOf(truncatedMidi), 1), -1);

  const QString folder = FreshFolder();
  // A missing file fails at load time.
  EXPECT_EQ(m_engine.LoadSampleFile(folder + QStringLiteral("missing.wav"), 0), -1);
  WriteWholeFile(folder + QStringLiteral("odd.xyz"), QByteArray("garbage"));
  // An unknown extension still loads, but as kind 3 for the player, whatever kind was asked for.
  EXPECT_EQ(m_engine.SampleKind(m_engine.LoadSampleFile(folder + QStringLiteral("odd.xyz"), 0)), 3);
}

TEST_F(SoundPreview, SlotsAreReusedAndBadSlotsIgnored) {
  const int first = Playing(ToneWave(440, 0.1));
  const int second = Playing(ToneWave(440, 0.1));
  EXPECT_NE(first, second);
  m_engine.FreeSample(first);
  EXPECT_EQ(m_engine.SampleKind(first), -1);
  // A freed slot number is handed out again by the next load.
  EXPECT_EQ(m_engine.LoadSampleMemory(StreamOf(ToneWave(440, 0.1)), 0), first);
  // Out-of-range slots, negative or past the table, are ignored by every setter, and SampleKind
  // reports −1 for them.
  for (const int bad : {-1, 99}) {
    m_engine.PlaySample(bad, true);
    m_engine.StopSample(bad);
    m_engine.SetSampleVolume(bad, 0.5);
    m_engine.SetSamplePan(bad, 0.5);
    m_engine.SetSampleEffects(bad, 0x1f);
    m_engine.FreeSample(bad);
    EXPECT_EQ(m_engine.SampleKind(bad), -1);
  }
  // Shutdown frees every slot and closes the output, after which Render yields nothing.
  m_engine.ShutdownSound();
  EXPECT_EQ(m_engine.SampleKind(second), -1);
  EXPECT_TRUE(Render(0.01).empty());
}

TEST_F(SoundPreview, BackgroundMusicReplacesTheMusicPlaying) {
  // Only kind 1 counts as background music: starting a second one stops the first, while the
  // kind-0 effect plays on.
  const int first = Playing(ToneWave(440, 1.0), true, 1);
  const int effect = Playing(ToneWave(440, 1.0), true, 0);
  const int second = Playing(ToneWave(440, 1.0), true, 1);
  EXPECT_FALSE(m_engine.SamplePlaying(first));
  EXPECT_TRUE(m_engine.SamplePlaying(effect));
  EXPECT_TRUE(m_engine.SamplePlaying(second));
}

TEST_F(SoundPreview, PlayerRestartsAfterTheFileLengthUntilStopped) {
  const QString file = FreshFolder() + QStringLiteral("three.wav");
  // A three-second mono file at 8000 Hz, so the player's loop interval should be 3000 ms.
  WriteWholeFile(file, ToneWave(500, 3.0, 0.25, 1, 8000));
  const int slot = m_engine.LoadSampleFile(file, 3);
  ASSERT_EQ(m_engine.SampleKind(slot), 3);
  // Volume 0 would silence an engine-mixed slot; the player ignores it.
  m_engine.SetSampleVolume(slot, 0.0);
  m_engine.PlaySample(slot, true);
  EXPECT_EQ(m_engine.PlayerLoopInterval(), 3000);
  EXPECT_TRUE(m_engine.SamplePlaying(slot));
  // Unaffected by the volume: the player plays the file as it is.
  EXPECT_GT(Rms(Render(0.5), 0, 0.1, 0.5), 0.1);

  // Past the end it is silent until the timer restarts it.
  Render(2.6);
  EXPECT_EQ(Rms(Render(0.2), 0, 0.05, 0.2), 0.0);
  auto* timer = m_engine.findChild<QTimer*>();
  ASSERT_NE(timer, nullptr);
  // Firing the timer's timeout by hand stands for the interval elapsing, which restarts the file.
  QMetaObject::invokeMethod(timer, "timeout");
  EXPECT_GT(Rms(Render(0.5), 0, 0.1, 0.5), 0.1);

  m_engine.StopSample(slot);
  // Stopping clears the loop interval, i.e. the restart timer is off.
  EXPECT_EQ(m_engine.PlayerLoopInterval(), 0);
  EXPECT_EQ(Rms(Render(0.2), 0, 0.0, 0.2), 0.0);

  // Once, the player is not restarted.
  m_engine.PlaySample(slot, false);
  EXPECT_EQ(m_engine.PlayerLoopInterval(), 0);
}

TEST_F(SoundPreview, PlayerRefusesLongNamesAndMissingFiles) {
  QString folder = FreshFolder();
  // Grows the folder path to at least 130 characters so the player turns the name down.
  while (folder.size() < 130) {
    folder += QStringLiteral("deeper/");
  }
  QDir().mkpath(folder);
  const QString file = folder + QStringLiteral("tone.wav");
  WriteWholeFile(file, ToneWave(440, 0.5));
  const int slot = m_engine.LoadSampleFile(file, 3);
  m_engine.PlaySample(slot, false);
  EXPECT_EQ(m_ui.Messages(), QStringList{QStringLiteral("Music file name too long for player.")});
  EXPECT_FALSE(m_engine.SamplePlaying(slot));

  const QString shortName = FreshFolder() + QStringLiteral("gone.wav");
  WriteWholeFile(shortName, ToneWave(440, 0.5));
  const int gone = m_engine.LoadSampleFile(shortName, 3);
  // The file is gone after loading, so playing fails and no restart timer is set.
  QFile::remove(shortName);
  m_engine.PlaySample(gone, true);
  EXPECT_FALSE(m_engine.SamplePlaying(gone));
  EXPECT_EQ(m_engine.PlayerLoopInterval(), 0);
}

class SoundPlayback : public SoundPreview {
 protected:
  // Each test gets its own temporary folder inside a fresh folder, removed on teardown, so files
  // written by playback can be counted.
  SoundPlayback() { platform::CreateTempFolder({FreshFolder()}); }
  ~SoundPlayback() override { platform::RemoveTempFolder(); }

  static model::CSound Sound(const QByteArray& bytes, std::int32_t kind, const char* extension) {
    model::CSound snd;
    // The sound owns its stream through a unique_ptr, built here from a copy of the bytes.
    snd.s_sound = std::make_unique<model::CStream>(StreamOf(bytes));
    snd.s_kind = kind;
    snd.s_extension = QString::fromLatin1(extension);
    return snd;
  }
};

TEST_F(SoundPlayback, PlaysTheRecordLoopingWithItsLevels) {
  model::CSound snd = Sound(ToneWave(1000, 0.1), 0, ".wav");
  snd.s_volume = 0.9;
  snd.s_pan = 0.25;
  CSoundPlayback playback(m_engine);
  playback.Play(snd);
  ASSERT_TRUE(playback.Playing());
  // 0.35 s covers more than three passes of the 0.1 s tone, so 0.22–0.29 measures the third.
  const std::vector<float> out = Render(0.35);
  // Master +10 dB, volume -9.6 dB, left lowered by 25 dB; still sounding after three loops.
  const double reference = 0.25 / std::sqrt(2.0);
  // Volume 0.9 is −960 mB, −9.6 dB, so with the +10 dB master the right side is 0.4 dB over the
  // reference. Pan 0.25 is 2500, so the left sits 25 dB lower.
  EXPECT_NEAR(Decibels(Rms(out, 1, 0.22, 0.29) / reference), 0.4, 0.1);
  EXPECT_NEAR(Decibels(Rms(out, 0, 0.22, 0.29) / reference), 0.4 - 25.0, 0.1);

  snd.s_volume = 0.5;
  // ApplyVolume changes the level while playing: 0.5 is −48 dB, so +10 − 48 gives −38 dB.
  playback.ApplyVolume(snd);
  EXPECT_NEAR(Decibels(Rms(Render(0.2), 1, 0.05, 0.2) / reference), 10.0 - 48.0, 0.1);

  playback.Stop();
  EXPECT_FALSE(playback.Playing());
  // Stop shuts the engine down, so no device stays open afterwards.
  EXPECT_FALSE(m_engine.HasDevice());
}

TEST_F(SoundPlayback, MultimediaSoundsPlayFromASafeTemporaryFile) {
  // The extension's path parts are dropped: only one file lands in the temporary folder, still
  // ending in .wav.
  model::CSound snd = Sound(ToneWave(440, 0.5), 3, ".wav/../../escape");
  CSoundPlayback playback(m_engine);
  playback.Play(snd);
  ASSERT_TRUE(playback.Playing());
  const QStringList files = QDir(platform::TempFolder()).entryList(QDir::Files);
  ASSERT_EQ(files.size(), 1);
  EXPECT_TRUE(files.front().endsWith(QStringLiteral(".wav")));
  // The loop interval equals the half-second length of the tone.
  EXPECT_EQ(m_engine.PlayerLoopInterval(), 500);
  EXPECT_GT(Rms(Render(0.3), 0, 0.1, 0.3), 0.1);

  playback.Stop();
  // Stop deletes the temporary file and turns off the restart timer.
  EXPECT_TRUE(QDir(platform::TempFolder()).entryList(QDir::Files).isEmpty());
  EXPECT_EQ(m_engine.PlayerLoopInterval(), 0);
}

TEST_F(SoundPlayback, APreviewInAnotherWindowEndsThisOneWithoutCrossTalk) {
  const model::CSound first = Sound(ToneWave(1000, 0.5), 0, ".wav");
  model::CSound second = Sound(ToneWave(1000, 0.5), 0, ".wav");
  second.s_volume = 0.5;
  CSoundPlayback firstWindow(m_engine);
  CSoundPlayback secondWindow(m_engine);
  firstWindow.Play(first);
  // Playing in the second window ends the first, since both share the one engine.
  secondWindow.Play(second);
  EXPECT_FALSE(firstWindow.Playing());
  EXPECT_TRUE(secondWindow.Playing());
  const double before = Rms(Render(0.2), 0, 0.05, 0.2);

  // The first window's slot number now names the second window's sample.
  firstWindow.ApplyVolume(first);
  EXPECT_NEAR(Rms(Render(0.2), 0, 0.05, 0.2), before, 1e-6);
  firstWindow.Stop();
  EXPECT_TRUE(secondWindow.Playing());
  EXPECT_NEAR(Rms(Render(0.2), 0, 0.05, 0.2), before, 1e-6);
}

TEST_F(SoundPlayback, WithoutDataNothingPlays) {
  model::CSound snd;
  CSoundPlayback playback(m_engine);
  // A sound with no stream plays nothing, and the engine is not shut down as Stop would do.
  playback.Play(snd);
  EXPECT_FALSE(playback.Playing());
  EXPECT_TRUE(m_engine.HasDevice());
}

}  // namespace
}  // namespace shell
