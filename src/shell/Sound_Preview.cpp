/*
 * Previews sounds through OpenAL with the EFX extension. InitSound opens a real or loopback
 * device, keeps it and its context in RDevice and makes one shared player source; each loaded
 * sample takes a slot in m_slots, found again by index and reused once freed. Kinds 0 to 2 decode
 * into a source and buffer of their own, with the pan baked into stereo samples or, for kind 2,
 * set as a position; the multimedia kind only keeps a file name and is decoded at play time onto
 * the shared player source, looped by a QTimer. Every OpenAL call is made after Use makes this
 * engine's context current. CSoundPlayback restarts the engine for each sound and compares the
 * generation, which InitSound raises, to learn whether its sample still exists.
 */
#include "shell/Sound_Preview.h"

#include "model/Sound_Class.h"
#include "model/Support_Stream.h"
#include "platform/Platform_TempFolder.h"
#include "platform/Platform_Ui.h"
#include "platform/Support_Round.h"
#include "shell/Sound_Decode.h"

#include <QFile>
#include <QFileInfo>
#include <QTimer>

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <AL/efx.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace shell {

namespace {

// Millibel bounds: at or below kSilence the gain is 0, master volume is clamped to the range
// between the next two, and pan runs from -kPanRange to kPanRange.
constexpr std::int32_t kSilence = -9600;
constexpr std::int32_t kMasterMinimum = -10000;
constexpr std::int32_t kMasterMaximum = 1000;
constexpr std::int32_t kPanRange = 10000;
// Above the +10 dB that full master volume asks for.
constexpr ALfloat kMaxSourceGain = 4.0F;
// The multimedia player's limit on the names of the files it plays.
constexpr int kMaxPlayerName = 127;
// The sound's own effect bits are the first five of the preview's chain.
static_assert(static_cast<int>(CSoundPreview::kChorus) == model::CSound::kChorus &&
              static_cast<int>(CSoundPreview::kEcho) == model::CSound::kEcho &&
              static_cast<int>(CSoundPreview::kFlanger) == model::CSound::kFlanger &&
              static_cast<int>(CSoundPreview::kGargle) == model::CSound::kGargle &&
              static_cast<int>(CSoundPreview::kReverb) == model::CSound::kReverb);
// The multimedia kind is the highest kind MakeSlot keeps; any other value outside 0 to this is
// played as kind 0.
constexpr int kKindPlayer = model::CSound::kMultimedia;

const QString kNoDevice = QStringLiteral("No sound device detected. Sounds might not play.");

// The effect parameters follow the classic defaults of the effects they stand for, within what
// EFX allows: the echo's half-second delay becomes EFX's longest, the gargle's triangle a sine.
void SetUpEffect(ALuint effect, CSoundPreview::Effect kind) {
  // Each case sets the effect type first, since EFX parameters belong to the type chosen; the
  // compressor is only switched on and the environmental reverb keeps its type's defaults.
  switch (kind) {
    case CSoundPreview::kChorus:
      alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_CHORUS);
      alEffecti(effect, AL_CHORUS_WAVEFORM, AL_CHORUS_WAVEFORM_SINUSOID);
      alEffecti(effect, AL_CHORUS_PHASE, 90);
      alEffectf(effect, AL_CHORUS_RATE, 1.1F);
      alEffectf(effect, AL_CHORUS_DEPTH, 0.1F);
      alEffectf(effect, AL_CHORUS_FEEDBACK, 0.25F);
      alEffectf(effect, AL_CHORUS_DELAY, 0.016F);
      break;
    case CSoundPreview::kEcho:
      alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_ECHO);
      alEffectf(effect, AL_ECHO_DELAY, AL_ECHO_MAX_DELAY);
      alEffectf(effect, AL_ECHO_LRDELAY, 0.0F);
      alEffectf(effect, AL_ECHO_DAMPING, 0.0F);
      alEffectf(effect, AL_ECHO_FEEDBACK, 0.5F);
      alEffectf(effect, AL_ECHO_SPREAD, 0.0F);
      break;
    case CSoundPreview::kFlanger:
      alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_FLANGER);
      alEffecti(effect, AL_FLANGER_WAVEFORM, AL_FLANGER_WAVEFORM_SINUSOID);
      alEffecti(effect, AL_FLANGER_PHASE, 0);
      alEffectf(effect, AL_FLANGER_RATE, 0.25F);
      alEffectf(effect, AL_FLANGER_DEPTH, 1.0F);
      alEffectf(effect, AL_FLANGER_FEEDBACK, -0.5F);
      alEffectf(effect, AL_FLANGER_DELAY, 0.002F);
      break;
    case CSoundPreview::kGargle:
      alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_RING_MODULATOR);
      alEffectf(effect, AL_RING_MODULATOR_FREQUENCY, 20.0F);
      alEffectf(effect, AL_RING_MODULATOR_HIGHPASS_CUTOFF, 0.0F);
      alEffecti(effect, AL_RING_MODULATOR_WAVEFORM, 0);
      break;
    case CSoundPreview::kReverb:
      alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_REVERB);
      alEffectf(effect, AL_REVERB_DECAY_TIME, 1.0F);
      // Duller tails than this drive the reverb's damping filters below what they accept.
      alEffectf(effect, AL_REVERB_DECAY_HFRATIO, 0.5F);
      break;
    case CSoundPreview::kCompressor:
      alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_COMPRESSOR);
      alEffecti(effect, AL_COMPRESSOR_ONOFF, AL_TRUE);
      break;
    case CSoundPreview::kEqualizer:
      // The effect's copy is added to the dry sound, so the equaliser passes little of the low
      // and middle bands and the sum lifts the highs.
      alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_EQUALIZER);
      alEffectf(effect, AL_EQUALIZER_LOW_GAIN, AL_EQUALIZER_MIN_LOW_GAIN);
      alEffectf(effect, AL_EQUALIZER_LOW_CUTOFF, AL_EQUALIZER_MAX_LOW_CUTOFF);
      alEffectf(effect, AL_EQUALIZER_MID1_GAIN, AL_EQUALIZER_MIN_MID1_GAIN);
      alEffectf(effect, AL_EQUALIZER_MID1_CENTER, 1500.0F);
      alEffectf(effect, AL_EQUALIZER_MID1_WIDTH, AL_EQUALIZER_MAX_MID1_WIDTH);
      alEffectf(effect, AL_EQUALIZER_MID2_GAIN, 1.0F);
      alEffectf(effect, AL_EQUALIZER_HIGH_GAIN, 1.0F);
      break;
    case CSoundPreview::kDistortion:
      alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_DISTORTION);
      alEffectf(effect, AL_DISTORTION_EDGE, 0.15F);
      alEffectf(effect, AL_DISTORTION_GAIN, 0.126F);
      alEffectf(effect, AL_DISTORTION_LOWPASS_CUTOFF, 8000.0F);
      alEffectf(effect, AL_DISTORTION_EQCENTER, 2400.0F);
      alEffectf(effect, AL_DISTORTION_EQBANDWIDTH, 2400.0F);
      break;
    case CSoundPreview::kEnvironmentalReverb:
      alEffecti(effect, AL_EFFECT_TYPE, AL_EFFECT_EAXREVERB);
      break;
  }
}

