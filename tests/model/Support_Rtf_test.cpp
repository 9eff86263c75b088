/*
 * Tests ReadRtf, which turns RTF bytes into an RRtfDocument holding a QTextDocument and a list of
 * the features it dropped, and WriteRtf, which turns a QTextDocument back into RTF. Documents are
 * compared through DescribeLines, which prints one line per paragraph: alignment, indents, list,
 * and each run's font and colours, with pictures shown by size and pixel hash. PageText prints
 * only the text. The tests read samples written by other programs, check the exact bytes the
 * writer produces, round-trip documents, and feed hostile input: deep nesting, \bin data, absurd
 * numbers, oversized pictures and every truncation of a sample.
 */
#include "model/Support_Rtf.h"

#include "imaging/Bitmap32_Class.h"
#include "imaging/Bitmap32_Files.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImageWriter>
#include <QTextBlock>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextList>
#include <QUrl>

#include <gtest/gtest.h>

namespace model {
namespace {

// ---- Describing a document ----------------------------------------------------------------------
//
// A document as the page shows it, one line a paragraph: the paragraph's alignment, indents
// (the left one as far as the text is moved, lists included) and list, then its runs, each as
// {family points attributes} and its text; a picture as its shown size, pixel size and a hash of
// its pixels. An empty paragraph shows the format of its mark, which sets its height.

QString Number(double value) {
  // Six significant digits, so values such as 8.5 or 2184.47 print without floating-point noise.
  return QString::number(value, 'g', 6);
}

// Converts to ARGB32 first, so equal pixels in different formats give the same text; only the
// first 8 hex digits of the MD5 are kept, so the lines stay short.
QString PixelsHash(const QImage& image) {
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  const QByteArray bits(reinterpret_cast<const char*>(argb.constBits()), argb.sizeInBytes());
  return QString::fromLatin1(
      QCryptographicHash::hash(bits, QCryptographicHash::Md5).toHex().left(8));
}

// E.g. "{picture 40x20 of 2x2 1a2b3c4d}": the shown size first, then the pixel size and the hash.
QString PictureText(double width, double height, const QImage& image) {
  return QStringLiteral("{picture %1x%2 of %3x%4 %5}")
      .arg(Number(width), Number(height))
      .arg(image.width())
      .arg(image.height())
      .arg(PixelsHash(image));
}

// Resolves against the document's default font, so properties the run leaves unset appear with
// their default values. A weight of DemiBold or more counts as bold, and colours appear only when
// a brush is set, so a run with no colour of its own has no fg= or bg=.
QString RunText(const QTextCharFormat& format, const QFont& base) {
  const QFont font = format.font().resolve(base);
  QStringList parts = {font.family(), Number(font.pointSizeF())};
  if (font.weight() >= QFont::DemiBold) {
    parts << QStringLiteral("b");
  }
  if (font.italic()) {
    parts << QStringLiteral("i");
  }
  if (font.underline()) {
    parts << QStringLiteral("u");
  }
  if (font.strikeOut()) {
    parts << QStringLiteral("s");
  }
  if (format.verticalAlignment() == QTextCharFormat::AlignSuperScript) {
    parts << QStringLiteral("sup");
  } else if (format.verticalAlignment() == QTextCharFormat::AlignSubScript) {
    parts << QStringLiteral("sub");
  }
  if (format.foreground().style() != Qt::NoBrush) {
    parts << QStringLiteral("fg=") + format.foreground().color().name();
  }
  if (format.background().style() != Qt::NoBrush) {
    parts << QStringLiteral("bg=") + format.background().color().name();
  }
  return QLatin1Char('{') + parts.join(QLatin1Char(' ')) + QLatin1Char('}');
}

// Finds the picture by its resource name and reports "{no picture}" when there is none. A missing
// side follows from the other one and the picture's proportions, e.g. a width of 30 on a 2x2
// picture gives a height of 30 * 2 / 2 = 30.
QString ImageText(const QTextDocument& document, const QTextImageFormat& format) {
  const QImage image =
      document.resource(QTextDocument::ImageResource, QUrl(format.name())).value<QImage>();
  if (image.isNull()) {
    return QStringLiteral("{no picture}");
  }
  const bool hasWidth = format.hasProperty(QTextFormat::ImageWidth);
  const bool hasHeight = format.hasProperty(QTextFormat::ImageHeight);
  double width = hasWidth ? format.width() : image.width();
  double height = hasHeight ? format.height() : image.height();
  if (hasWidth && !hasHeight) {
    height = width * image.height() / image.width();
  } else if (hasHeight && !hasWidth) {
    width = height * image.width() / image.height();
  }
  return PictureText(width, height, image);
}

// Styles without a name here still print with their number, so two different styles never print
// alike.
QString ListName(QTextListFormat::Style style) {
  switch (style) {
    case QTextListFormat::ListDisc:
      return QStringLiteral("disc");
    case QTextListFormat::ListDecimal:
      return QStringLiteral("decimal");
    case QTextListFormat::ListLowerAlpha:
      return QStringLiteral("lower-alpha");
    case QTextListFormat::ListUpperRoman:
      return QStringLiteral("upper-roman");
    default:
      return QStringLiteral("style%1").arg(static_cast<int>(style));
  }
}

// Lists are numbered in the order they are first met, so two items of the same QTextList both show
// as disc#1, while a later list gets #2.
QStringList DescribeLines(const QTextDocument& document) {
  QStringList lines;
  std::vector<const QTextList*> lists;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    const QTextBlockFormat format = block.blockFormat();
    QStringList head;
    // Only the horizontal bits are kept; left alignment prints nothing, since it is the default.
    const Qt::Alignment alignment = format.alignment() & Qt::AlignHorizontal_Mask;
    if (alignment & Qt::AlignHCenter) {
      head << QStringLiteral("center");
    } else if (alignment & Qt::AlignRight) {
      head << QStringLiteral("right");
    } else if (alignment & Qt::AlignJustify) {
      head << QStringLiteral("justify");
    }
    const QTextList* list = block.textList();
    if (list != nullptr) {
      auto found = std::find(lists.begin(), lists.end(), list);
      if (found == lists.end()) {
        lists.push_back(list);
        found = lists.end() - 1;
      }
      head << ListName(list->format().style()) + QLatin1Char('#') +
                  QString::number(found - lists.begin() + 1);
    }
    // Indent levels of the block and of its list add up, and are turned into a distance by the
    // document's indentWidth; in the control sample, \li720 on a list item shows as li=48.
    const int indent = format.indent() + (list != nullptr ? list->format().indent() : 0);
    const double left = format.leftMargin() + indent * document.indentWidth();
    const struct {
      const char* name;
      double value;
    } measures[] = {{"li", left},
                    {"ri", format.rightMargin()},
                    {"fi", format.textIndent()},
                    {"sb", format.topMargin()},
                    {"sa", format.bottomMargin()}};
    // Zero values are left out and negative ones kept, so a hanging first line shows as e.g.
    // fi=-20.
    for (const auto& [name, value] : measures) {
      if (value != 0) {
        head << QLatin1String(name) + QLatin1Char('=') + Number(value);
      }
    }
    // The colon separates the paragraph's head from its runs, so a paragraph with no paragraph
    // format starts with ":".
    QString line = head.join(QLatin1Char(' ')) + QLatin1Char(':');
    bool empty = true;
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      empty = false;
      const QTextCharFormat charFormat = fragment.charFormat();
      if (charFormat.isImageFormat()) {
        // Adjacent pictures with the same format can share one fragment, one character each, so
        // each character is described.
        for (int i = 0; i < fragment.length(); ++i) {
          line += ImageText(document, charFormat.toImageFormat());
        }
      } else {
        line += RunText(charFormat, document.defaultFont()) + fragment.text();
      }
    }
    // An empty paragraph shows the format of its mark, e.g. ":{DejaVu Sans 24}", since that format
    // sets the line's height.
    if (empty) {
      line += RunText(block.charFormat(), document.defaultFont());
    }
    lines << line;
  }
  return lines;
}

