#include "model/Support_Rtf.h"

#include "imaging/Bitmap32_Class.h"
#include "imaging/Bitmap32_Files.h"
#include "model/Font_Glyphs.h"
#include "platform/Support_CodePage.h"
#include "platform/Support_Round.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextFragment>
#include <QTextList>
#include <QUrl>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <utility>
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
// The room left of a list item's text where readers without lists put the bullet: a quarter
// inch.
constexpr int kBulletHangTwips = 360;
// The symbol-font code of the bullet glyph.
constexpr char kSymbolBullet[] = "\\'B7";
// Paragraph measures beyond 22 inches are no layout anyone made; larger ones would only make
// the page's layout work through lines a few pixels wide.
constexpr int kMaxMeasureTwips = 32767;
// A picture shown wider or taller than this is taken as a damaged size.
constexpr double kMaxShownSide = 16384;

// The image resource of the document that holds the picture read as the number-th.
QString PictureName(int number) {
  return QStringLiteral("rtf-picture:%1").arg(number);
}

// ---- Writing ------------------------------------------------------------------------------------

struct RRunState {
  int font = 0;
  int halfPoints = kDefaultHalfPoints;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  int color = 0;
  int highlight = 0;
  QTextCharFormat::VerticalAlignment vertical = QTextCharFormat::AlignNormal;
};

// The font table entry: a family and the Windows charset its text is written in.
struct RFontKey {
  QString family;
  int charset = 0;
  friend bool operator==(const RFontKey&, const RFontKey&) = default;
};

struct RFontKeyHash {
  std::size_t operator()(const RFontKey& key) const {
    return qHash(key.family) ^ static_cast<std::size_t>(key.charset);
  }
};

// The font of bullets in readers without lists, in its own charset.
const RFontKey kBulletFont = {QStringLiteral("Symbol"), 2};

// The numbering words of the old list levels for the styles both sides know; null for bullets.
const char* NumberingWord(QTextListFormat::Style style) {
  switch (style) {
    case QTextListFormat::ListDecimal:
      return "\\pndec";
    case QTextListFormat::ListLowerAlpha:
      return "\\pnlcltr";
    case QTextListFormat::ListUpperAlpha:
      return "\\pnucltr";
    case QTextListFormat::ListLowerRoman:
      return "\\pnlcrm";
    case QTextListFormat::ListUpperRoman:
      return "\\pnucrm";
    default:
      return nullptr;
  }
}

// The number of a list item as readers without lists show it. Counted here rather than asked
// of the list, which looks for the item from its start.
QString ItemNumber(QTextListFormat::Style style, int number) {
  if (style == QTextListFormat::ListLowerAlpha || style == QTextListFormat::ListUpperAlpha) {
    const char16_t a = style == QTextListFormat::ListLowerAlpha ? u'a' : u'A';
    QString letters;
    for (int n = number; n > 0; n = (n - 1) / 26) {
      letters.prepend(QChar(static_cast<char16_t>(a + (n - 1) % 26)));
    }
    return letters;
  }
  if ((style == QTextListFormat::ListLowerRoman || style == QTextListFormat::ListUpperRoman) &&
      number < 4000) {
    static constexpr std::pair<int, const char*> kNumerals[] = {
        {1000, "m"}, {900, "cm"}, {500, "d"}, {400, "cd"}, {100, "c"}, {90, "xc"}, {50, "l"},
        {40, "xl"},  {10, "x"},   {9, "ix"},  {5, "v"},    {4, "iv"},  {1, "i"}};
    QString roman;
    int rest = number;
    for (const auto& [value, numeral] : kNumerals) {
      for (; rest >= value; rest -= value) {
        roman += QLatin1String(numeral);
      }
    }
    return style == QTextListFormat::ListUpperRoman ? roman.toUpper() : roman;
  }
  return QString::number(number);
}

// The pixels of a picture as they are, without the alpha fix-up of device bitmaps: a picture
// that is transparent everywhere stays so.
imaging::TBitmap32 BitmapOf(const QImage& image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  imaging::TBitmap32 bitmap;
  bitmap.s_w = argb.width();
  bitmap.s_h = argb.height();
  const auto width = static_cast<std::size_t>(argb.width());
  bitmap.s_data.resize(width * static_cast<std::size_t>(argb.height()));
  for (int y = 0; y < argb.height(); ++y) {
    std::memcpy(bitmap.s_data.data() + width * static_cast<std::size_t>(y), argb.constScanLine(y),
                width * sizeof(imaging::TColor32));
  }
  return bitmap;
}

class CRtfWriter {
 public:
  explicit CRtfWriter(const QTextDocument& document) : m_document(document) {}

  QByteArray Write() {
    RegisterFonts();
    // A reader takes a final "\par" as the end of the last paragraph rather than the start of
    // another, so the last paragraph needs one only to be kept when it is empty.
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
      const bool empty = WriteParagraph(block);
      if (empty || block.next().isValid()) {
        ControlWord("\\par");
      }
    }
    QByteArray out = "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl";
    for (std::size_t i = 0; i < m_fonts.size(); ++i) {
      out += "{\\f" + QByteArray::number(static_cast<int>(i)) + "\\fnil\\fcharset" +
             QByteArray::number(m_fonts[i].charset) + ' ' + Escaped(m_fonts[i].family) + ";}";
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
  // The table lists the text's fonts in the order of their first use, and the bullets' symbol
  // font after them, so that it never becomes the default font.
  void RegisterFonts() {
    bool bullets = false;
    for (QTextBlock block = m_document.begin(); block.isValid(); block = block.next()) {
      const QTextList* list = block.textList();
      bullets = bullets || (list != nullptr && NumberingWord(list->format().style()) == nullptr);
      bool empty = true;
      for (auto it = block.begin(); !it.atEnd(); ++it) {
        if (!it.fragment().isValid()) {
          continue;
        }
        const QTextCharFormat format = it.fragment().charFormat();
        empty = false;
        if (!format.isImageFormat()) {
          StateOf(format);
        }
      }
      if (empty) {
        StateOf(block.charFormat());
      }
    }
    if (bullets) {
      FontIndex(kBulletFont);
    }
  }

  // Whether the paragraph is empty.
  bool WriteParagraph(const QTextBlock& block) {
    const QTextBlockFormat format = block.blockFormat();
    ControlWord("\\pard");
    const QTextList* list = block.textList();
    if (list != nullptr) {
      WriteListItem(*list);
    }
    const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
    if (alignment & Qt::AlignHCenter) {
      ControlWord("\\qc");
    } else if (alignment & (Qt::AlignRight)) {
      ControlWord("\\qr");
    } else if (alignment & Qt::AlignJustify) {
      ControlWord("\\qj");
    }
    // A list's own indent moves its items as much as the paragraph's.
    const int indent = format.indent() + (list != nullptr ? list->format().indent() : 0);
    Measure("\\li", format.leftMargin() + indent * m_document.indentWidth());
    Measure("\\ri", format.rightMargin());
    if (list != nullptr) {
      // The bullet hangs left of the text, where the first line would start without one.
      const std::int32_t first = platform::Round(format.textIndent() * kTwipsPerPixel);
      ControlWord("\\fi" + QByteArray::number(first > 0 ? first : -kBulletHangTwips));
    } else {
      Measure("\\fi", format.textIndent());
    }
    Measure("\\sb", format.topMargin());
    Measure("\\sa", format.bottomMargin());
    bool empty = true;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      if (!fragment.isValid()) {
        continue;
      }
      empty = false;
      const QTextCharFormat charFormat = fragment.charFormat();
      if (charFormat.isImageFormat()) {
        WritePictures(charFormat.toImageFormat(), fragment.text());
      } else {
        WriteRun(charFormat, fragment.text());
      }
    }
    // The mark of an empty line carries its height.
    if (empty) {
      SwitchTo(StateOf(block.charFormat()));
    }
    return empty;
  }