// The samples of a file, read whole; none for a file that is missing, unreadable or larger
// than a stream can hold.
std::optional<RPcm> DecodeFile(const QString& fname, int midiRate, const QString& soundFont) {
  model::CStream bytes;
  if (!bytes.LoadFromFile(fname)) {
    return std::nullopt;
  }
  return DecodeSound(bytes.Data(), bytes.Size(), midiRate, soundFont);
}

// The byte count must fit ALsizei. The error state is cleared first, so the check after the call
// sees only this upload. One channel is sent as mono and any other count as stereo, so callers
// pass 1 or 2 channels.
bool Upload(ALuint buffer, const RPcm& pcm) {
  const std::size_t bytes = pcm.samples.size() * sizeof(float);
  if (bytes > static_cast<std::size_t>(std::numeric_limits<ALsizei>::max())) {
    return false;
  }
  alGetError();
  alBufferData(buffer, pcm.channels == 1 ? AL_FORMAT_MONO_FLOAT32 : AL_FORMAT_STEREO_FLOAT32,
               pcm.samples.data(), static_cast<ALsizei>(bytes), pcm.rate);
  return alGetError() == AL_NO_ERROR;
}

// A paused source, or a query that fails and leaves AL_STOPPED, counts as not playing.
bool SourcePlaying(ALuint source) {
  ALint state = AL_STOPPED;
  alGetSourcei(source, AL_SOURCE_STATE, &state);
  return state == AL_PLAYING;
}

}  // namespace