// The description as one text, so that a difference shows readably.
std::string Lines(const QStringList& lines) {
  return lines.join(QLatin1Char('\n')).toStdString();
}
std::string Describe(const QTextDocument& document) {
  return Lines(DescribeLines(document));
}

// The text of every paragraph, one a line.
QString PageText(const QTextDocument& document) {
  QStringList lines;
  for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
    lines << block.text();
  }
  return lines.join(QLatin1Char('\n'));
}

// ---- Samples ------------------------------------------------------------------------------------

QImage SmallPicture() {
  QImage image(2, 2, QImage::Format_ARGB32);
  image.setPixel(0, 0, qRgba(255, 0, 0, 255));
  image.setPixel(1, 0, qRgba(0, 255, 0, 128));
  image.setPixel(0, 1, qRgba(0, 0, 255, 0));
  image.setPixel(1, 1, qRgba(10, 20, 30, 255));
  return image;
}

// Encodes through imaging::EncodePng, the project's own encoder, and copies the bytes into a
// QByteArray.
QByteArray PngOf(const QImage& image) {
  const std::vector<std::uint8_t> png = imaging::EncodePng(imaging::TBitmap32(image));
  return QByteArray(reinterpret_cast<const char*>(png.data()), static_cast<qsizetype>(png.size()));
}

// Picture data as the control writes it: lowercase hex in lines.
QByteArray HexLines(const QByteArray& bytes) {
  QByteArray out;
  const QByteArray hex = bytes.toHex();
  for (qsizetype i = 0; i < hex.size(); i += 128) {
    out += "\r\n" + hex.mid(i, 128);
  }
  return out;
}