  // The old form of a list level, for readers that know it, after the bullet or number as text
  // for those that do not.
  void WriteListItem(const QTextList& list) {
    const char* numbering = NumberingWord(list.format().style());
    if (numbering == nullptr) {
      const QByteArray symbol = QByteArray::number(FontIndex(kBulletFont));
      Symbol("{\\pntext\\f" + symbol + kSymbolBullet);
      ControlWord("\\tab");
      Symbol("}{\\*\\pn\\pnlvlblt\\pnf" + symbol + "\\pnindent0{\\pntxtb" + kSymbolBullet + "}}");
      return;
    }
    Symbol("{\\pntext");
    m_needDelimiter = true;
    WriteText(ItemNumber(list.format().style(), ++m_listItems[&list]) + QLatin1Char('.'));
    ControlWord("\\tab");
    Symbol(QByteArray("}{\\*\\pn\\pnlvlbody\\pnindent0\\pnstart1") + numbering + "{\\pntxta.}}");
  }

  void Measure(const char* word, qreal pixels) {
    const std::int32_t twips = platform::Round(pixels * kTwipsPerPixel);
    if (twips != 0) {
      ControlWord(word + QByteArray::number(twips));
    }
  }

  RRunState StateOf(const QTextCharFormat& format) {
    const QFont font = format.font().resolve(m_document.defaultFont());
    RRunState state;
    state.font = FontIndex({font.family(), 0});
    const double points =
        font.pointSizeF() > 0 ? font.pointSizeF() : font.pixelSize() * 72.0 / 96.0;
    state.halfPoints = std::clamp(platform::Round(points * 2), kMinHalfPoints, kMaxHalfPoints);
    state.bold = font.weight() >= QFont::DemiBold;
    state.italic = font.italic();
    state.underline = font.underline();
    state.strike = font.strikeOut();
    state.color =
        format.foreground().style() == Qt::NoBrush ? 0 : ColorIndex(format.foreground().color());
    state.highlight =
        format.background().style() == Qt::NoBrush ? 0 : ColorIndex(format.background().color());
    const QTextCharFormat::VerticalAlignment vertical = format.verticalAlignment();
    if (vertical == QTextCharFormat::AlignSuperScript ||
        vertical == QTextCharFormat::AlignSubScript) {
      state.vertical = vertical;
    }
    return state;
  }