// Volume 0 to 1 maps to -9600 to 0 millibels; 0.5 gives 4800 - 9600 = -4800, and 0 gives kSilence.
std::int32_t SampleVolumeMillibels(double volume) {
  // A stored volume can be anything; it must not wrap around below the integer range.
  return std::max(platform::Round(volume * 9600.0),
                  std::numeric_limits<std::int32_t>::min() + 9600) -
         9600;
}

// Pan -1 to 1 maps to -10000 to 10000 and is not clamped here; PanGains and SetSamplePan clamp it.
std::int32_t SamplePanValue(double pan) {
  return platform::Round(pan * kPanRange);
}

// 0 gives -10000, 1 gives +1000 and 0.5 gives -4500; values out of range are clamped.
std::int32_t MasterVolumeMillibels(double volume) {
  return std::clamp(platform::Round(volume * 11000.0 - 10000.0), kMasterMinimum, kMasterMaximum);
}

// The gain is 10^(mB/2000): -2000 gives 0.1 and +1000 about 3.16, which stays under
// kMaxSourceGain.
double GainOfMillibels(std::int32_t millibels) {
  return millibels <= kSilence ? 0.0 : std::pow(10.0, millibels / 2000.0);
}

// The side the pan points away from is lowered by |pan| millibels and the other side stays at 1:
// pan 2000 gives left 0.1 and right 1, and pan 0 leaves both at 1.
RPanGains PanGains(std::int32_t pan) {
  const std::int32_t away = -std::abs(std::clamp(pan, -kPanRange, kPanRange));
  const double lowered = std::pow(10.0, away / 2000.0);
  return {pan > 0 ? lowered : 1.0, pan < 0 ? lowered : 1.0};
}

// `sends` holds the number of auxiliary sends the context actually granted. The destructor
// releases the context before destroying it if the context is current.
struct CSoundPreview::RDevice {
  ALCdevice* device = nullptr;
  ALCcontext* context = nullptr;
  int sends = 0;

  ~RDevice() {
    if (context != nullptr) {
      if (alcGetCurrentContext() == context) {
        alcMakeContextCurrent(nullptr);
      }
      alcDestroyContext(context);
    }
    if (device != nullptr) {
      alcCloseDevice(device);
    }
  }
  // Every call goes to the context of this engine, whichever engine spoke last.
  void Use() const {
    if (alcGetCurrentContext() != context) {
      alcMakeContextCurrent(context);
    }
  }
};

struct CSoundPreview::RSlot {
  bool inUse = false;
  int kind = 0;
  ALuint source = 0;
  ALuint buffer = 0;
  // Kinds 0 to 2: the samples as decoded, stereo for kinds 0 and 1, mono for kind 2; the
  // buffer holds them with the pan applied.
  RPcm pcm;
  std::int32_t volume = 0;
  std::int32_t pan = 0;
  std::vector<ALuint> effects;
  std::vector<ALuint> effectSlots;
  std::vector<CSoundPreview::Effect> applied;
  // Kind 3: the file the player plays.
  QString fileName;