// Western text with every kind of run format, a bulleted list continued in the next paragraph
// by its text bullet alone, a Cyrillic font (charset 204) and a Japanese one (charset 128) whose
// name is Shift-JIS itself, with trail bytes written as the ASCII characters they are.
const QByteArray kControlSample =
    R"rtf({\rtf1\ansi\ansicpg1252\deff0\deflang1033{\fonttbl{\f0\fswiss\fcharset0 Arial;}{\f1\fnil\fcharset2 Symbol;}{\f2\froman\fprq2\fcharset204 Times New Roman;}{\f3\fmodern\fprq1\fcharset128 \'82\'6c\'82\'72 \'83\'53\'83\'56\'83\'62\'83\'4e;}}
{\colortbl ;\red255\green0\blue0;\red0\green128\blue0;\red255\green255\blue0;}
{\*\generator Rich edit control;}\viewkind4\uc1\pard\qc\b\f0\fs32 Game Title\b0\fs20\par
\pard\sa120 Use the \cf1\ul arrow keys\cf0\ulnone  to move, \i space\i0  to jump and \highlight3 Esc\highlight0  to stop.\par
\pard{\pntext\f1\'B7\tab}{\*\pn\pnlvlblt\pnf1\pnindent0{\pntxtb\'B7}}\fi-720\li720 Collect \strike all\strike0  coins\par
{\pntext\f1\'B7\tab}Avoid the \cf2 slime\cf0\par
\pard\f2\lang1049\'cf\'f0\'e8\'e2\'e5\'f2\f0\lang1033 , \f3\lang1041\'83e\'83X\'83g\f0\lang1033 !\par
\pard\qr H\sub 2\nosupersub O, x\super 2\nosupersub\par
}
)rtf";

TEST(ReadRtf, ReadsWhatARichEditControlWrites) {
  const RRtfDocument read = ReadRtf(kControlSample);
  // Asserted before Describe dereferences the document.
  ASSERT_NE(read.document, nullptr);
  EXPECT_EQ(Describe(*read.document),
            Lines({
                QStringLiteral("center:{Arial 16 b}Game Title"),
                QStringLiteral("sa=8:{Arial 10}Use the {Arial 10 u fg=#ff0000}arrow keys{Arial 10}"
                               " to move, {Arial 10 i}space{Arial 10} to jump and "
                               "{Arial 10 bg=#ffff00}Esc{Arial 10} to stop."),
                // The hanging first line is the bullet's place; both items are one list.
                QStringLiteral("disc#1 li=48:{Arial 10}Collect {Arial 10 s}all{Arial 10} coins"),
                QStringLiteral("disc#1 li=48:{Arial 10}Avoid the {Arial 10 fg=#008000}slime"),
                QString::fromUtf8(":{Times New Roman 10}Привет{Arial 10}, {ＭＳ ゴシック 10}テスト"
                                  "{Arial 10}!"),
                QStringLiteral("right:{Arial 10}H{Arial 10 sub}2{Arial 10}O, x{Arial 10 sup}2"),
            }));
  // An empty list means nothing in this sample was dropped; the joined list is printed when it is
  // not empty.
  EXPECT_TRUE(read.lost.isEmpty()) << read.lost.join(u'\n').toStdString();
}

TEST(ReadRtf, ReadsUnicodeWithItsFallbackAndTheNamedCharacters) {
  // \uc2 inside a group ends with it; DEFAULT_CHARSET (1) takes the document's code page,
  // ANSI_CHARSET (0) is 1252 whatever the document says.
  const QByteArray rtf =
      R"rtf({\rtf1\ansi\ansicpg1251\deff0{\fonttbl{\f0\fnil\fcharset0 Tahoma;}{\f1\fnil\fcharset1 Arial;}}
\viewkind4\uc1\pard\f0\fs17 Euro \u8364?, smile \u-10179?\u-8704?, {\uc2 Japan \u26085\'93\'fa\u26412\'96\'7b}, \'e4\f1\'e4\par
\pard\emdash\bullet\~\ldblquote x\rdblquote\tab y\line z\-\_\par
}
)rtf";
  const RRtfDocument read = ReadRtf(rtf);
  EXPECT_EQ(PageText(*read.document), QString::fromUtf8("Euro €, smile 😀, Japan 日本, äд\n"
                                                        "—•\u00a0“x”\ty\u2028z\u00ad\u2011"));
  EXPECT_EQ(DescribeLines(*read.document).value(0).left(15), QStringLiteral(":{Tahoma 8.5}Eu"));
}

