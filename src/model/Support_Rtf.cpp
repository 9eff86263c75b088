#include "model/Support_Rtf.h"

#include "platform/Support_Round.h"

#include <QColor>
#include <QFont>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>

#include <algorithm>
#include <vector>

namespace model {

namespace {

// Indents are kept in pixels of 96 per inch; RTF counts 1440 twips per inch.
constexpr double kTwipsPerPixel = 15.0;
// The sizes a rich-edit control accepts, in half points.
constexpr int kMinHalfPoints = 2;
constexpr int kMaxHalfPoints = 3276;
// RTF's own default size, 12 points.
constexpr int kDefaultHalfPoints = 24;

struct RRunState {
  int font = 0;
  int halfPoints = kDefaultHalfPoints;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  int color = 0;
  int highlight = 0;
};

class CRtfWriter {
 public:
  explicit CRtfWriter(const QTextDocument& document) : m_document(document) {}

  QByteArray Write() {
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
      if (block != m_document.begin()) {
        ControlWord("\\par");
      }
      WriteParagraph(block);
    }
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
      out += "{\\f" + QByteArray::number(static_cast<int>(i)) + "\\fnil\\fcharset0 " +
             Escaped(m_fonts[i]) + ";}";
    }
    out += "}\r\n{\\colortbl ;";
    for (const QRgb color : m_colors) {
      out += "\\red" + QByteArray::number(qRed(color)) + "\\green" +
             QByteArray::number(qGreen(color)) + "\\blue" + QByteArray::number(qBlue(color)) + ';';
    }
    out += "}\r\n\\viewkind4\\uc1";
    out += m_body;
    out += "}\r\n";
    return out;
  }

 private:
  void WriteParagraph(const QTextBlock& block) {
    const QTextBlockFormat format = block.blockFormat();
    ControlWord("\\pard");
    const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
    if (alignment & Qt::AlignHCenter) {
      ControlWord("\\qc");
    } else if (alignment & (Qt::AlignRight)) {
      ControlWord("\\qr");
    } else if (alignment & Qt::AlignJustify) {
      ControlWord("\\qj");
    }
    Measure("\\li", format.leftMargin() + format.indent() * m_document.indentWidth());
    Measure("\\ri", format.rightMargin());
    Measure("\\fi", format.textIndent());
    Measure("\\sb", format.topMargin());
    Measure("\\sa", format.bottomMargin());
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (fragment.isValid()) {
        WriteRun(fragment.charFormat(), fragment.text());
      }
    }
  }

  void Measure(const char* word, qreal pixels) {
    const std::int32_t twips = platform::Round(pixels * kTwipsPerPixel);
    if (twips != 0) {
      ControlWord(word + QByteArray::number(twips));
    }
  }

  void WriteRun(const QTextCharFormat& format, const QString& text) {
    const QFont font = format.font().resolve(m_document.defaultFont());
    RRunState next;
    next.font = FontIndex(font.family());
    const double points =
        font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96.0;
    next.halfPoints = std::clamp(platform::Round(points * 2), kMinHalfPoints, kMaxHalfPoints);
    next.bold = font.weight() >= QFont::DemiBold;
    next.italic = font.italic();
    next.underline = font.underline();
    next.strike = font.strikeOut();
    next.color =
        format.foreground().style() == Qt::NoBrush ? 0 : ColorIndex(format.foreground().color());
    next.highlight =
        format.background().style() == Qt::NoBrush ? 0 : ColorIndex(format.background().color());
    SwitchTo(next);
    WriteText(text);
  }

  void SwitchTo(const RRunState& next) {
    if (next.font != m_state.font) {
      ControlWord("\\f" + QByteArray::number(next.font));
    }
    if (next.halfPoints != m_state.halfPoints) {
      ControlWord("\\fs" + QByteArray::number(next.halfPoints));
    }
    Toggle("\\b", m_state.bold, next.bold);
    Toggle("\\i", m_state.italic, next.italic);
    if (next.underline != m_state.underline) {
      ControlWord(next.underline ? "\\ul" : "\\ulnone");
    }
    Toggle("\\strike", m_state.strike, next.strike);
    if (next.color != m_state.color) {
      ControlWord("\\cf" + QByteArray::number(next.color));
    }
    if (next.highlight != m_state.highlight) {
      ControlWord("\\highlight" + QByteArray::number(next.highlight));
    }
    m_state = next;
  }

  void Toggle(const char* word, bool was, bool now) {
    if (was != now) {
      ControlWord(now ? QByteArray(word) : QByteArray(word) + '0');
    }
  }

  void WriteText(const QString& text) {
    for (const QChar c : text) {
      const char16_t unit = c.unicode();
      if (unit == u'\t') {
        ControlWord("\\tab");
      } else if (unit == QChar::LineSeparator || unit == u'\n') {
        ControlWord("\\line");
      } else if (unit == QChar::Nbsp) {
        Symbol("\\~");
      } else if (unit == QChar::ObjectReplacementCharacter) {
        continue;
      } else if (unit == u'\\' || unit == u'{' || unit == u'}') {
        Symbol(QByteArray(1, '\\') + static_cast<char>(unit));
      } else if (unit >= 0x20 && unit < 0x7f) {
        Literal(static_cast<char>(unit));
      } else {
        // A surrogate pair is written as its two halves, as rich-edit controls read it.
        Symbol("\\u" + QByteArray::number(static_cast<std::int16_t>(unit)) + "\\'3f");
      }
    }
  }

  void ControlWord(const QByteArray& word) {
    m_body += word;
    m_needDelimiter = true;
  }
  void Symbol(const QByteArray& symbol) {
    m_body += symbol;
    m_needDelimiter = false;
  }
  void Literal(char c) {
    if (m_needDelimiter) {
      m_body += ' ';
      m_needDelimiter = false;
    }
    m_body += c;
  }

  // A name in a table: the same escapes as text, without line breaks.
  static QByteArray Escaped(const QString& name) {
    QByteArray out;
    for (const QChar c : name) {
      const char16_t unit = c.unicode();
      if (unit == u'\\' || unit == u'{' || unit == u'}' || unit == u';') {
        out += "\\'" + QByteArray::number(unit, 16);
      } else if (unit >= 0x20 && unit < 0x7f) {
        out += static_cast<char>(unit);
      } else {
        out += "\\u" + QByteArray::number(static_cast<std::int16_t>(unit)) + "\\'3f";
      }
    }
    return out;
  }

  int FontIndex(const QString& family) {
    const auto found = std::find(m_fonts.begin(), m_fonts.end(), family);
    if (found != m_fonts.end()) {
      return static_cast<int>(found - m_fonts.begin());
    }
    m_fonts.push_back(family);
    return static_cast<int>(m_fonts.size()) - 1;
  }

  // Entry 0 of the table is "auto"; the colours follow from 1.
  int ColorIndex(const QColor& color) {
    const QRgb rgb = color.rgb() & RGB_MASK;
    const auto found = std::find(m_colors.begin(), m_colors.end(), rgb);
    if (found != m_colors.end()) {
      return static_cast<int>(found - m_colors.begin()) + 1;
    }
    m_colors.push_back(rgb);
    return static_cast<int>(m_colors.size());
  }

  const QTextDocument& m_document;
  std::vector<QString> m_fonts;
  std::vector<QRgb> m_colors;
  RRunState m_state;
  QByteArray m_body;
  bool m_needDelimiter = false;
};

}  // namespace

QByteArray WriteRtf(const QTextDocument& document) {
  return CRtfWriter(document).Write();
}

}  // namespace model
