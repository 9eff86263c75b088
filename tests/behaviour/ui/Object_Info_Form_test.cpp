/*
 * Drives the read-only information windows for objects and time lines. Each window renders a
 * document from the project, saves it to a file named by the recording UI, and prints to a PDF
 * printer. On Refresh it follows its item and closes once the item is deleted. The fixture gives
 * ball one action in event 0 and gives time line waves one action at step 12, so both documents
 * have content.
 */
#include "behaviour/ui/Object_Info_Form.h"

#include "behaviour/Behaviour_Records.h"
#include "behaviour/Object_Class.h"
#include "behaviour/TimeLine_Class.h"
#include "model/Project.h"
#include "platform/Platform_RecordingUi.h"
#include "support/FormTesting.h"
#include "support/TestFiles.h"

#include <QFile>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPrinter>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace behaviour {
namespace {

struct InfoFormTest : ::testing::Test {
  platform::RecordingUi ui;
  platform::ScopedUi scoped{ui};
  std::unique_ptr<model::CProject> project;
  // Declared after the project, so windows close before the project is destroyed.
  testing_support::TEditorArea area;
  int ball = -1;
  int waves = -1;

  static void SetUpTestSuite() { RegisterRecordClasses(); }

  void SetUp() override {
    project = std::make_unique<model::CProject>();
    ball = project->objects.Add();
    project->objects.SetName(ball, QStringLiteral("ball"));
    project->objects.GetAs<CObject>(ball)->GetEventDirect(0, 0)->Add(1, 101);
    waves = project->timelines.Add();
    project->timelines.SetName(waves, QStringLiteral("waves"));
    auto* line = project->timelines.GetAs<CTimeLine>(waves);
    line->MomentEvent(line->Add(12))->Add(1, 101);
  }

  static QByteArray Read(const QString& name) {
    QFile file(name);
    // An unreadable file gives an empty array, so a check then fails instead of throwing.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
};

TEST_F(InfoFormTest, ObjectInformationShowsSavesAndFollowsItsObject) {
  auto& form = area.Open(new TObjectInfoForm(*project, ball));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Information about: ball"));
  EXPECT_TRUE(form.Html().contains(QStringLiteral("Information about object: ball")));
  EXPECT_TRUE(testing_support::LaidOutInFull(form));
  testing_support::SaveScreenshots(*form.parentWidget(), QStringLiteral("object-information"));

  const QString file = testing_support::FreshFolder() + QStringLiteral("ball.html");
  ui.ReplyText(file);
  form.SaveDocument();
  // The saved file is the form's HTML in UTF-8, after a UTF-8 byte order mark.
  EXPECT_EQ(Read(file), QByteArray("\xEF\xBB\xBF") + form.Html().toUtf8());

  project->objects.SetName(ball, QStringLiteral("bat"));
  // Refresh rereads the name, so the title follows the rename.
  form.Refresh();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Information about: bat"));
  // The window goes with its object.
  const QPointer<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow*>(form.parentWidget());
  project->objects.Delete(ball);
  form.Refresh();
  EXPECT_TRUE(frame.isNull() || !frame->isVisible());
}

TEST_F(InfoFormTest, AllObjectsAndPrinting) {
  // Index -1 asks for all objects in one document.
  auto& form = area.Open(new TObjectInfoForm(*project, -1));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Information about all Objects"));
  const QString pdf = testing_support::FreshFolder() + QStringLiteral("objects.pdf");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  form.PrintTo(printer);
  EXPECT_TRUE(Read(pdf).startsWith("%PDF"));
}

TEST_F(InfoFormTest, TimeLineInformationSavesRichOrPlainTextAndPrints) {
  auto& form = area.Open(new TTimeLineInfoForm(*project, waves));
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Information about: waves"));
  EXPECT_TRUE(form.Text().isReadOnly());
  EXPECT_EQ(form.Text().lineWrapMode(), QTextEdit::NoWrap);
  // The step number is padded, as the three spaces show.
  EXPECT_TRUE(form.Text().toPlainText().contains(QStringLiteral("Step   12:")));
  EXPECT_TRUE(testing_support::LaidOutInFull(form));
  testing_support::SaveScreenshots(*form.parentWidget(), QStringLiteral("time-line-information"));

  const QString folder = testing_support::FreshFolder();
  // Replies are used in order, one per save. The first name has no extension and is saved as rich
  // text with .rtf added. The second keeps its upper-case .TXT and is saved as plain text with
  // CRLF line ends.
  ui.ReplyText(folder + QStringLiteral("waves")).ReplyText(folder + QStringLiteral("waves.TXT"));
  form.SaveDocument();
  form.SaveDocument();
  EXPECT_TRUE(Read(folder + QStringLiteral("waves.rtf")).startsWith("{\\rtf1"))
      << "no extension: rich text";
  const QByteArray plain = Read(folder + QStringLiteral("waves.TXT"));
  EXPECT_TRUE(plain.startsWith("Information about time line: waves\r\n")) << plain.toStdString();

  const QString pdf = folder + QStringLiteral("waves.pdf");
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(pdf);
  form.PrintTo(printer);
  EXPECT_TRUE(Read(pdf).startsWith("%PDF"));
  // PrintTo names the print job as well as writing the pages.
  EXPECT_EQ(printer.docName(), QStringLiteral("Vorzel Time Line"));

  const QPointer<QMdiSubWindow> frame = qobject_cast<QMdiSubWindow*>(form.parentWidget());
  project->timelines.Delete(waves);
  form.Refresh();
  EXPECT_TRUE(frame.isNull() || !frame->isVisible());
}

}  // namespace
}  // namespace behaviour