// Writers other than the control leave out the groups of the font table, begin the colour
// table with a colour rather than "auto", give a font a code page of its own, or put a Unicode
// form beside the 8-bit one.
TEST(ReadRtf, ReadsTablesAndFormsOfOtherWriters) {
  const struct {
    QByteArray rtf;
    QString described;
  } cases[] = {
      {R"({\rtf1{\fonttbl\f0\fswiss Arial;\f1\froman Times;}\f1 a\f0 b})",
       ":{Times 12}a{Arial 12}b"},
      {R"({\rtf1{\fonttbl{\f0 Arial;}}{\colortbl\red1\green2\blue3;\red4\green5\blue6}\cf0 a\cf1 b})",
       ":{Arial 12 fg=#010203}a{Arial 12 fg=#040506}b"},
      {R"({\rtf1\ansicpg1252{\fonttbl{\f0\cpg1251\fcharset0 Arial;}}\f0\'e4})",
       QString::fromUtf8(":{Arial 12}д")},
      {R"({\rtf1{\fonttbl{\f0 Arial;}}{\upr{\f0 ansi}{\*\ud{\f0 \u1076?}}}})",
       QString::fromUtf8(":{Arial 12}д")},
      {R"({\rtf1{\fonttbl{\f0 Arial;}}{\field{\*\fldinst HYPERLINK "x"}{\fldrslt{\ul link}}}})",
       ":{Arial 12 u}link"},
      {R"({\rtf1{\fonttbl{\f0 Arial;}}{\*\shppict{\pict\emfblip 01}}{\nonshppict{\pict\wmetafile8 01}}a})",
       ":{Arial 12}a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rtf.toStdString());
    EXPECT_EQ(Describe(*ReadRtf(c.rtf).document), Lines({c.described}));
  }
}

TEST(ReadRtf, ConvertsTheBytesOfMultiByteCodePagesTogether) {
  const struct {
    int charset;
    QByteArray bytes;
    const char* text;
  } cases[] = {
      {128, R"(\'93\'fa\'96\{\'8c\'ea \'83e\'83X\'83g)", "日本語 テスト"},
      {134, R"(\'d6\'d0\'ce\'c4)", "中文"},
      {129, R"(\'c7\'d1\'b1\'b9)", "한국"},
      {136, R"(\'a4\'a4\'a4\'e5)", "中文"},
      {204, R"(\'cf\'f0\'e8\'e2\'e5\'f2)", "Привет"},
      {238, R"(\'9c\'e6\'b3)", "śćł"},
  };
  // Lead and trail bytes must be converted as one character; in the 128 case a trail byte is
  // written as the escaped brace \{.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.charset);
    const QByteArray rtf = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0\\fnil\\fcharset" +
                           QByteArray::number(c.charset) + " Font;}}\\f0 " + c.bytes + "}";
    EXPECT_EQ(PageText(*ReadRtf(rtf).document), QString::fromUtf8(c.text));
  }
}

TEST(ReadRtf, SkipsTheFallbackCharactersOfEveryUnicodeCharacter) {
  const struct {
    const char* body;
    const char* text;
  } cases[] = {
      {R"(\u8364\'80x)", "€x"},
      {R"(\u8364 ?x)", "€x"},
      {R"(\uc0\u8364 x)", "€x"},
      {R"(\uc2\u8364 abc)", "€c"},
      // A control word stands for one character too; a group's end ends the fallback.
      {R"(\u8364\tab x)", "€x"},
      {R"({\uc3\u8364 a}x)", "€x"},
      {R"(\u-4064?)", "\xEF\x80\xA0"},
      {R"(\uc-5\u8364 a)", "€a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    EXPECT_EQ(PageText(*ReadRtf(QByteArray("{\\rtf1 ") + c.body + "}").document),
              QString::fromUtf8(c.text));
  }
}

TEST(ReadRtf, ReadsPicturesAndNamesWhatItCannotShow) {
  const QImage picture = SmallPicture();
  const QByteArray rtf =
      R"rtf({\rtf1\ansi\deff0{\fonttbl{\f0\fswiss Arial;}}
\pard\f0\fs20 Logo: {\pict{\*\picprop}\pngblip\picw2\pich2\picwgoal600\pichgoal300{\*\blipuid 00112233445566778899aabbccddeeff})rtf" +
      HexLines(PngOf(picture)) + R"rtf(
} end\par
{\pict\wmetafile8\picw100\pich100\picwgoal57\pichgoal57 0100090000037800000000004800000000000000}\par
{\object\objemb{\*\objclass Paint.Picture}\objw100\objh100{\*\objdata 01050000020000000e000000}{\result{\pict\pngblip\picscalex50\picscaley200 )rtf" +
      PngOf(picture).toHex() + R"rtf(}}}\par
\trowd\cellx1000\cellx2000 a\cell b\cell\row
\pard\pard{\footnote note}done\par
}
)rtf";
  // \picwgoal600 and \pichgoal300 show as 40x20. The metafile leaves an empty paragraph,
  // \picscalex50 and \picscaley200 turn the 2x2 object result into 1x4, the table row becomes
  // cells ended by tabs, and the footnote's text is left out.
  const RRtfDocument read = ReadRtf(rtf);
  EXPECT_EQ(Describe(*read.document),
            Lines({
                QStringLiteral(":{Arial 10}Logo: ") + PictureText(40, 20, picture) +
                    QStringLiteral("{Arial 10} end"),
                QStringLiteral(":{Arial 10}"),
                QStringLiteral(":") + PictureText(1, 4, picture),
                QStringLiteral(":{Arial 10}a\tb\t"),
                QStringLiteral(":{Arial 10}done"),
            }));
  // Each dropped feature appears once, described for the user.
  EXPECT_EQ(Lines(read.lost),
            Lines({
                QStringLiteral("Pictures of kinds other than PNG and JPEG"),
                QStringLiteral("Embedded objects (only the picture they showed is kept)"),
                QStringLiteral("Tables (their rows are read as lines, their cells apart by tabs)"),
                QStringLiteral("Footnotes"),
            }));
}

