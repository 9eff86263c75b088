#include "model/Support_Rtf.h"

#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

namespace model {
namespace {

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

TEST(WriteRtf, AnEmptyDocumentIsOneEmptyParagraph) {
  const QTextDocument document;
  const QByteArray rtf = WriteRtf(document);
  EXPECT_TRUE(rtf.startsWith("{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl}"));
  EXPECT_TRUE(rtf.endsWith("\\viewkind4\\uc1\\pard}\r\n"));
}

}  // namespace
}  // namespace model
