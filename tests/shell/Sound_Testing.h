#pragma once

// Sounds made at test time for the tests of the sound preview and the sound window.

#include "model/Support_Stream.h"
#include "shell/Sound_Preview.h"

#include <QByteArray>

#include <cmath>
#include <cstdint>
#include <numbers>

namespace shell {

inline constexpr int kTestRate = 48000;

// A 16-bit PCM wave file of `seconds` of a sine tone at `frequency` and `amplitude`, the same
// on every channel; a `burst` shorter than the file leaves silence after it.
inline QByteArray ToneWave(double frequency, double seconds, double amplitude = 0.25,
                           int channels = 2, int rate = kTestRate, double burst = -1) {
  const int frames = static_cast<int>(seconds * rate);
  const int loud = burst < 0 ? frames : static_cast<int>(burst * rate);
  QByteArray data;
  for (int f = 0; f < frames; ++f) {
    const double value =
        f < loud ? amplitude * std::sin(2 * std::numbers::pi * frequency * f / rate) : 0.0;
    const auto sample = static_cast<std::int16_t>(std::lround(value * 32767));
    for (int c = 0; c < channels; ++c) {
      data.append(static_cast<char>(sample & 0xff));
      data.append(static_cast<char>((sample >> 8) & 0xff));
    }
  }
  model::CStream wave;
  wave.WriteBytes("RIFF", 4);
  wave.WriteInteger(static_cast<std::int32_t>(36 + data.size()));
  wave.WriteBytes("WAVEfmt ", 8);
  wave.WriteInteger(16);
  const std::uint16_t format[2] = {1, static_cast<std::uint16_t>(channels)};
  wave.WriteBytes(format, 4);
  wave.WriteInteger(rate);
  wave.WriteInteger(rate * channels * 2);
  const std::uint16_t layout[2] = {static_cast<std::uint16_t>(channels * 2), 16};
  wave.WriteBytes(layout, 4);
  wave.WriteBytes("data", 4);
  wave.WriteInteger(static_cast<std::int32_t>(data.size()));
  wave.WriteBytes(data.constData(), static_cast<std::size_t>(data.size()));
  return QByteArray(reinterpret_cast<const char*>(wave.Data()),
                    static_cast<qsizetype>(wave.Size()));
}

// Rendered on demand, so tests hear the sound without a sound card, faster than real time.
inline RSoundOutput Loopback() {
  RSoundOutput output;
  output.loopback = true;
  output.rate = kTestRate;
  return output;
}

}  // namespace shell