TEST(ReadRtf, ReadsJpegPictures) {
  // The sample is made with Qt's JPEG writer, which may be missing from a build.
  if (!QImageWriter::supportedImageFormats().contains("jpeg")) {
    GTEST_SKIP() << "no JPEG writer to make the sample with";
  }
  QImage picture(16, 8, QImage::Format_RGB32);
  picture.fill(qRgb(0, 0, 255));
  QByteArray jpeg;
  {
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(picture.save(&buffer, "JPEG", 95));
  }
  const RRtfDocument read =
      ReadRtf("{\\rtf1{\\pict\\jpegblip\\picw16\\pich8 " + jpeg.toHex() + "}}");
  const QTextFragment fragment = read.document->begin().begin().fragment();
  ASSERT_TRUE(fragment.charFormat().isImageFormat());
  const QImage image = read.document
                           ->resource(QTextDocument::ImageResource,
                                      QUrl(fragment.charFormat().toImageFormat().name()))
                           .value<QImage>();
  EXPECT_EQ(image.size(), QSize(16, 8));
  // JPEG is lossy, so the centre pixel's blue only has to be within 8 of 255.
  EXPECT_LT(qAbs(qBlue(image.pixel(8, 4)) - 255), 8);
  EXPECT_TRUE(read.lost.isEmpty());
}

// Input without the rich-text start is read as plain text. A lone \xE9 that is not UTF-8 reads as
// é, CRLF and a lone CR break paragraphs, a trailing newline adds no paragraph, the control byte
// \x01 is dropped, and tabs stay.
TEST(ReadRtf, BytesWithoutARichTextStartArePlainText) {
  const struct {
    QByteArray bytes;
    QString text;
  } cases[] = {
      {"", ""},
      {"Hello\r\nWorld\r\n", "Hello\nWorld"},
      {"caf\xE9\n\nend", QString::fromUtf8("café\n\nend")},
      {"\n", ""},
      {"{\\rt no", "{\\rt no"},
      {"a\tb\x01"
       "c\rd",
       "a\tbc\nd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bytes.toStdString());
    const RRtfDocument read = ReadRtf(c.bytes);
    EXPECT_EQ(PageText(*read.document), c.text);
    EXPECT_TRUE(read.lost.isEmpty());
  }
  // Even empty input gives a document with one paragraph.
  EXPECT_EQ(ReadRtf(QByteArray()).document->blockCount(), 1);
}

// ---- Writing ------------------------------------------------------------------------------------

// Every escape, a run that switches formats on and off again, and a second paragraph with its
// own alignment and indent: the exact bytes a reader of the format is given.
TEST(WriteRtf, EscapesTextAndWritesOnlyTheFormatChanges) {
  QTextDocument document;
  document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
  QTextCursor cursor(&document);
  cursor.insertText(QStringLiteral("Plain {a} \\ b"));
  QTextCharFormat bold;
  bold.setFontWeight(QFont::Bold);
  bold.setForeground(QColor(255, 0, 0));
  cursor.insertText(QStringLiteral(" bold"), bold);
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  centred.setLeftMargin(20);
  cursor.insertBlock(centred);
  cursor.insertText(QString::fromUtf8("\xC3\xA9\t\xE2\x82\xAC\xF0\x9F\x98\x80"), QTextCharFormat());
  QTextCharFormat large;
  large.setFontFamilies({QStringLiteral("Liberation Serif")});
  large.setFontPointSize(15.5);
  large.setFontItalic(true);
  large.setFontUnderline(true);
  large.setBackground(QColor(255, 0, 0));
  cursor.insertText(QStringLiteral("x"), large);

  EXPECT_EQ(WriteRtf(document),
            QByteArray("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 DejaVu "
                       "Sans;}{\\f1\\fnil\\fcharset0 Liberation Serif;}}\r\n"
                       "{\\colortbl ;\\red255\\green0\\blue0;}\r\n"
                       "\\viewkind4\\uc1\\pard\\fs20 Plain \\{a\\} \\\\ b\\b\\cf1  bold"
                       "\\par\\pard\\qc\\li300\\b0\\cf0\\u233\\'3f\\tab\\u8364\\'3f\\u-10179\\'3f"
                       "\\u-8704\\'3f\\f1\\fs31\\i\\ul\\highlight1 x}\r\n"));
}

// The mark of an empty paragraph carries its font, so the line keeps its height; an empty last
// paragraph is ended by "\par", which a reader takes as its end.
TEST(WriteRtf, AnEmptyDocumentIsOneEmptyParagraph) {
  QTextDocument document;
  document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 12));
  const QByteArray rtf = WriteRtf(document);
  EXPECT_EQ(rtf,
            "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 DejaVu Sans;}}\r\n"
            "{\\colortbl ;}\r\n\\viewkind4\\uc1\\pard\\par}\r\n");
  const RRtfDocument read = ReadRtf(rtf);
  EXPECT_EQ(read.document->blockCount(), 1);
  EXPECT_TRUE(read.document->isEmpty());
}