  // Every send is detached before the slots are deleted, so the source holds no link to them.
  // Effects and effect slots are pushed in pairs, so the single size check covers both.
  void RemoveEffects(int sends) {
    for (int send = 0; send < sends; ++send) {
      alSource3i(source, AL_AUXILIARY_SEND_FILTER, AL_EFFECTSLOT_NULL, send, AL_FILTER_NULL);
    }
    if (!effectSlots.empty()) {
      alDeleteAuxiliaryEffectSlots(static_cast<ALsizei>(effectSlots.size()), effectSlots.data());
      alDeleteEffects(static_cast<ALsizei>(effects.size()), effects.data());
    }
    effectSlots.clear();
    effects.clear();
    applied.clear();
  }
  // Only a slot with a source owns OpenAL objects. Resetting to a default RSlot clears inUse,
  // which frees the index for MakeSlot.
  void Release(int sends) {
    if (source != 0) {
      alSourceStop(source);
      RemoveEffects(sends);
      alDeleteSources(1, &source);
      alDeleteBuffers(1, &buffer);
    }
    *this = RSlot();
  }
};

// The one source and buffer that every multimedia slot plays through. fileName names the file now
// loaded into the buffer and is empty while none is.
struct CSoundPreview::RPlayer {
  ALuint source = 0;
  ALuint buffer = 0;
  QString fileName;
};

// The order in which effects get sends; its size is also the number of sends InitSound asks for.
const std::vector<CSoundPreview::Effect>& CSoundPreview::EffectChain() {
  static const std::vector<Effect> chain = {kChorus,     kEcho,       kFlanger,
                                            kGargle,     kEqualizer,  kReverb,
                                            kCompressor, kDistortion, kEnvironmentalReverb};
  return chain;
}

CSoundPreview::CSoundPreview(RSoundOutput output, QObject* parent)
    : QObject(parent), m_output(std::move(output)), m_loopTimer(new QTimer(this)) {
  if (m_output.soundFont.isEmpty()) {
    m_output.soundFont = DefaultSoundFont();
  }
  // The timer rewinds the player to loop multimedia sounds.
  connect(m_loopTimer, &QTimer::timeout, this, &CSoundPreview::PlayerTick);
}

CSoundPreview::~CSoundPreview() {
  ShutdownSound();
}

