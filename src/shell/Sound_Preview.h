#pragma once

#include <QObject>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class QTimer;

namespace model {
class CSound;
class CStream;
}  // namespace model

namespace shell {

// The levels of the preview in hundredths of a decibel, as the sound window and stored games
// speak of them. Halves round to the even neighbour.
// 0 for full volume down to -9600 for silence.
std::int32_t SampleVolumeMillibels(double volume);
// -10000 full left .. 10000 full right.
std::int32_t SamplePanValue(double pan);
// -10000 .. 1000: full volume lifts the preview by 10 dB.
std::int32_t MasterVolumeMillibels(double volume);
// 10^(mB/2000); -9600 and below are silence.
double GainOfMillibels(std::int32_t millibels);
// The pan law: the side away from the pan is lowered by |pan| hundredths of a decibel, the other
// stays at full level.
struct RPanGains {
  double left;
  double right;
};
RPanGains PanGains(std::int32_t pan);

// Where the engine's sound goes.
struct RSoundOutput {
  // Renders only when asked (Render), at `rate`, for tests and measurements; no sound card
  // is needed.
  bool loopback = false;
  // The output device by name; empty for the system's default.
  QString device;
  // The rate of the loopback device and of synthesised MIDI.
  int rate = 44100;
  QString soundFont;
};

// The sound preview: a table of loaded samples played through OpenAL Soft, each with its own
// source, volume, pan and EFX effects, and one plain player for the samples of kind 3 that a
// timer restarts when they loop. Slots are indices into the table and are reused when freed;
// every operation given a slot that is outside the table or free does nothing.
//
// Kinds: 0 normal sound and 1 background music play in stereo with the pan law applied to the
// samples; 2 plays as one point in space in front of the listener, which the pan moves from
// left to right; 3 plays from a file without effects, volume or pan.
class CSoundPreview : public QObject {
  Q_OBJECT

 public:
  // The effect bits in the order the effects are applied; the sound window offers the first
  // four and the reverb.
  enum Effect : std::int32_t {
    kChorus = 0x01,
    kEcho = 0x02,
    kFlanger = 0x04,
    kGargle = 0x08,
    kReverb = 0x10,
    kCompressor = 0x20,
    kEqualizer = 0x40,
    kDistortion = 0x80,
    kEnvironmentalReverb = 0x100,
  };
  static const std::vector<Effect>& EffectChain();

  explicit CSoundPreview(RSoundOutput output = {}, QObject* parent = nullptr);
  ~CSoundPreview() override;
  CSoundPreview(const CSoundPreview&) = delete;
  CSoundPreview& operator=(const CSoundPreview&) = delete;

  // Opens the output (shutting down first what is open). When no device opens, false is returned
  // and, the first time only, the user is told "No sound device detected. Sounds might not
  // play." (every Play opens the output anew); samples then fall to kind 3, which has nothing to
  // play through either.
  bool InitSound();
  void ShutdownSound();
  bool HasDevice() const;
  // Counts the starts of the engine, so that a holder of a slot can tell that a restart took
  // the slot away.
  int Generation() const { return m_generation; }

  // A slot, or -1 for a missing file. A file the decoders cannot take, or any file while there
  // is no device, gets a slot of kind 3 for the player.
  int LoadSampleFile(const QString& fname, int kind);
  // A slot, or -1 without a device or for bytes that do not decode: the player plays files
  // only.
  int LoadSampleMemory(const model::CStream& data, int kind);
  void PlaySample(int slot, bool loop);
  void StopSample(int slot);
  void FreeSample(int slot);
  void SetSampleVolume(int slot, double volume);
  void SetSamplePan(int slot, double pan);
  void SetSampleEffects(int slot, std::int32_t effects);
  void SetMasterVolume(double volume);

  // What a slot holds: its kind, or -1 for a free or invalid slot.
  int SampleKind(int slot) const;
  bool SamplePlaying(int slot) const;
  // The effects set on a slot, in the order they are applied.
  std::vector<Effect> SampleEffects(int slot) const;
  // The player's restart interval in milliseconds while a kind-3 sample loops, else 0.
  int PlayerLoopInterval() const;

  // Loopback output only: the next `frames` frames of interleaved stereo. Empty otherwise.
  std::vector<float> Render(int frames);
  int Rate() const;

 private:
  struct RDevice;
  struct RSlot;
  struct RPlayer;

  RSlot* ValidSlot(int slot) const;
  int MakeSlot(int kind);
  // Decodes and uploads into a slot of kind 0 to 2; false when the bytes do not decode.
  bool FillSlot(RSlot& slot, const std::uint8_t* data, std::size_t size);
  void UploadPanned(RSlot& slot);
  void ApplyGain(RSlot& slot);
  void PlayerTick();

  RSoundOutput m_output;
  std::unique_ptr<RDevice> m_device;
  std::vector<std::unique_ptr<RSlot>> m_slots;
  std::unique_ptr<RPlayer> m_player;
  QTimer* m_loopTimer = nullptr;
  double m_masterGain = 1.0;
  int m_generation = 0;
  bool m_toldNoDevice = false;
};

// One sound's preview in its window: plays the record's data looping with its effects, volume
// and pan, restarting the engine each time, and stops it again. Kind 3 goes through a file in
// the temporary folder, deleted when the preview stops. Windows share the engine: a preview
// started in another window ends this one, which then neither adjusts nor stops the other.
class CSoundPlayback {
 public:
  explicit CSoundPlayback(CSoundPreview& engine) : m_engine(engine) {}
  ~CSoundPlayback();
  CSoundPlayback(const CSoundPlayback&) = delete;
  CSoundPlayback& operator=(const CSoundPlayback&) = delete;

  // Nothing for a sound without data.
  void Play(const model::CSound& snd);
  void Stop();
  bool Playing() const;

  // While playing, the new value reaches the playing sample at once.
  void ApplyEffects(const model::CSound& snd);
  void ApplyVolume(const model::CSound& snd);
  void ApplyPan(const model::CSound& snd);

 private:
  CSoundPreview& m_engine;
  int m_soundid = -1;
  int m_generation = -1;
  QString m_fname;
};

}  // namespace shell