// Readers without lists see the bullet or number as text before a tab, hanging left of the
// text; the bullet is the symbol font's, listed after the text's fonts.
TEST(WriteRtf, WritesListItemsInBothForms) {
  QTextDocument document;
  document.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
  QTextCursor cursor(&document);
  cursor.insertText(QStringLiteral("Intro"));
  cursor.insertBlock();
  cursor.createList(QTextListFormat::ListDisc);
  cursor.insertText(QStringLiteral("One"));
  cursor.insertBlock();
  cursor.insertText(QStringLiteral("Two"));
  cursor.insertBlock(QTextBlockFormat());
  cursor.createList(QTextListFormat::ListDecimal);
  cursor.insertText(QStringLiteral("First"));

  const QByteArray bullet =
      "\\pard{\\pntext\\f1\\'B7\\tab}{\\*\\pn\\pnlvlblt\\pnf1\\pnindent0{\\pntxtb\\'B7}}"
      "\\li600\\fi-360";
  EXPECT_EQ(WriteRtf(document),
            "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fnil\\fcharset0 DejaVu Sans;}"
            "{\\f1\\fnil\\fcharset2 Symbol;}}\r\n{\\colortbl ;}\r\n\\viewkind4\\uc1"
            "\\pard\\fs20 Intro\\par" +
                bullet + " One\\par" + bullet +
                " Two\\par\\pard{\\pntext 1.\\tab}{\\*\\pn\\pnlvlbody\\pnindent0\\pnstart1\\pndec"
                "{\\pntxta.}}\\li600\\fi-360 First}\r\n");
}

// Only the width is set, so the shown height follows the 2x2 proportions: 3 by 3, written as
// \picwgoal45 and \pichgoal45 in twips. \picw and \pich give the 2x2 pixel size.
TEST(WriteRtf, WritesPicturesAsPngAtTheirShownSize) {
  const QImage picture = SmallPicture();
  QTextDocument document;
  document.addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("mem:logo")), picture);
  QTextCursor cursor(&document);
  QTextImageFormat sized;
  sized.setName(QStringLiteral("mem:logo"));
  sized.setWidth(3);
  cursor.insertImage(sized);
  const QByteArray rtf = WriteRtf(document);
  // A missing side keeps the picture's proportions, as the document shows it.
  const QByteArray head = "{\\pict\\pngblip\\picw2\\pich2\\picwgoal45\\pichgoal45\r\n";
  const qsizetype start = rtf.indexOf(head);
  ASSERT_GE(start, 0) << rtf.toStdString();
  // Decodes the hex between the head and the closing brace; the line breaks in it are skipped by
  // fromHex.
  const QByteArray data = QByteArray::fromHex(
      rtf.mid(start + head.size(), rtf.indexOf('}', start) - start - head.size()));
  EXPECT_TRUE(data.startsWith("\x89PNG"));
  QImage decoded;
  ASSERT_TRUE(decoded.loadFromData(data));
  EXPECT_EQ(PixelsHash(decoded), PixelsHash(picture));
}

// ---- Round trips --------------------------------------------------------------------------------

// Every format the page keeps, in a document made as an editor makes it.
std::unique_ptr<QTextDocument> RichDocument() {
  auto document = std::make_unique<QTextDocument>();
  document->setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
  document->addResource(QTextDocument::ImageResource, QUrl(QStringLiteral("mem:logo")),
                        SmallPicture());
  QTextCursor cursor(document.get());
  QTextBlockFormat centred;
  centred.setAlignment(Qt::AlignHCenter);
  centred.setTopMargin(8);
  centred.setBottomMargin(4);
  cursor.setBlockFormat(centred);
  // Each run starts from a fresh format, so no property carries over from the previous run.
  const auto run = [&](const QString& text, auto change) {
    QTextCharFormat format;
    change(format);
    cursor.insertText(text, format);
  };
  run(QStringLiteral("Bold "), [](QTextCharFormat& f) { f.setFontWeight(QFont::Bold); });
  run(QStringLiteral("serif"), [](QTextCharFormat& f) {
    f.setFontItalic(true);
    f.setFontPointSize(14);
    f.setFontFamilies({QStringLiteral("Liberation Serif")});
  });
  run(QStringLiteral(" under"), [](QTextCharFormat& f) {
    f.setFontUnderline(true);
    f.setForeground(QColor(200, 0, 0));
  });
  run(QStringLiteral(" strike"), [](QTextCharFormat& f) {
    f.setFontStrikeOut(true);
    f.setBackground(QColor(255, 255, 0));
  });
  run(QStringLiteral(" x"), [](QTextCharFormat&) {});
  run(QStringLiteral("2"),
      [](QTextCharFormat& f) { f.setVerticalAlignment(QTextCharFormat::AlignSuperScript); });
  run(QStringLiteral("y"), [](QTextCharFormat&) {});
  run(QStringLiteral("i"),
      [](QTextCharFormat& f) { f.setVerticalAlignment(QTextCharFormat::AlignSubScript); });
  QTextBlockFormat indented;
  indented.setAlignment(Qt::AlignRight);
  indented.setLeftMargin(30);
  indented.setRightMargin(15);
  indented.setTextIndent(-20);
  // The empty character format keeps the new paragraph from inheriting the superscript, subscript
  // or other run format.
  cursor.insertBlock(indented, QTextCharFormat());
  cursor.insertText(
      QString::fromUtf8("tab\there\u2028line\u00a0{}\\ \u00e9\u20ac\U0001F600\u00ad"));
  cursor.insertBlock(QTextBlockFormat());
  cursor.createList(QTextListFormat::ListDisc);
  cursor.insertText(QStringLiteral("one"));
  cursor.insertBlock();
  cursor.insertText(QStringLiteral("two"));
  // A plain block format takes the new paragraph out of the preceding list before the next list is
  // created.
  cursor.insertBlock(QTextBlockFormat());
  QTextListFormat numbered;
  numbered.setStyle(QTextListFormat::ListDecimal);
  numbered.setIndent(2);
  cursor.createList(numbered);
  cursor.insertText(QStringLiteral("first"));
  cursor.insertBlock();
  cursor.insertText(QStringLiteral("second"));
  cursor.insertBlock(QTextBlockFormat());
  cursor.createList(QTextListFormat::ListUpperRoman);
  cursor.insertText(QStringLiteral("roman"));
  QTextCharFormat tall;
  tall.setFontPointSize(24);
  // An empty paragraph whose mark is 24 points, described[7], which must keep its height through a
  // round trip.
  cursor.insertBlock(QTextBlockFormat(), tall);
  cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
  cursor.insertText(QStringLiteral("See "));
  QTextImageFormat sized;
  sized.setName(QStringLiteral("mem:logo"));
  sized.setWidth(30);
  sized.setHeight(15);
  cursor.insertImage(sized);
  QTextImageFormat natural;
  natural.setName(QStringLiteral("mem:logo"));
  cursor.insertImage(natural);
  cursor.insertText(QStringLiteral(" here"));
  cursor.insertBlock(QTextBlockFormat(), QTextCharFormat());
  return document;
}