// Shuts down first, and the generation rises even when opening fails, so a CSoundPlayback from
// before sees its sample gone. The attributes ask for one send per chain effect and switch HRTF
// off. A loopback device that cannot render stereo float at m_output.rate is closed, which makes
// the call fail. An empty device name opens the default device.
bool CSoundPreview::InitSound() {
  ShutdownSound();
  ++m_generation;
  auto device = std::make_unique<RDevice>();
  std::vector<ALCint> attributes = {
      ALC_MAX_AUXILIARY_SENDS, static_cast<ALCint>(EffectChain().size()), ALC_HRTF_SOFT, ALC_FALSE};
  if (m_output.loopback) {
    device->device = alcLoopbackOpenDeviceSOFT(nullptr);
    if (device->device != nullptr &&
        alcIsRenderFormatSupportedSOFT(device->device, m_output.rate, ALC_STEREO_SOFT,
                                       ALC_FLOAT_SOFT) == ALC_FALSE) {
      alcCloseDevice(device->device);
      device->device = nullptr;
    }
    attributes.insert(attributes.end(),
                      {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                       ALC_FLOAT_SOFT, ALC_FREQUENCY, m_output.rate});
  } else {
    const QByteArray name = m_output.device.toUtf8();
    device->device = alcOpenDevice(m_output.device.isEmpty() ? nullptr : name.constData());
  }
  attributes.push_back(0);
  // Without EFX no context is made, so the engine reports no device.
  if (device->device != nullptr && alcIsExtensionPresent(device->device, "ALC_EXT_EFX")) {
    device->context = alcCreateContext(device->device, attributes.data());
  }
  if (device->context == nullptr || alcMakeContextCurrent(device->context) == ALC_FALSE) {
    device.reset();
    // The warning is shown only once per engine, however often opening fails.
    if (!m_toldNoDevice) {
      m_toldNoDevice = true;
      platform::Ui::Current().Message(kNoDevice, platform::Ui::MessageKind::Warning);
    }
    return false;
  }
  ALCint sends = 0;
  // The context may grant fewer sends than were asked for; SetSampleEffects stops at this count.
  alcGetIntegerv(device->device, ALC_MAX_AUXILIARY_SENDS, 1, &sends);
  device->sends = sends;
  m_device = std::move(device);

  m_player = std::make_unique<RPlayer>();
  alGenSources(1, &m_player->source);
  alGenBuffers(1, &m_player->buffer);
  alSourcei(m_player->source, AL_SOURCE_RELATIVE, AL_TRUE);
  alSourcei(m_player->source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
  return true;
}

// The context is made current before the sources are deleted. With no device only the lists are
// cleared. The master gain goes back to 1.
void CSoundPreview::ShutdownSound() {
  m_loopTimer->stop();
  if (m_device) {
    m_device->Use();
    for (auto& slot : m_slots) {
      slot->Release(m_device->sends);
    }
    if (m_player) {
      alSourceStop(m_player->source);
      alDeleteSources(1, &m_player->source);
      alDeleteBuffers(1, &m_player->buffer);
    }
  }
  m_slots.clear();
  m_player.reset();
  m_device.reset();
  m_masterGain = 1.0;
}

bool CSoundPreview::HasDevice() const {
  return m_device != nullptr;
}

int CSoundPreview::Rate() const {
  return m_output.rate;
}

// Out-of-range and free indices give null. A valid slot also makes the context current, so callers
// can issue OpenAL calls right after.
CSoundPreview::RSlot* CSoundPreview::ValidSlot(int slot) const {
  if (slot < 0 || slot >= static_cast<int>(m_slots.size()) || !m_slots[slot]->inUse) {
    return nullptr;
  }
  if (m_device) {
    m_device->Use();
  }
  return m_slots[slot].get();
}

// The first free slot is reused before a new one is appended; slots are held by pointer, so
// growing the list moves none. Without a device every slot becomes the multimedia kind.
int CSoundPreview::MakeSlot(int kind) {
  auto free = std::find_if(m_slots.begin(), m_slots.end(),
                           [](const std::unique_ptr<RSlot>& s) { return !s->inUse; });
  if (free == m_slots.end()) {
    m_slots.push_back(std::make_unique<RSlot>());
    free = std::prev(m_slots.end());
  }
  RSlot& slot = **free;
  slot.inUse = true;
  // A kind this program does not know plays as a normal sound.
  const int known = kind >= 0 && kind <= kKindPlayer ? kind : 0;
  slot.kind = m_device ? known : kKindPlayer;
  return static_cast<int>(free - m_slots.begin());
}

// Kind 2 is made mono and placed straight ahead of the listener, because OpenAL positions only
// mono sources; the other kinds are stereo. If decoding fails, nothing is created and the slot
// stays in use. If the upload fails, Release deletes the source and buffer and frees the slot.
bool CSoundPreview::FillSlot(RSlot& slot, const std::uint8_t* data, std::size_t size) {
  auto pcm = DecodeSound(data, size, m_output.rate, m_output.soundFont);
  if (!pcm) {
    return false;
  }
  slot.pcm = WithChannels(std::move(*pcm), slot.kind == 2 ? 1 : 2);
  m_device->Use();
  alGenSources(1, &slot.source);
  alGenBuffers(1, &slot.buffer);
  alSourcef(slot.source, AL_MAX_GAIN, kMaxSourceGain);
  alSourcei(slot.source, AL_SOURCE_RELATIVE, AL_TRUE);
  if (slot.kind == 2) {
    alSource3f(slot.source, AL_POSITION, 0.0F, 0.0F, -1.0F);
  } else {
    // Stereo goes straight to the speakers; the pan law is then applied to the samples.
    alSourcei(slot.source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
  }
  if (!Upload(slot.buffer, slot.pcm)) {
    slot.Release(m_device->sends);
    return false;
  }
  alSourcei(slot.source, AL_BUFFER, static_cast<ALint>(slot.buffer));
  // The volume starts at 0 mB, so the first gain is just the master gain.
  ApplyGain(slot);
  return true;
}

// Gives -1 only when the path is not a file. A file that cannot be read or decoded falls back to
// the multimedia kind, which is decoded again at play time. inUse is set again because FillSlot's
// Release may have cleared it.
int CSoundPreview::LoadSampleFile(const QString& fname, int kind) {
  if (!QFileInfo(fname).isFile()) {
    return -1;
  }
  const int index = MakeSlot(kind);
  RSlot& slot = *m_slots[index];
  if (slot.kind != kKindPlayer) {
    model::CStream bytes;
    if (!bytes.LoadFromFile(fname) || !FillSlot(slot, bytes.Data(), bytes.Size())) {
      slot.inUse = true;
      slot.kind = kKindPlayer;
    }
  }
  if (slot.kind == kKindPlayer) {
    slot.fileName = fname;
  }
  return index;
}

// The multimedia kind is refused here because bytes in memory have no file name for the player.
int CSoundPreview::LoadSampleMemory(const model::CStream& data, int kind) {
  if (!m_device) {
    return -1;
  }
  const int index = MakeSlot(kind);
  RSlot& slot = *m_slots[index];
  if (slot.kind == kKindPlayer || !FillSlot(slot, data.Data(), data.Size())) {
    slot.Release(m_device->sends);
    return -1;
  }
  return index;
}

// The source is rewound, so playing again starts from the beginning.
void CSoundPreview::PlaySample(int index, bool loop) {
  RSlot* slot = ValidSlot(index);
  if (slot == nullptr) {
    return;
  }
  if (slot->kind != kKindPlayer) {
    if (slot->kind == 1) {
      // Background music is the one primary sound: a new one replaces the one playing.
      for (const auto& other : m_slots) {
        if (other.get() != slot && other->inUse && other->kind == 1) {
          alSourceStop(other->source);
        }
      }
    }
    alSourcei(slot->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
    alSourceRewind(slot->source);
    alSourcePlay(slot->source);
    return;
  }
  // Kinds 0 to 2 returned above; a multimedia slot is decoded whole from its file on every play,
  // into the shared player.
  if (slot->fileName.size() >= kMaxPlayerName) {
    platform::Ui::Current().Message(QStringLiteral("Music file name too long for player."),
                                    platform::Ui::MessageKind::Warning);
    return;
  }
  if (!m_player || !QFileInfo(slot->fileName).isFile()) {
    return;
  }
  // The buffer is detached so it can be refilled, and the old file name is cleared so StopSample
  // and SamplePlaying match only a file loaded successfully.
  alSourceStop(m_player->source);
  alSourcei(m_player->source, AL_BUFFER, 0);
  m_loopTimer->stop();
  m_player->fileName.clear();
  auto pcm = DecodeFile(slot->fileName, m_output.rate, m_output.soundFont);
  if (!pcm) {
    return;
  }
  const auto length = pcm->Milliseconds();
  if (!Upload(m_player->buffer, WithChannels(std::move(*pcm), 2))) {
    return;
  }
  m_player->fileName = slot->fileName;
  alSourcei(m_player->source, AL_BUFFER, static_cast<ALint>(m_player->buffer));
  alSourcePlay(m_player->source);
  if (loop) {
    // The loop restarts once per sound length: a 2.5 s sound gives a 2500 ms interval.
    m_loopTimer->start(length);
  }
}

void CSoundPreview::PlayerTick() {
  if (m_player && m_device) {
    m_device->Use();
    alSourceRewind(m_player->source);
    alSourcePlay(m_player->source);
  }
}

// The player is stopped only when it holds this slot's file, so slots with the same file name
// share it.
void CSoundPreview::StopSample(int index) {
  RSlot* slot = ValidSlot(index);
  if (slot == nullptr) {
    return;
  }
  if (slot->kind != kKindPlayer) {
    alSourceStop(slot->source);
  } else if (m_player && m_player->fileName == slot->fileName) {
    alSourceStop(m_player->source);
    m_loopTimer->stop();
  }
}

void CSoundPreview::FreeSample(int index) {
  RSlot* slot = ValidSlot(index);
  if (slot == nullptr) {
    return;
  }
  StopSample(index);
  // A multimedia slot has no source, so Release with 0 sends only resets it.
  slot->Release(m_device ? m_device->sends : 0);
}

// The sample gain is multiplied by the master gain: -2000 mB (0.1) at master +1000 (about 3.16)
// gives about 0.316, capped at AL_MAX_GAIN.
void CSoundPreview::ApplyGain(RSlot& slot) {
  const double gain = GainOfMillibels(slot.volume) * m_masterGain;
  alSourcef(slot.source, AL_GAIN, static_cast<ALfloat>(gain));
}

void CSoundPreview::SetSampleVolume(int index, double volume) {
  RSlot* slot = ValidSlot(index);
  if (slot == nullptr || slot->kind == kKindPlayer) {
    return;
  }
  slot->volume = SampleVolumeMillibels(volume);
  ApplyGain(*slot);
}

// The pan is applied to a copy, so pcm stays unpanned and repeated changes do not compound. The
// stride of 2 relies on kinds 0 and 1 being stereo.
void CSoundPreview::UploadPanned(RSlot& slot) {
  RPcm panned = slot.pcm;
  const RPanGains gains = PanGains(slot.pan);
  for (std::size_t i = 0; i + 1 < panned.samples.size(); i += 2) {
    panned.samples[i] *= static_cast<float>(gains.left);
    panned.samples[i + 1] *= static_cast<float>(gains.right);
  }
  // A buffer in use cannot be refilled: the source lets go of it and takes it back where it
  // was, so a pan change while playing goes on from the same place.
  const bool playing = SourcePlaying(slot.source);
  ALint offset = 0;
  alGetSourcei(slot.source, AL_SAMPLE_OFFSET, &offset);
  alSourceStop(slot.source);
  alSourcei(slot.source, AL_BUFFER, 0);
  Upload(slot.buffer, panned);
  alSourcei(slot.source, AL_BUFFER, static_cast<ALint>(slot.buffer));
  if (playing) {
    alSourcei(slot.source, AL_SAMPLE_OFFSET, offset);
    alSourcePlay(slot.source);
  }
}

void CSoundPreview::SetSamplePan(int index, double pan) {
  RSlot* slot = ValidSlot(index);
  if (slot == nullptr || slot->kind == kKindPlayer) {
    return;
  }
  slot->pan = SamplePanValue(pan);
  if (slot->kind == 2) {
    // Kind 2 is placed on a unit circle in front of the listener: pan 6000 gives x 0.6 and z -0.8.
    const double x = std::clamp(slot->pan, -kPanRange, kPanRange) / double{kPanRange};
    alSource3f(slot->source, AL_POSITION, static_cast<ALfloat>(x), 0.0F,
               static_cast<ALfloat>(-std::sqrt(1.0 - x * x)));
  } else {
    UploadPanned(*slot);
  }
}

// Old effects are removed first, so the bits given replace the set. Bits outside the chain are
// ignored, effects beyond the granted sends are skipped, and an effect whose objects fail to
// generate uses no send.
void CSoundPreview::SetSampleEffects(int index, std::int32_t effects) {
  RSlot* slot = ValidSlot(index);
  if (slot == nullptr || slot->kind == kKindPlayer) {
    return;
  }
  slot->RemoveEffects(m_device->sends);
  // Each effect gets its own send in the chain's order; EFX mixes sends side by side.
  int send = 0;
  for (const Effect effect : EffectChain()) {
    if ((effects & effect) == 0 || send >= m_device->sends) {
      continue;
    }
    ALuint object = 0;
    ALuint effectSlot = 0;
    alGetError();
    alGenEffects(1, &object);
    alGenAuxiliaryEffectSlots(1, &effectSlot);
    if (alGetError() != AL_NO_ERROR) {
      continue;
    }
    slot->effects.push_back(object);
    slot->effectSlots.push_back(effectSlot);
    slot->applied.push_back(effect);
    SetUpEffect(object, effect);
    alAuxiliaryEffectSloti(effectSlot, AL_EFFECTSLOT_EFFECT, static_cast<ALint>(object));
    alSource3i(slot->source, AL_AUXILIARY_SEND_FILTER, static_cast<ALint>(effectSlot), send,
               AL_FILTER_NULL);
    ++send;
  }
}

// The gain is kept even without a device and is used by each later ApplyGain until ShutdownSound
// resets it; the player source is not affected.
void CSoundPreview::SetMasterVolume(double volume) {
  m_masterGain = GainOfMillibels(MasterVolumeMillibels(volume));
  if (!m_device) {
    return;
  }
  m_device->Use();
  for (const auto& slot : m_slots) {
    if (slot->inUse && slot->kind != kKindPlayer) {
      ApplyGain(*slot);
    }
  }
}

int CSoundPreview::SampleKind(int index) const {
  const RSlot* slot = ValidSlot(index);
  return slot != nullptr ? slot->kind : -1;
}

bool CSoundPreview::SamplePlaying(int index) const {
  const RSlot* slot = ValidSlot(index);
  if (slot == nullptr) {
    return false;
  }
  if (slot->kind == kKindPlayer) {
    return m_player && m_player->fileName == slot->fileName && SourcePlaying(m_player->source);
  }
  return SourcePlaying(slot->source);
}

// Lists the effects actually attached, which can be fewer than those asked for.
std::vector<CSoundPreview::Effect> CSoundPreview::SampleEffects(int index) const {
  const RSlot* slot = ValidSlot(index);
  return slot != nullptr ? slot->applied : std::vector<Effect>{};
}

// 0 while the player is not looping.
int CSoundPreview::PlayerLoopInterval() const {
  return m_loopTimer->isActive() ? m_loopTimer->interval() : 0;
}

// Only a loopback engine renders. The output is interleaved stereo float at m_output.rate, two
// values per frame.
std::vector<float> CSoundPreview::Render(int frames) {
  if (!m_device || !m_output.loopback || frames <= 0) {
    return {};
  }
  std::vector<float> out(static_cast<std::size_t>(frames) * 2);
  alcRenderSamplesSOFT(m_device->device, out.data(), frames);
  return out;
}

CSoundPlayback::~CSoundPlayback() {
  Stop();
}

// The engine restarts for each sound at full master volume, and the sound always loops. If loading
// fails, m_soundid is -1, so the Apply calls and PlaySample do nothing. A multimedia sound is
// written to a temporary file with its extension and played through the player.
void CSoundPlayback::Play(const model::CSound& snd) {
  if (!snd.HasData()) {
    return;
  }
  Stop();
  m_engine.InitSound();
  m_engine.SetMasterVolume(1.0);
  // Recorded after InitSound, so any later restart of the engine makes Playing false.
  m_generation = m_engine.Generation();
  if (snd.s_kind == model::CSound::kMultimedia) {
    m_fname = platform::TempFileName(snd.SafeExtension());
    if (!snd.s_sound->SaveToFile(m_fname)) {
      m_fname.clear();
      return;
    }
    m_soundid = m_engine.LoadSampleFile(m_fname, kKindPlayer);
  } else {
    m_soundid = m_engine.LoadSampleMemory(*snd.s_sound, snd.s_kind);
    ApplyEffects(snd);
    ApplyVolume(snd);
    ApplyPan(snd);
  }
  m_engine.PlaySample(m_soundid, true);
}

// True while the sample is loaded in the current engine generation, whether or not it is sounding.
bool CSoundPlayback::Playing() const {
  return m_soundid >= 0 && m_generation == m_engine.Generation();
}

// The engine is shut down only if this playback's generation is still current, so a newer user's
// sounds survive; the temporary file is removed either way.
void CSoundPlayback::Stop() {
  if (Playing()) {
    m_engine.ShutdownSound();
  }
  m_soundid = -1;
  if (!m_fname.isEmpty()) {
    QFile::remove(m_fname);
    m_fname.clear();
  }
}

void CSoundPlayback::ApplyEffects(const model::CSound& snd) {
  if (!Playing()) {
    return;
  }
  m_engine.SetSampleEffects(m_soundid, snd.s_effects);
}

void CSoundPlayback::ApplyVolume(const model::CSound& snd) {
  if (!Playing()) {
    return;
  }
  m_engine.SetSampleVolume(m_soundid, snd.s_volume);
}

void CSoundPlayback::ApplyPan(const model::CSound& snd) {
  if (!Playing()) {
    return;
  }
  m_engine.SetSamplePan(m_soundid, snd.s_pan);
}

}  // namespace shell