  void WriteRun(const QTextCharFormat& format, const QString& text) {
    SwitchTo(StateOf(format));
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
    if (next.vertical != m_state.vertical) {
      ControlWord(next.vertical == QTextCharFormat::AlignSuperScript ? "\\super"
                  : next.vertical == QTextCharFormat::AlignSubScript ? "\\sub"
                                                                     : "\\nosupersub");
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

  // Each picture of the fragment (one object character each) as a PNG at the size the
  // document shows it; a picture whose pixels the document cannot give is left out.
  void WritePictures(const QTextImageFormat& format, const QString& text) {
    const QImage image = ImageOf(format.name());
    if (image.isNull()) {
      return;
    }
    const std::vector<std::uint8_t> png = imaging::EncodePng(BitmapOf(image));
    if (png.empty()) {
      return;
    }
    // The size as the document's layout works it out: a missing side keeps the proportions.
    const bool hasWidth = format.hasProperty(QTextFormat::ImageWidth);
    const bool hasHeight = format.hasProperty(QTextFormat::ImageHeight);
    double width = hasWidth ? format.width() : image.width();
    double height = hasHeight ? format.height() : image.height();
    if (hasWidth && !hasHeight) {
      height = width * image.height() / image.width();
    } else if (hasHeight && !hasWidth) {
      width = height * image.width() / image.height();
    }
    QByteArray picture = "{\\pict\\pngblip\\picw" + QByteArray::number(image.width()) + "\\pich" +
                         QByteArray::number(image.height()) + "\\picwgoal" +
                         QByteArray::number(platform::Round(width * kTwipsPerPixel)) +
                         "\\pichgoal" +
                         QByteArray::number(platform::Round(height * kTwipsPerPixel)) + "\r\n";
    static constexpr char kHex[] = "0123456789abcdef";
    // Lines of 64 bytes, as the control writes them.
    for (std::size_t i = 0; i < png.size(); ++i) {
      picture += kHex[png[i] >> 4];
      picture += kHex[png[i] & 0xF];
      if (i % 64 == 63 && i + 1 < png.size()) {
        picture += "\r\n";
      }
    }
    picture += '}';
    for (const QChar c : text) {
      if (c == QChar::ObjectReplacementCharacter) {
        Symbol(picture);
      }
    }
  }

  QImage ImageOf(const QString& name) const {
    const QVariant resource = m_document.resource(QTextDocument::ImageResource, QUrl(name));
    switch (resource.typeId()) {
      case QMetaType::QImage:
        return resource.value<QImage>();
      case QMetaType::QPixmap:
        return resource.value<QPixmap>().toImage();
      case QMetaType::QByteArray: {
        const QByteArray bytes = resource.toByteArray();
        const auto* data = reinterpret_cast<const std::uint8_t*>(bytes.constData());
        const auto size = static_cast<std::size_t>(bytes.size());
        imaging::PictureFormat kind{};
        imaging::TBitmap32 bitmap;
        if (imaging::SniffPictureFormat(data, size, kind) &&
            imaging::DecodePicture(kind, data, size, bitmap)) {
          return bitmap.CreateBitmap();
        }
        return {};
      }
      default:
        return {};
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

  // A page read from a large file may have as many fonts and colours as runs: they are found
  // by hash.
  int FontIndex(const RFontKey& font) {
    const auto [found, added] = m_fontIndex.try_emplace(font, static_cast<int>(m_fonts.size()));
    if (added) {
      m_fonts.push_back(font);
    }
    return found->second;
  }

  // Entry 0 of the table is "auto"; the colours follow from 1.
  int ColorIndex(const QColor& color) {
    const QRgb rgb = color.rgb() & RGB_MASK;
    const auto [found, added] =
        m_colorIndex.try_emplace(rgb, static_cast<int>(m_colors.size()) + 1);
    if (added) {
      m_colors.push_back(rgb);
    }
    return found->second;
  }

  const QTextDocument& m_document;
  std::vector<RFontKey> m_fonts;
  std::unordered_map<RFontKey, int, RFontKeyHash> m_fontIndex;
  std::vector<QRgb> m_colors;
  std::unordered_map<QRgb, int> m_colorIndex;
  // The items of each list written so far.
  std::unordered_map<const QTextList*, int> m_listItems;
  RRunState m_state;
  QByteArray m_body;
  bool m_needDelimiter = false;
};

// ---- Reading ------------------------------------------------------------------------------------

// Every item added to a list costs as much as the items before it, so a longer list goes on in
// a new one; that shows only when its items are numbered.
constexpr int kMaxListItems = 256;
// A document finds a run's format among those of the same hash, and its hash leaves out the
// font family: every family more makes every run slower to add.
constexpr qsizetype kMaxFamilies = 256;
// Deeper groups are read as part of the group at this depth.
constexpr std::size_t kMaxGroupDepth = 256;
// No picture, and not all pictures of a page together, may hold more pixels than these.
constexpr std::int64_t kMaxPicturePixels = std::int64_t{1} << 24;
constexpr std::int64_t kMaxPagePixels = std::int64_t{1} << 26;
// The most pixels a byte of picture file can stand for: deflate packs at most 1032 bytes into
// one, at one bit a pixel; a JPEG codes every 8 x 8 block with at least one bit.
constexpr std::int64_t kPngPixelsPerByte = 1032 * 8;
constexpr std::int64_t kJpegPixelsPerByte = 64 * 8;

enum class EDestination : std::uint8_t {
  Text,
  Skip,
  FontTable,
  ColorTable,
  Picture,
  // An old-style list level: how the paragraph is bulleted or numbered.
  ListLevel,
  // "\upr": the 8-bit form is passed over, its "\ud" Unicode form read.
  UnicodePair,
};

struct RCharacters {
  // A font-table number; -1 for the default font.
  int font = -1;
  int halfPoints = kDefaultHalfPoints;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  int color = 0;
  int highlight = 0;
  QTextCharFormat::VerticalAlignment vertical = QTextCharFormat::AlignNormal;
  friend bool operator==(const RCharacters&, const RCharacters&) = default;
};

struct RParagraph {
  Qt::Alignment alignment = Qt::AlignLeft;
  // Twips.
  int left = 0;
  int right = 0;
  int first = 0;
  int before = 0;
  int after = 0;
  QTextListFormat::Style list = QTextListFormat::ListStyleUndefined;
};

struct RGroup {
  EDestination destination = EDestination::Text;
  RCharacters characters;
  RParagraph paragraph;
  // Fallback characters after each "\u".
  int fallback = 1;
};

struct RFontEntry {
  QString family;
  int codePage = 0;
  bool explicitCodePage = false;
  bool named = false;
};

struct RPicture {
  enum class EKind : std::uint8_t { Unknown, Png, Jpeg, Other };
  EKind kind = EKind::Unknown;
  QByteArray data;
  int high = -1;  // the first hex digit of a byte, until its second comes
  int goalWidth = 0;
  int goalHeight = 0;
  int scaleX = 100;
  int scaleY = 100;
};

enum class EWord : std::uint8_t {
  Unknown,
  // Destinations.
  FontTable,
  ColorTable,
  Picture,
  ListLevel,
  UnicodePair,
  UnicodeForm,
  Object,
  Shape,
  Footnote,
  Transparent,  // a group of the page's own text under another name (fields, results)
  Skipped,
  // Document.
  Ansi,
  Mac,
  Pc,
  Pca,
  AnsiCodePage,
  DefaultFont,
  FallbackCount,
  Unicode,
  Binary,
  // Font and colour tables.
  Font,
  Charset,
  CodePage,
  Red,
  Green,
  Blue,
  // Paragraphs.
  ParagraphDefaults,
  Paragraph,
  Line,
  Tab,
  Cell,
  Row,
  TableRow,
  AlignLeft,
  AlignCenter,
  AlignRight,
  AlignJustify,
  LeftIndent,
  RightIndent,
  FirstIndent,
  SpaceBefore,
  SpaceAfter,
  ListOverride,
  // Characters.
  Plain,
  Bold,
  Italic,
  Underline,
  UnderlineNone,
  Strike,
  FontSize,
  TextColor,
  Highlight,
  Subscript,
  Superscript,
  NoSuperSub,
  Up,
  Down,
  // Characters by name.
  Bullet,
  EmDash,
  EnDash,
  LeftQuote,
  RightQuote,
  LeftDoubleQuote,
  RightDoubleQuote,
  EmSpace,
  EnSpace,
  // List levels.
  LevelBullet,
  LevelBody,
  LevelContinue,
  NumberDecimal,
  NumberLowerLetter,
  NumberUpperLetter,
  NumberLowerRoman,
  NumberUpperRoman,
  // Pictures.
  Png,
  Jpeg,
  OtherPicture,
  GoalWidth,
  GoalHeight,
  ScaleX,
  ScaleY,
};

bool IsDestination(EWord word) {
  return word >= EWord::FontTable && word <= EWord::Skipped;
}

EWord Lookup(std::string_view name) {
  static const std::unordered_map<std::string_view, EWord> kWords = {
      {"fonttbl", EWord::FontTable},
      {"colortbl", EWord::ColorTable},
      {"pict", EWord::Picture},
      {"pn", EWord::ListLevel},
      {"upr", EWord::UnicodePair},
      {"ud", EWord::UnicodeForm},
      {"object", EWord::Object},
      {"shp", EWord::Shape},
      {"footnote", EWord::Footnote},
      {"field", EWord::Transparent},
      {"fldrslt", EWord::Transparent},
      {"result", EWord::Transparent},
      {"shppict", EWord::Transparent},
      {"shprslt", EWord::Transparent},
      // Text that is no part of the page, or the page's bullets again as text.
      {"pntext", EWord::Skipped},
      {"listtext", EWord::Skipped},
      {"pntxta", EWord::Skipped},
      {"pntxtb", EWord::Skipped},
      {"nonshppict", EWord::Skipped},
      {"fldinst", EWord::Skipped},
      {"stylesheet", EWord::Skipped},
      {"info", EWord::Skipped},
      {"header", EWord::Skipped},
      {"headerl", EWord::Skipped},
      {"headerr", EWord::Skipped},
      {"headerf", EWord::Skipped},
      {"footer", EWord::Skipped},
      {"footerl", EWord::Skipped},
      {"footerr", EWord::Skipped},
      {"footerf", EWord::Skipped},
      {"filetbl", EWord::Skipped},
      {"revtbl", EWord::Skipped},
      {"listtable", EWord::Skipped},
      {"listoverridetable", EWord::Skipped},
      {"rsidtbl", EWord::Skipped},
      {"xe", EWord::Skipped},
      {"tc", EWord::Skipped},
      {"objdata", EWord::Skipped},
      {"objclass", EWord::Skipped},
      {"falt", EWord::Skipped},
      {"panose", EWord::Skipped},
      {"template", EWord::Skipped},
      {"generator", EWord::Skipped},
      {"ansi", EWord::Ansi},
      {"mac", EWord::Mac},
      {"pc", EWord::Pc},
      {"pca", EWord::Pca},
      {"ansicpg", EWord::AnsiCodePage},
      {"deff", EWord::DefaultFont},
      {"uc", EWord::FallbackCount},
      {"u", EWord::Unicode},
      {"bin", EWord::Binary},
      {"f", EWord::Font},
      {"fcharset", EWord::Charset},
      {"cpg", EWord::CodePage},
      {"red", EWord::Red},
      {"green", EWord::Green},
      {"blue", EWord::Blue},
      {"pard", EWord::ParagraphDefaults},
      {"par", EWord::Paragraph},
      {"sect", EWord::Paragraph},
      {"page", EWord::Paragraph},
      {"line", EWord::Line},
      {"tab", EWord::Tab},
      {"cell", EWord::Cell},
      {"nestcell", EWord::Cell},
      {"row", EWord::Row},
      {"nestrow", EWord::Row},
      {"trowd", EWord::TableRow},
      {"ql", EWord::AlignLeft},
      {"qc", EWord::AlignCenter},
      {"qr", EWord::AlignRight},
      {"qj", EWord::AlignJustify},
      {"qd", EWord::AlignJustify},
      {"li", EWord::LeftIndent},
      {"lin", EWord::LeftIndent},
      {"ri", EWord::RightIndent},
      {"rin", EWord::RightIndent},
      {"fi", EWord::FirstIndent},
      {"sb", EWord::SpaceBefore},
      {"sa", EWord::SpaceAfter},
      {"ls", EWord::ListOverride},
      {"plain", EWord::Plain},
      {"b", EWord::Bold},
      {"i", EWord::Italic},
      {"ul", EWord::Underline},
      {"uld", EWord::Underline},
      {"uldash", EWord::Underline},
      {"uldashd", EWord::Underline},
      {"uldashdd", EWord::Underline},
      {"uldb", EWord::Underline},
      {"ulhwave", EWord::Underline},
      {"ulldash", EWord::Underline},
      {"ulth", EWord::Underline},
      {"ulthd", EWord::Underline},
      {"ulthdash", EWord::Underline},
      {"ulthdashd", EWord::Underline},
      {"ulthdashdd", EWord::Underline},
      {"ulthldash", EWord::Underline},
      {"ululdbwave", EWord::Underline},
      {"ulw", EWord::Underline},
      {"ulwave", EWord::Underline},
      {"ulnone", EWord::UnderlineNone},
      {"strike", EWord::Strike},
      {"striked", EWord::Strike},
      {"fs", EWord::FontSize},
      {"cf", EWord::TextColor},
      {"highlight", EWord::Highlight},
      {"cb", EWord::Highlight},
      {"sub", EWord::Subscript},
      {"super", EWord::Superscript},
      {"nosupersub", EWord::NoSuperSub},
      {"up", EWord::Up},
      {"dn", EWord::Down},
      {"bullet", EWord::Bullet},
      {"emdash", EWord::EmDash},
      {"endash", EWord::EnDash},
      {"lquote", EWord::LeftQuote},
      {"rquote", EWord::RightQuote},
      {"ldblquote", EWord::LeftDoubleQuote},
      {"rdblquote", EWord::RightDoubleQuote},
      {"emspace", EWord::EmSpace},
      {"enspace", EWord::EnSpace},
      {"pnlvlblt", EWord::LevelBullet},
      {"pnlvlbody", EWord::LevelBody},
      {"pnlvl", EWord::LevelBody},
      {"pnlvlcont", EWord::LevelContinue},
      {"pndec", EWord::NumberDecimal},
      {"pnlcltr", EWord::NumberLowerLetter},
      {"pnucltr", EWord::NumberUpperLetter},
      {"pnlcrm", EWord::NumberLowerRoman},
      {"pnucrm", EWord::NumberUpperRoman},
      {"pngblip", EWord::Png},
      {"jpegblip", EWord::Jpeg},
      {"wmetafile", EWord::OtherPicture},
      {"emfblip", EWord::OtherPicture},
      {"dibitmap", EWord::OtherPicture},
      {"wbitmap", EWord::OtherPicture},
      {"macpict", EWord::OtherPicture},
      {"pmmetafile", EWord::OtherPicture},
      {"picwgoal", EWord::GoalWidth},
      {"pichgoal", EWord::GoalHeight},
      {"picscalex", EWord::ScaleX},
      {"picscaley", EWord::ScaleY},
  };
  const auto found = kWords.find(name);
  return found == kWords.end() ? EWord::Unknown : found->second;
}

bool IsLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
int HexValue(char c) {
  if (IsDigit(c)) {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// Text bytes in a code page; ASCII alone reads the same in all of them.
QString Decode(const QByteArray& bytes, int codePage) {
  if (std::all_of(bytes.begin(), bytes.end(),
                  [](char c) { return static_cast<std::uint8_t>(c) < 0x80; })) {
    return QString::fromLatin1(bytes);
  }
  return platform::FromCodePage(bytes, codePage);
}

// Characters the page keeps: a document takes line feeds, paragraph separators and frame marks
// as its own structure and the object character as a picture, and control characters show as
// nothing in the control.
bool IsPageCharacter(char16_t c) {
  if (c < 0x20) {
    return c == u'\t';
  }
  return c != QChar::ParagraphSeparator && c != 0xFDD0 && c != 0xFDD1 &&
         c != QChar::ObjectReplacementCharacter;
}

std::uint32_t BigEndian(const std::uint8_t* p, int count) {
  std::uint32_t value = 0;
  for (int i = 0; i < count; ++i) {
    value = value << 8 | p[i];
  }
  return value;
}

// The size a PNG file declares in its header, read before any decoder allocates for it.
bool PngSize(const std::uint8_t* data, std::size_t size, std::int64_t& width,
             std::int64_t& height) {
  static constexpr std::uint8_t kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  if (size < 24 || !std::equal(std::begin(kSignature), std::end(kSignature), data) ||
      std::memcmp(data + 12, "IHDR", 4) != 0) {
    return false;
  }
  width = BigEndian(data + 16, 4);
  height = BigEndian(data + 20, 4);
  return true;
}

// The size in a JPEG file's frame header, found along the markers as the decoder finds it.
bool JpegSize(const std::uint8_t* data, std::size_t size, std::int64_t& width,
              std::int64_t& height) {
  if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) {
    return false;
  }
  std::size_t pos = 2;
  while (pos < size) {
    if (data[pos] != 0xFF) {
      return false;
    }
    while (pos < size && data[pos] == 0xFF) {
      ++pos;
    }
    if (pos >= size) {
      return false;
    }
    const std::uint8_t marker = data[pos++];
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {
      continue;
    }
    if (marker == 0xD9 || marker == 0xDA || pos + 2 > size) {
      return false;
    }
    const bool frame =
        marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (frame) {
      if (pos + 7 > size) {
        return false;
      }
      height = BigEndian(data + pos + 3, 2);
      width = BigEndian(data + pos + 5, 2);
      return true;
    }
    const std::size_t length = BigEndian(data + pos, 2);
    if (length < 2) {
      return false;
    }
    pos += length;
  }
  return false;
}

class CRtfReader {
 public:
  explicit CRtfReader(const QByteArray& bytes)
      : m_data(bytes.constData()), m_size(static_cast<std::size_t>(bytes.size())) {}

  RRtfDocument Read() {
    RRtfDocument result;
    result.document = std::make_unique<QTextDocument>();
    m_document = result.document.get();
    m_document->setUndoRedoEnabled(false);
    m_cursor = QTextCursor(m_document);
    // One edit: outside one, every insertion has the cursor lay out its whole paragraph again.
    m_cursor.beginEditBlock();
    if (QByteArrayView(m_data, static_cast<qsizetype>(m_size)).startsWith("{\\rtf")) {
      ReadGroups();
    } else {
      ReadPlainText();
    }
    m_cursor.endEditBlock();
    m_cursor = QTextCursor();
    m_document->setUndoRedoEnabled(true);
    result.lost = m_lost;
    return result;
  }

 private:
  // ---- The page ----

  // One paragraph a line; a final line break ends the last line rather than starting one.
  void ReadPlainText() {
    const QString text =
        platform::FromCodePage(QByteArray(m_data, static_cast<qsizetype>(m_size)), 1252);
    qsizetype start = 0;
    while (start < text.size()) {
      qsizetype end = start;
      while (end < text.size() && text[end] != u'\r' && text[end] != u'\n') {
        ++end;
      }
      EnsureBlock();
      QString line;
      for (qsizetype i = start; i < end; ++i) {
        if (IsPageCharacter(text[i].unicode())) {
          line += text[i];
        }
      }
      m_cursor.insertText(line);
      m_blockOpen = false;
      start = end;
      if (start < text.size() && text[start] == u'\r') {
        ++start;
      }
      if (start < text.size() && text[start] == u'\n') {
        ++start;
      }
    }
  }

  // A new paragraph starts with its first content, so a final paragraph mark adds none.
  void EnsureBlock() {
    if (m_blockOpen) {
      return;
    }
    if (m_paragraphs > 0) {
      m_cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
    }
    m_blockOpen = true;
    ++m_paragraphs;
  }

  void FlushRun() {
    if (m_run.isEmpty()) {
      return;
    }
    EnsureBlock();
    m_cursor.insertText(m_run, CharFormat(m_runCharacters));
    m_run.clear();
  }

  void TextCharacter(char16_t c) {
    if (!IsPageCharacter(c)) {
      return;
    }
    const RCharacters& now = Top().characters;
    if (!m_run.isEmpty() && !(now == m_runCharacters)) {
      FlushRun();
    }
    if (m_run.isEmpty()) {
      m_runCharacters = now;
    }
    m_run += QChar(c);
  }

  void EndParagraph() {
    FlushRun();
    EnsureBlock();
    ApplyParagraph();
    m_blockOpen = false;
  }

  // The paragraph's formats as they stand at its end, where the control takes them.
  void ApplyParagraph() {
    const RGroup& group = Top();
    const RParagraph& paragraph = group.paragraph;
    const bool listed = paragraph.list != QTextListFormat::ListStyleUndefined;
    QTextBlockFormat format;
    if (paragraph.alignment != Qt::AlignLeft) {
      format.setAlignment(paragraph.alignment);
    }
    const auto pixels = [](int twips) { return twips / kTwipsPerPixel; };
    if (paragraph.left != 0) {
      format.setLeftMargin(pixels(paragraph.left));
    }
    if (paragraph.right != 0) {
      format.setRightMargin(pixels(paragraph.right));
    }
    // A hanging first line of a list item is the bullet's place, which the document keeps
    // left of the text by itself.
    const int first = listed ? std::max(paragraph.first, 0) : paragraph.first;
    if (first != 0) {
      format.setTextIndent(pixels(first));
    }
    if (paragraph.before != 0) {
      format.setTopMargin(pixels(paragraph.before));
    }
    if (paragraph.after != 0) {
      format.setBottomMargin(pixels(paragraph.after));
    }
    m_cursor.setBlockFormat(format);
    // The mark's format sizes an empty line and the bullet.
    m_cursor.setBlockCharFormat(CharFormat(group.characters));
    if (!listed) {
      return;
    }
    const QTextBlock block = m_cursor.block();
    QTextList* previous = block.previous().textList();
    if (previous != nullptr && previous->format().style() == paragraph.list) {
      if (previous->count() < kMaxListItems) {
        previous->add(block);
        return;
      }
      if (paragraph.list != QTextListFormat::ListDisc) {
        Lost(QStringLiteral("List numbers past %1 (the count starts again)").arg(kMaxListItems));
      }
    }
    QTextListFormat list;
    list.setStyle(paragraph.list);
    list.setIndent(0);
    m_cursor.createList(list);
  }

  void InsertPicture(const QImage& image, const RPicture& picture) {
    FlushRun();
    EnsureBlock();
    const auto shown = [](int goal, int scale, int natural) {
      const double pixels = goal > 0 ? goal / kTwipsPerPixel : natural;
      return std::clamp(pixels * (scale > 0 ? scale / 100.0 : 1.0), 1.0, kMaxShownSide);
    };
    const QString name = PictureName(++m_pictures);
    m_document->addResource(QTextDocument::ImageResource, QUrl(name), image);
    QTextImageFormat format;
    format.setName(name);
    format.setWidth(shown(picture.goalWidth, picture.scaleX, image.width()));
    format.setHeight(shown(picture.goalHeight, picture.scaleY, image.height()));
    m_cursor.insertImage(format);
  }

  QTextCharFormat CharFormat(const RCharacters& characters) const {
    QTextCharFormat format;
    const RFontEntry* font = FontOf(characters.font);
    if (font != nullptr && !font->family.isEmpty()) {
      format.setFontFamilies({font->family});
    }
    format.setFontPointSize(characters.halfPoints / 2.0);
    format.setFontWeight(characters.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(characters.italic);
    format.setFontUnderline(characters.underline);
    format.setFontStrikeOut(characters.strike);
    if (const std::optional<QRgb> color = ColorOf(characters.color)) {
      format.setForeground(QColor::fromRgb(*color));
    }
    // Highlight 0 is none, whatever the table's first entry.
    if (const std::optional<QRgb> color =
            characters.highlight != 0 ? ColorOf(characters.highlight) : std::nullopt) {
      format.setBackground(QColor::fromRgb(*color));
    }
    if (characters.vertical != QTextCharFormat::AlignNormal) {
      format.setVerticalAlignment(characters.vertical);
    }
    return format;
  }

  // A number outside the table is the default font, and without that the document's.
  const RFontEntry* FontOf(int number) const {
    auto found = m_fonts.find(number);
    if (found == m_fonts.end()) {
      found = m_fonts.find(m_defaultFont);
    }
    return found == m_fonts.end() ? nullptr : &found->second;
  }

  // Empty entries (a control's first) and numbers outside the table are "auto": no colour of
  // the run's own.
  std::optional<QRgb> ColorOf(int number) const {
    if (number < 0 || static_cast<std::size_t>(number) >= m_colors.size()) {
      return std::nullopt;
    }
    return m_colors[static_cast<std::size_t>(number)];
  }

  int TextCodePage() const {
    const RFontEntry* font = FontOf(Top().characters.font);
    return font != nullptr && font->codePage != 0 ? font->codePage : m_codePage;
  }

  void Lost(const QString& what) {
    if (!m_lost.contains(what)) {
      m_lost.append(what);
    }
  }

  // ---- Groups and destinations ----

  RGroup& Top() { return m_stack.back(); }
  const RGroup& Top() const { return m_stack.back(); }

  EDestination Destination() const {
    return m_skipFrom > 0 ? EDestination::Skip : Top().destination;
  }

  void SetDestination(EDestination destination) {
    if (m_overflow == 0) {
      Top().destination = destination;
      return;
    }
    // Beyond the cap a group has no state of its own to end with it: anything but the page's
    // text is passed over until that group closes.
    if (destination != EDestination::Text && m_skipFrom == 0) {
      m_skipFrom = m_overflow;
    }
  }

  void OpenGroup() {
    FlushBytes();
    m_fallbackLeft = 0;
    m_star = false;
    if (m_overflow > 0 || m_stack.size() > kMaxGroupDepth) {
      ++m_overflow;
      return;
    }
    m_stack.push_back(m_stack.back());
  }

  void CloseGroup() {
    FlushBytes();
    m_fallbackLeft = 0;
    m_star = false;
    if (m_overflow > 0) {
      if (m_overflow == m_skipFrom) {
        m_skipFrom = 0;
      }
      --m_overflow;
      return;
    }
    if (m_stack.size() <= 2) {
      FinishPage();
      m_finished = true;
      return;
    }
    const RGroup closing = m_stack.back();
    m_stack.pop_back();
    RGroup& parent = Top();
    if (closing.destination == parent.destination) {
      return;
    }
    switch (closing.destination) {
      case EDestination::FontTable:
        EndFontEntry();
        break;
      case EDestination::ColorTable:
        // A last entry without its ";".
        if (m_colorSet) {
          EndColorEntry();
        }
        break;
      case EDestination::ListLevel:
        parent.paragraph.list = m_levelStyle;
        break;
      case EDestination::Picture:
        FinishPicture();
        break;
      default:
        break;
    }
  }

  void FinishPage() {
    FlushRun();
    if (m_blockOpen) {
      ApplyParagraph();
    }
  }

  // ---- Tokens ----

  void ReadGroups() {
    m_stack.emplace_back();
    while (m_pos < m_size && !m_finished) {
      const char c = m_data[m_pos++];
      if (c == '{') {
        OpenGroup();
      } else if (c == '}') {
        CloseGroup();
      } else if (c == '\\') {
        ReadControl();
      } else if (c != '\r' && c != '\n' && !TakeFallback()) {
        Literal(c);
      }
    }
    // A file cut short ends every group still open.
    while (!m_finished && !m_stack.empty()) {
      CloseGroup();
    }
  }

  // Whether the token just read is one of the characters that stand in for a "\u" character.
  bool TakeFallback() {
    if (m_fallbackLeft == 0) {
      return false;
    }
    --m_fallbackLeft;
    return true;
  }

  void ReadControl() {
    if (m_pos >= m_size) {
      return;
    }
    const char c = m_data[m_pos];
    if (IsLetter(c)) {
      const std::size_t start = m_pos;
      while (m_pos < m_size && IsLetter(m_data[m_pos])) {
        ++m_pos;
      }
      const std::string_view name(m_data + start, m_pos - start);
      bool hasParameter = false;
      const std::int32_t parameter = ReadParameter(hasParameter);
      if (m_pos < m_size && m_data[m_pos] == ' ') {
        ++m_pos;
      }
      FlushBytes();
      const EWord word = Lookup(name);
      if (word == EWord::Binary) {
        Binary(parameter);
      } else if (!TakeFallback()) {
        Word(word, hasParameter, parameter);
      }
      return;
    }
    ++m_pos;
    if (c == '\'') {
      int value = -1;
      if (m_pos + 1 < m_size && HexValue(m_data[m_pos]) >= 0 && HexValue(m_data[m_pos + 1]) >= 0) {
        value = HexValue(m_data[m_pos]) * 16 + HexValue(m_data[m_pos + 1]);
        m_pos += 2;
      }
      if (!TakeFallback() && value >= 0) {
        Byte(static_cast<char>(value), false);
      }
      return;
    }
    if (c == '\\' || c == '{' || c == '}') {
      // Trail bytes of a multi-byte code page may be any of these.
      if (!TakeFallback()) {
        Byte(c, false);
      }
      return;
    }
    FlushBytes();
    if (TakeFallback()) {
      return;
    }
    m_star = c == '*';
    switch (c) {
      case '~':
        Character(0x00A0);
        break;
      case '-':
        Character(0x00AD);
        break;
      case '_':
        Character(0x2011);
        break;
      case '\r':
      case '\n':
        if (Destination() == EDestination::Text) {
          EndParagraph();
        }
        break;
      default:
        break;
    }
  }

  // Digits after an optional minus, clamped to 32 bits.
  std::int32_t ReadParameter(bool& hasParameter) {
    bool negative = false;
    if (m_pos + 1 < m_size && m_data[m_pos] == '-' && IsDigit(m_data[m_pos + 1])) {
      negative = true;
      ++m_pos;
    }
    std::int64_t value = 0;
    while (m_pos < m_size && IsDigit(m_data[m_pos])) {
      hasParameter = true;
      value = std::min<std::int64_t>(value * 10 + (m_data[m_pos] - '0'), std::int64_t{1} << 31);
      ++m_pos;
    }
    value = negative ? -value : value;
    return static_cast<std::int32_t>(
        std::clamp<std::int64_t>(value, INT32_MIN, std::int64_t{INT32_MAX}));
  }

  // Binary data, as long as the file still is; only a picture keeps it.
  void Binary(std::int32_t count) {
    const std::size_t length =
        count > 0 ? std::min(static_cast<std::size_t>(count), m_size - m_pos) : 0;
    const bool fallback = TakeFallback();
    if (!fallback && Destination() == EDestination::Picture) {
      m_picture.data.append(m_data + m_pos, static_cast<qsizetype>(length));
    }
    m_pos += length;
  }

  // A text byte, literal or "\'hh": gathered with its neighbours, so that the bytes of one
  // character of a multi-byte code page are converted together.
  void Byte(char c, bool literal) {
    switch (Destination()) {
      case EDestination::Text:
        m_bytes += c;
        break;
      case EDestination::FontTable:
        if (literal && c == ';') {
          EndFontEntry();
        } else if (OpenFontEntry() != nullptr) {
          m_bytes += c;
        }
        break;
      case EDestination::ColorTable:
        if (literal && c == ';') {
          EndColorEntry();
        }
        break;
      case EDestination::Picture:
        if (const int value = HexValue(c); literal && value >= 0) {
          if (m_picture.high < 0) {
            m_picture.high = value;
          } else {
            m_picture.data += static_cast<char>(m_picture.high * 16 + value);
            m_picture.high = -1;
          }
        }
        break;
      default:
        break;
    }
  }

  void Literal(char c) { Byte(c, true); }

  void FlushBytes() {
    if (m_bytes.isEmpty()) {
      return;
    }
    const QByteArray bytes = std::exchange(m_bytes, {});
    if (Destination() == EDestination::Text) {
      for (const QChar c : Decode(bytes, TextCodePage())) {
        TextCharacter(c.unicode());
      }
    } else if (Destination() == EDestination::FontTable) {
      if (const RFontEntry* entry = OpenFontEntry()) {
        m_fontName += Decode(bytes, entry->codePage != 0 ? entry->codePage : m_codePage);
      }
    }
  }

  // A character of its own (a "\u", a symbol word): after the bytes before it.
  void Character(char16_t c) {
    FlushBytes();
    if (Destination() == EDestination::Text) {
      TextCharacter(c);
    } else if (Destination() == EDestination::FontTable && OpenFontEntry() != nullptr) {
      m_fontName += QChar(c);
    }
  }

  void Word(EWord word, bool hasParameter, std::int32_t parameter) {
    const bool star = std::exchange(m_star, false);
    const EDestination destination = Destination();
    if (destination == EDestination::Skip) {
      return;
    }
    if (destination == EDestination::UnicodePair) {
      if (word == EWord::UnicodeForm) {
        SetDestination(EDestination::Text);
      }
      return;
    }
    if (IsDestination(word)) {
      StartDestination(word, destination);
      return;
    }
    // A group marked as one a reader may pass over, under a name not known here.
    if (star) {
      SetDestination(EDestination::Skip);
      return;
    }
    // On, unless the parameter is 0.
    const bool on = !hasParameter || parameter != 0;
    switch (word) {
      case EWord::FallbackCount:
        Top().fallback = std::max(parameter, 0);
        return;
      case EWord::Unicode:
        // Below 0 is the same unit plus 65536.
        Character(static_cast<char16_t>(static_cast<std::uint32_t>(parameter)));
        m_fallbackLeft = Top().fallback;
        return;
      default:
        break;
    }
    switch (destination) {
      case EDestination::Text:
        TextWord(word, hasParameter, parameter, on);
        break;
      case EDestination::FontTable:
        FontWord(word, parameter);
        break;
      case EDestination::ColorTable:
        if (word == EWord::Red || word == EWord::Green || word == EWord::Blue) {
          const int value = std::clamp(parameter, 0, 255);
          m_color = word == EWord::Red     ? qRgb(value, qGreen(m_color), qBlue(m_color))
                    : word == EWord::Green ? qRgb(qRed(m_color), value, qBlue(m_color))
                                           : qRgb(qRed(m_color), qGreen(m_color), value);
          m_colorSet = true;
        }
        break;
      case EDestination::Picture:
        PictureWord(word, parameter);
        break;
      case EDestination::ListLevel:
        ListWord(word);
        break;
      default:
        break;
    }
  }

  void StartDestination(EWord word, EDestination current) {
    // Font and colour tables, pictures and list levels stand in the page's own text; inside
    // one of them (or anything passed over) they are no part of the page.
    if (current != EDestination::Text) {
      SetDestination(EDestination::Skip);
      return;
    }
    switch (word) {
      case EWord::FontTable:
        SetDestination(EDestination::FontTable);
        break;
      case EWord::ColorTable:
        SetDestination(EDestination::ColorTable);
        m_colors.clear();
        m_colorSet = false;
        m_color = qRgb(0, 0, 0);
        break;
      case EWord::Picture:
        FlushRun();
        m_picture = {};
        SetDestination(EDestination::Picture);
        break;
      case EWord::ListLevel:
        m_levelStyle = QTextListFormat::ListStyleUndefined;
        m_levelNumbering = QTextListFormat::ListDecimal;
        SetDestination(EDestination::ListLevel);
        break;
      case EWord::UnicodePair:
        SetDestination(EDestination::UnicodePair);
        break;
      case EWord::Object:
        Lost(QStringLiteral("Embedded objects (only the picture they showed is kept)"));
        break;
      case EWord::Shape:
        Lost(QStringLiteral("Drawing shapes"));
        break;
      case EWord::Footnote:
        Lost(QStringLiteral("Footnotes"));
        SetDestination(EDestination::Skip);
        break;
      case EWord::Skipped:
        SetDestination(EDestination::Skip);
        break;
      default:
        break;
    }
  }

  void TextWord(EWord word, bool hasParameter, std::int32_t parameter, bool on) {
    RCharacters& characters = Top().characters;
    RParagraph& paragraph = Top().paragraph;
    const auto measure = [parameter](int low) {
      return std::clamp(parameter, low, kMaxMeasureTwips);
    };
    switch (word) {
      case EWord::Ansi:
        m_codePage = 1252;
        break;
      case EWord::Mac:
        m_codePage = 10000;
        break;
      case EWord::Pc:
        m_codePage = 437;
        break;
      case EWord::Pca:
        m_codePage = 850;
        break;
      case EWord::AnsiCodePage:
        m_codePage = parameter;
        break;
      case EWord::DefaultFont:
        m_defaultFont = parameter;
        break;
      case EWord::ParagraphDefaults:
        paragraph = RParagraph();
        break;
      case EWord::Paragraph:
      case EWord::Row:
        EndParagraph();
        break;
      case EWord::Line:
        TextCharacter(QChar::LineSeparator);
        break;
      case EWord::Tab:
      case EWord::Cell:
        TextCharacter(u'\t');
        break;
      case EWord::TableRow:
        Lost(QStringLiteral("Tables (their rows are read as lines, their cells apart by tabs)"));
        break;
      case EWord::AlignLeft:
        paragraph.alignment = Qt::AlignLeft;
        break;
      case EWord::AlignCenter:
        paragraph.alignment = Qt::AlignHCenter;
        break;
      case EWord::AlignRight:
        paragraph.alignment = Qt::AlignRight;
        break;
      case EWord::AlignJustify:
        paragraph.alignment = Qt::AlignJustify;
        break;
      case EWord::LeftIndent:
        paragraph.left = measure(-kMaxMeasureTwips);
        break;
      case EWord::RightIndent:
        paragraph.right = measure(-kMaxMeasureTwips);
        break;
      case EWord::FirstIndent:
        paragraph.first = measure(-kMaxMeasureTwips);
        break;
      case EWord::SpaceBefore:
        paragraph.before = measure(0);
        break;
      case EWord::SpaceAfter:
        paragraph.after = measure(0);
        break;
      case EWord::ListOverride:
        // Lists of the newer kind: their table is not read, so every item shows a bullet.
        if (parameter > 0 && paragraph.list == QTextListFormat::ListStyleUndefined) {
          paragraph.list = QTextListFormat::ListDisc;
        }
        break;
      case EWord::Plain:
        characters = RCharacters();
        break;
      case EWord::Bold:
        characters.bold = on;
        break;
      case EWord::Italic:
        characters.italic = on;
        break;
      case EWord::Underline:
        characters.underline = on;
        break;
      case EWord::UnderlineNone:
        characters.underline = false;
        break;
      case EWord::Strike:
        characters.strike = on;
        break;
      case EWord::Font:
        characters.font = parameter;
        break;
      case EWord::FontSize:
        characters.halfPoints = hasParameter ? std::clamp(parameter, kMinHalfPoints, kMaxHalfPoints)
                                             : kDefaultHalfPoints;
        break;
      case EWord::TextColor:
        characters.color = parameter;
        break;
      case EWord::Highlight:
        characters.highlight = parameter;
        break;
      case EWord::Subscript:
        characters.vertical = QTextCharFormat::AlignSubScript;
        break;
      case EWord::Superscript:
        characters.vertical = QTextCharFormat::AlignSuperScript;
        break;
      case EWord::NoSuperSub:
        characters.vertical = QTextCharFormat::AlignNormal;
        break;
      case EWord::Up:
      case EWord::Down:
        characters.vertical = !on                 ? QTextCharFormat::AlignNormal
                              : word == EWord::Up ? QTextCharFormat::AlignSuperScript
                                                  : QTextCharFormat::AlignSubScript;
        break;
      case EWord::Bullet:
        TextCharacter(0x2022);
        break;
      case EWord::EmDash:
        TextCharacter(0x2014);
        break;
      case EWord::EnDash:
        TextCharacter(0x2013);
        break;
      case EWord::LeftQuote:
        TextCharacter(0x2018);
        break;
      case EWord::RightQuote:
        TextCharacter(0x2019);
        break;
      case EWord::LeftDoubleQuote:
        TextCharacter(0x201C);
        break;
      case EWord::RightDoubleQuote:
        TextCharacter(0x201D);
        break;
      case EWord::EmSpace:
        TextCharacter(0x2003);
        break;
      case EWord::EnSpace:
        TextCharacter(0x2002);
        break;
      default:
        break;
    }
  }

  // ---- Tables ----

  RFontEntry* OpenFontEntry() {
    const auto found = m_fonts.find(m_fontEntry);
    return found == m_fonts.end() || found->second.named ? nullptr : &found->second;
  }

  void EndFontEntry() {
    FlushBytes();
    if (RFontEntry* entry = OpenFontEntry()) {
      QString family = m_fontName.trimmed();
      if (!family.isEmpty() && !m_families.contains(family)) {
        if (m_families.size() < kMaxFamilies) {
          m_families.insert(family);
        } else {
          Lost(QStringLiteral("Fonts past the %1th of the table (their text shows in the default "
                              "font)")
                   .arg(kMaxFamilies));
          family.clear();
        }
      }
      entry->family = family;
      entry->named = true;
    }
    m_fontName.clear();
  }

  void EndColorEntry() {
    m_colors.push_back(m_colorSet ? std::optional<QRgb>(m_color) : std::nullopt);
    m_color = qRgb(0, 0, 0);
    m_colorSet = false;
  }

  void FontWord(EWord word, std::int32_t parameter) {
    switch (word) {
      case EWord::Font:
        EndFontEntry();
        m_fontEntry = parameter;
        m_fonts[parameter] = RFontEntry();
        break;
      case EWord::Charset:
        if (RFontEntry* entry = OpenFontEntry(); entry != nullptr && !entry->explicitCodePage) {
          entry->codePage = CodePageOfCharset(parameter);
        }
        break;
      case EWord::CodePage:
        if (RFontEntry* entry = OpenFontEntry()) {
          entry->codePage = parameter;
          entry->explicitCodePage = true;
        }
        break;
      default:
        break;
    }
  }

  // ---- Lists ----

  void ListWord(EWord word) {
    switch (word) {
      case EWord::LevelBullet:
        m_levelStyle = QTextListFormat::ListDisc;
        break;
      case EWord::LevelBody:
        m_levelStyle = m_levelNumbering;
        break;
      case EWord::LevelContinue:
        m_levelStyle = QTextListFormat::ListStyleUndefined;
        break;
      case EWord::NumberDecimal:
      case EWord::NumberLowerLetter:
      case EWord::NumberUpperLetter:
      case EWord::NumberLowerRoman:
      case EWord::NumberUpperRoman:
        m_levelNumbering = word == EWord::NumberDecimal       ? QTextListFormat::ListDecimal
                           : word == EWord::NumberLowerLetter ? QTextListFormat::ListLowerAlpha
                           : word == EWord::NumberUpperLetter ? QTextListFormat::ListUpperAlpha
                           : word == EWord::NumberLowerRoman  ? QTextListFormat::ListLowerRoman
                                                              : QTextListFormat::ListUpperRoman;
        if (m_levelStyle != QTextListFormat::ListStyleUndefined &&
            m_levelStyle != QTextListFormat::ListDisc) {
          m_levelStyle = m_levelNumbering;
        }
        break;
      default:
        break;
    }
  }

  // ---- Pictures ----

  void PictureWord(EWord word, std::int32_t parameter) {
    const auto kind = [this](RPicture::EKind kind) {
      if (m_picture.kind == RPicture::EKind::Unknown) {
        m_picture.kind = kind;
      }
    };
    switch (word) {
      case EWord::Png:
        kind(RPicture::EKind::Png);
        break;
      case EWord::Jpeg:
        kind(RPicture::EKind::Jpeg);
        break;
      case EWord::OtherPicture:
        kind(RPicture::EKind::Other);
        break;
      case EWord::GoalWidth:
        m_picture.goalWidth = parameter;
        break;
      case EWord::GoalHeight:
        m_picture.goalHeight = parameter;
        break;
      case EWord::ScaleX:
        m_picture.scaleX = parameter;
        break;
      case EWord::ScaleY:
        m_picture.scaleY = parameter;
        break;
      default:
        break;
    }
  }

  void FinishPicture() {
    const RPicture picture = std::exchange(m_picture, {});
    const bool png = picture.kind == RPicture::EKind::Png;
    if (!png && picture.kind != RPicture::EKind::Jpeg) {
      Lost(QStringLiteral("Pictures of kinds other than PNG and JPEG"));
      return;
    }
    const auto* data = reinterpret_cast<const std::uint8_t*>(picture.data.constData());
    const auto size = static_cast<std::size_t>(picture.data.size());
    std::int64_t width = 0;
    std::int64_t height = 0;
    // The decoders allocate the whole picture before reading its data, so a size the data
    // cannot fill is refused first.
    const std::int64_t limit =
        std::min(kMaxPicturePixels,
                 static_cast<std::int64_t>(size) * (png ? kPngPixelsPerByte : kJpegPixelsPerByte));
    imaging::TBitmap32 bitmap;
    if (!(png ? PngSize(data, size, width, height) : JpegSize(data, size, width, height)) ||
        width <= 0 || height <= 0 || width > limit || height > limit || width * height > limit) {
      Lost(QStringLiteral("Damaged pictures, or pictures too large to show"));
      return;
    }
    if (m_pagePixels + width * height > kMaxPagePixels) {
      Lost(QStringLiteral("Pictures beyond the total size a page can hold"));
      return;
    }
    if (!imaging::DecodePicture(png ? imaging::PictureFormat::Png : imaging::PictureFormat::Jpeg,
                                data, size, bitmap)) {
      Lost(QStringLiteral("Damaged pictures, or pictures too large to show"));
      return;
    }
    m_pagePixels += std::int64_t{bitmap.s_w} * bitmap.s_h;
    InsertPicture(bitmap.CreateBitmap(), picture);
  }

  const char* m_data;
  std::size_t m_size;
  std::size_t m_pos = 0;
  bool m_finished = false;

  QTextDocument* m_document = nullptr;
  QTextCursor m_cursor;
  QStringList m_lost;

  std::vector<RGroup> m_stack;
  // Groups open beyond the depth cap, and the one of them (counted the same way) whose content
  // is passed over.
  std::size_t m_overflow = 0;
  std::size_t m_skipFrom = 0;
  bool m_star = false;
  int m_fallbackLeft = 0;

  int m_codePage = 1252;
  int m_defaultFont = 0;
  std::map<int, RFontEntry> m_fonts;
  QSet<QString> m_families;
  int m_fontEntry = -1;
  QString m_fontName;
  std::vector<std::optional<QRgb>> m_colors;
  QRgb m_color = 0;
  bool m_colorSet = false;

  QByteArray m_bytes;
  QString m_run;
  RCharacters m_runCharacters;
  bool m_blockOpen = false;
  int m_paragraphs = 0;

  QTextListFormat::Style m_levelStyle = QTextListFormat::ListStyleUndefined;
  QTextListFormat::Style m_levelNumbering = QTextListFormat::ListDecimal;

  RPicture m_picture;
  int m_pictures = 0;
  std::int64_t m_pagePixels = 0;
};

}  // namespace

RRtfDocument ReadRtf(const QByteArray& bytes) {
  return CRtfReader(bytes).Read();
}

QByteArray WriteRtf(const QTextDocument& document) {
  return CRtfWriter(document).Write();
}

}  // namespace model