TEST(RtfRoundTrip, ADocumentComesBackAsItWas) {
  const std::unique_ptr<QTextDocument> document = RichDocument();
  const QStringList described = DescribeLines(*document);
  // Checks the fixture first, so a failure here points at the describer and not at the RTF code.
  ASSERT_EQ(described.size(), 10);
  // A check of the describer itself: the fixture has what the round trip is to keep.
  EXPECT_EQ(described[2], QStringLiteral("disc#1 li=40:{DejaVu Sans 10}one"));
  EXPECT_EQ(described[7], QStringLiteral(":{DejaVu Sans 24}"));
  // A write followed by a read must give the same description and drop nothing.
  const RRtfDocument read = ReadRtf(WriteRtf(*document));
  EXPECT_EQ(Describe(*read.document), Lines(described));
  EXPECT_TRUE(read.lost.isEmpty());
}

TEST(RtfRoundTrip, OurRichTextComesBackByteForByte) {
  const QImage picture = SmallPicture();
  const QByteArray pictureSample = "{\\rtf1\\deff0{\\fonttbl{\\f0 Arial;}}\\f0 a{\\pict\\pngblip " +
                                   PngOf(picture).toHex() + "}b}";
  // Writer output from three sources: a document built here, the control's sample read in, and a
  // picture written with no size goals.
  const QByteArray samples[] = {
      WriteRtf(*RichDocument()),
      WriteRtf(*ReadRtf(kControlSample).document),
      WriteRtf(*ReadRtf(pictureSample).document),
  };
  for (const QByteArray& rtf : samples) {
    SCOPED_TRACE(rtf.toStdString());
    const RRtfDocument read = ReadRtf(rtf);
    // Writing is a fixed point: reading our own output and writing it again gives the same bytes.
    EXPECT_EQ(WriteRtf(*read.document), rtf);
  }
  // What a control wrote keeps everything the page showed through our writing.
  EXPECT_EQ(Describe(*ReadRtf(samples[1]).document), Describe(*ReadRtf(kControlSample).document));
}

// ---- Hostile input ------------------------------------------------------------------------------

TEST(ReadRtf, DeepNestingIsReadAtTheCap) {
  // A million nested groups, far past any nesting cap; their text must still be read.
  const QByteArray open(1000000, '{');
  const QByteArray close(1000000, '}');
  const QByteArray few(300, '{');
  const QByteArray fewClose(300, '}');
  const struct {
    QByteArray rtf;
    const char* text;
  } cases[] = {
      {"{\\rtf1 a" + open + "b" + close + "c}", "abc"},
      {"{\\rtf1 a" + open + "b", "ab"},
      // A group passed over beyond the cap ends with its own brace.
      {"{\\rtf1 a" + few + "{\\*\\unknown hidden}b{\\fonttbl{\\f0 X;}}" + fewClose + "c}", "abc"},
      {"{\\rtf1 a" + few + "\\b b" + fewClose + "c}", "abc"},
  };
  // The second case never closes its groups, and the third shows a group skipped past the cap
  // ending at its own closing brace.
  for (const auto& c : cases) {
    EXPECT_EQ(PageText(*ReadRtf(c.rtf).document), QString::fromUtf8(c.text));
  }
}

