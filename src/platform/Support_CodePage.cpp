#include "platform/Support_CodePage.h"

#include <QList>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <string>

#include <iconv.h>

namespace platform {

namespace {

constexpr int kDefaultCodePage = 1252;
constexpr int kUtf8CodePage = 65001;

// Code page 1252 from 0x80 to 0x9F; the rest of it is Latin-1. The five bytes Windows leaves
// undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) decode to the C1 controls of the same number, so
// every byte survives a round trip.
constexpr char16_t k1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

QString From1252(const QByteArray& bytes) {
  QString text(bytes.size(), Qt::Uninitialized);
  QChar* out = text.data();
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    *out++ = QChar(byte >= 0x80 && byte < 0xA0 ? k1252High[byte - 0x80] : char16_t{byte});
  }
  return text;
}

char Byte1252(char32_t c) {
  if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
    return static_cast<char>(c);
  }
  for (std::uint8_t i = 0; i < 32; ++i) {
    if (k1252High[i] == c) {
      return static_cast<char>(0x80 + i);
    }
  }
  return '?';
}

QByteArray To1252(const QString& text) {
  QByteArray bytes;
  bytes.reserve(text.size());
  for (const char32_t c : text.toUcs4()) {
    bytes.append(Byte1252(c));
  }
  return bytes;
}

// The system converter names the code pages it knows "CP" and the number.
std::string IconvName(int codePage) {
  return "CP" + std::to_string(codePage);
}

// Everything goes through UTF-32 in a fixed byte order, so one character is always four bytes
// and the text side never has to parse a multi-byte sequence after an error.
constexpr const char* kUnicodeName = "UTF-32LE";

class Converter {
 public:
  Converter(const std::string& to, const std::string& from)
      : m_handle(iconv_open(to.c_str(), from.c_str())) {}
  ~Converter() {
    if (IsOpen()) {
      iconv_close(m_handle);
    }
  }
  Converter(const Converter&) = delete;
  Converter& operator=(const Converter&) = delete;

  bool IsOpen() const { return m_handle != reinterpret_cast<iconv_t>(-1); }

  // Converts all of `input`. On input the converter cannot take, `replacement` is written and
  // `skip` bytes are passed over; a sequence cut short by the end of the input gives one
  // `replacement` and ends the conversion.
  QByteArray Run(const QByteArray& input, std::size_t skip, QByteArrayView replacement) const {
    QByteArray output(input.size() * 2 + 16, Qt::Uninitialized);
    qsizetype used = 0;
    char* in = const_cast<char*>(input.constData());
    std::size_t inLeft = static_cast<std::size_t>(input.size());
    // Every round finishes, grows the output or moves past the input it stopped at, so no error
    // keeps it going round. The last call, without input, writes what a converter holds back.
    bool flushing = false;
    for (;;) {
      char* out = output.data() + used;
      std::size_t outLeft = static_cast<std::size_t>(output.size() - used);
      const std::size_t result = flushing ? iconv(m_handle, nullptr, nullptr, &out, &outLeft)
                                          : iconv(m_handle, &in, &inLeft, &out, &outLeft);
      const int error = errno;
      used = out - output.data();
      if (result != static_cast<std::size_t>(-1)) {
        if (flushing) {
          break;
        }
        flushing = true;
        continue;
      }
      if (error == E2BIG) {
        output.resize(output.size() * 2);
        continue;
      }
      output.resize(used);
      output.append(replacement);
      used = output.size();
      output.resize(used + static_cast<qsizetype>(inLeft) * 2 + 16);
      if (error == EILSEQ && !flushing && inLeft >= skip) {
        in += skip;
        inLeft -= skip;
        continue;
      }
      // EINVAL (input cut short), a failed last call or anything unexpected: nothing after it
      // can be trusted.
      if (flushing) {
        break;
      }
      inLeft = 0;
      flushing = true;
    }
    output.resize(used);
    return output;
  }

 private:
  iconv_t m_handle;
};

QByteArray Utf32Bytes(const QString& text) {
  const QList<uint> characters = text.toUcs4();
  QByteArray bytes;
  bytes.reserve(characters.size() * 4);
  for (const char32_t c : characters) {
    for (int shift = 0; shift < 32; shift += 8) {
      bytes.append(static_cast<char>((c >> shift) & 0xFF));
    }
  }
  return bytes;
}

QString FromUtf32Bytes(const QByteArray& bytes) {
  QList<char32_t> characters;
  characters.reserve(bytes.size() / 4);
  for (qsizetype i = 0; i + 4 <= bytes.size(); i += 4) {
    char32_t c = 0;
    for (int k = 3; k >= 0; --k) {
      c = (c << 8) | static_cast<std::uint8_t>(bytes[i + k]);
    }
    characters.append(c);
  }
  return QString::fromUcs4(characters.constData(), characters.size());
}

bool IsBuiltIn(int codePage) {
  return codePage == 0 || codePage == kDefaultCodePage || codePage == kUtf8CodePage;
}

}  // namespace

QString FromCodePage(const QByteArray& bytes, int codePage) {
  if (codePage == kUtf8CodePage) {
    return QString::fromUtf8(bytes);
  }
  if (!IsBuiltIn(codePage)) {
    const Converter converter(kUnicodeName, IconvName(codePage));
    if (converter.IsOpen()) {
      static constexpr char kReplacement[] = {'\xFD', '\xFF', '\0', '\0'};
      return FromUtf32Bytes(converter.Run(bytes, 1, QByteArrayView(kReplacement, 4)));
    }
  }
  return From1252(bytes);
}

QByteArray ToCodePage(const QString& text, int codePage) {
  if (codePage == kUtf8CodePage) {
    return text.toUtf8();
  }
  if (!IsBuiltIn(codePage)) {
    const Converter converter(IconvName(codePage), kUnicodeName);
    if (converter.IsOpen()) {
      return converter.Run(Utf32Bytes(text), 4, "?");
    }
  }
  return To1252(text);
}

bool IsCodePageAvailable(int codePage) {
  if (IsBuiltIn(codePage)) {
    return true;
  }
  return Converter(kUnicodeName, IconvName(codePage)).IsOpen() &&
         Converter(IconvName(codePage), kUnicodeName).IsOpen();
}

}  // namespace platform