TEST(ReadRtf, BinaryDataTakesAtMostWhatRemains) {
  const QByteArray png = PngOf(SmallPicture());
  const struct {
    QByteArray rtf;
    const char* text;
  } cases[] = {
      {"{\\rtf1 a\\bin2147483647 xyz}", "a"},
      {"{\\rtf1 a\\bin99999999999999999999 xyz}", "a"},
      {"{\\rtf1 a\\bin-5 b}", "ab"},
      {"{\\rtf1 a\\bin3 }}}b}", "ab"},
      {"{\\rtf1 a{\\pict\\pngblip\\bin" + QByteArray::number(png.size()) + " " + png + "}b}",
       "a\xEF\xBF\xBC"
       "b"},
      // The whole picture is there, only the groups are not closed.
      {"{\\rtf1 a{\\pict\\pngblip\\bin2147483647 " + png, "a\xEF\xBF\xBC"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(PageText(*ReadRtf(c.rtf).document), QString::fromUtf8(c.text));
  }
}

TEST(ReadRtf, AbsurdNumbersAreClamped) {
  const QImage picture = SmallPicture();
  const QByteArray head = "{\\rtf1{\\fonttbl{\\f0 Arial;}}{\\colortbl ;\\red1\\green2\\blue3;}";
  const struct {
    QByteArray body;
    QString described;
  } cases[] = {
      {"\\fs99999999999999999999 a", ":{Arial 1638}a"},
      {"\\fs-5 a", ":{Arial 1}a"},
      {"\\fs0 a", ":{Arial 1}a"},
      {"\\f2147483647 a", ":{Arial 12}a"},
      {"\\f-99999999999 a", ":{Arial 12}a"},
      {"\\cf99999\\highlight4294967296 a", ":{Arial 12}a"},
      {"\\cf-1\\highlight1 a", ":{Arial 12 bg=#010203}a"},
      {"\\li-99999999999\\ri99999999999 a", "li=-2184.47 ri=2184.47:{Arial 12}a"},
      {"\\sb-100\\sa-5 a", ":{Arial 12}a"},
      {"\\ansicpg-1\\'e9", QString::fromUtf8(":{Arial 12}é")},
      {"\\ansicpg2147483647\\'e9", QString::fromUtf8(":{Arial 12}é")},
      {"{\\pict\\pngblip\\picwgoal2147483647\\pichgoal-5\\picscaley0 " + PngOf(picture).toHex() +
           "}",
       ":" + PictureText(16384, 2, picture)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body.toStdString());
    EXPECT_EQ(Describe(*ReadRtf(head + c.body + "}").document), Lines({c.described}));
  }
}

// A tiny file may declare a picture of any size, and a JPEG decoder fills what its data lacks:
// a size the data cannot account for is refused before anything is allocated for it.
TEST(ReadRtf, APictureLargerThanItsDataIsRefused) {
  // A minimal JPEG whose declared sides are side by side, with one tiny scan; its hex is wrapped
  // in a \jpegblip picture.
  const auto jpeg = [](int side) {
    QByteArray bytes = QByteArray::fromHex("ffd8ffdb004300") + QByteArray(64, '\x01');
    bytes += QByteArray::fromHex("ffc0000b08") + char(side >> 8) + char(side & 0xFF) +
             char(side >> 8) + char(side & 0xFF) + QByteArray::fromHex("01011100");
    // One code of one bit in each table: a difference of 0, and the end of the block.
    bytes += QByteArray::fromHex("ffc40014000100000000000000000000000000000000") +
             QByteArray::fromHex("ffc40014100100000000000000000000000000000000");
    bytes += QByteArray::fromHex("ffda000801010000003f00ffd9");
    return "{\\rtf1 {\\pict\\jpegblip " + bytes.toHex() + "}}";
  };
  const RRtfDocument small = ReadRtf(jpeg(16));
  EXPECT_TRUE(small.lost.isEmpty());
  // Two characters: the picture's one and the paragraph end.
  EXPECT_EQ(small.document->characterCount(), 2);
  const RRtfDocument large = ReadRtf(jpeg(8000));
  // 8000 by 8000 is refused with a reason, and no picture is left in the document.
  EXPECT_EQ(Lines(large.lost), "Damaged pictures, or pictures too large to show");
  EXPECT_TRUE(large.document->isEmpty());
}

// Every prefix of a sample reads without a fault, and what it gives is written and read again
// to the same bytes.
TEST(ReadRtf, EveryTruncationReads) {
  // The sample is cut before its right-aligned paragraph, and a sized picture and a Unicode
  // character with its fallback are added, so truncations also fall inside those.
  const QByteArray sample = kControlSample.left(kControlSample.indexOf("\\pard\\qr")) +
                            "{\\pict\\pngblip\\picwgoal30 " + PngOf(SmallPicture()).toHex() +
                            "}\\u8364\\'80\\par}";
  // Sizes from 0 up to the whole sample inclusive; each read is written, read and written again,
  // and must give the same bytes.
  for (qsizetype size = 0; size <= sample.size(); ++size) {
    const RRtfDocument read = ReadRtf(sample.left(size));
    ASSERT_NE(read.document, nullptr);
    const QByteArray rtf = WriteRtf(*read.document);
    ASSERT_EQ(WriteRtf(*ReadRtf(rtf).document), rtf) << size;
  }
}

}  // namespace
}  // namespace model
