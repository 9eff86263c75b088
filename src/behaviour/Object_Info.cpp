/*
 * Builds the text of the object and time line information windows. ObjectSection renders one
 * object's properties and its events with actions as an HTML fragment, escaping every piece of
 * project text. ObjectInformation wraps one section in a page, and AllObjectsInformation joins the
 * sections of every slot that holds an object. TimeLineInformation does not build HTML: it writes
 * into a QTextDocument through a cursor with three character formats, and it clears the document
 * first.
 */
#include "behaviour/Object_Info.h"

#include "behaviour/Action_Text.h"
#include "behaviour/Event_Names.h"
#include "behaviour/Object_Class.h"
#include "behaviour/TimeLine_Class.h"
#include "model/Project.h"

#include <QTextCursor>
#include <QTextDocument>

namespace behaviour {

namespace {

const QString kRule =
    QStringLiteral("<p>______________________________________________________</p>");

QString Flag(bool on) {
  return on ? QStringLiteral("true") : QStringLiteral("false");
}

// The object pointer is used without a check, so callers must pass an index that holds an object;
// both public functions test GetAs for that before they call here.
QString ObjectSection(const model::CProject& project, int index) {
  const auto* object = project.objects.GetAs<CObject>(index);
  // When the list has no resource at the index, the placeholder is shown instead of a name, so an
  // object without a sprite reads "Sprite: <no sprite>".
  const auto name = [](const model::CResourceList& list, int at, const char* none) {
    return list.Exists(at) ? list.NameOf(at) : QString::fromLatin1(none);
  };
  QString html = QStringLiteral("<b>Information about object: ") +
                 project.objects.NameOf(index).toHtmlEscaped() + QStringLiteral("</b>");
  const QString lines[] = {
      QStringLiteral("Sprite: ") + name(project.sprites, object->o_spriteindex, "<no sprite>"),
      QStringLiteral("Solid: ") + Flag(object->o_solid),
      QStringLiteral("Visible: ") + Flag(object->o_visible),
      QStringLiteral("Depth: ") + QString::number(object->o_depth),
      QStringLiteral("Persistent: ") + Flag(object->o_persistent),
      QStringLiteral("Parent: ") + name(project.objects, object->o_parent, "<no parent>"),
      QStringLiteral("Mask: ") + name(project.sprites, object->o_mask, "<same as sprite>"),
  };
  html += QStringLiteral("<div>");
  for (const QString& line : lines) {
    // Each whole line is escaped, so placeholders such as "<no sprite>" show as text and are not
    // read as tags.
    html += line.toHtmlEscaped() + QStringLiteral("<br>");
  }
  html += QStringLiteral("</div>");
  // The events are kept sparse by number, in order: large numbers are listed too.
  for (std::int32_t type = 0; type < kEventTypes; ++type) {
    // The structured binding walks each type's map in order of event number, so the events appear
    // by type and then by number.
    for (const auto& [number, event] : object->o_events[static_cast<std::size_t>(type)]) {
      // Events without actions are left out, as they are in the event list and in the project
      // dump.
      if (event.Empty()) {
        continue;
      }
      html += QStringLiteral("<div>") + EventLongName(project, type, number).toHtmlEscaped() +
              QStringLiteral(":<br>");
      for (const QString& line : ActionInformationLines(project, event)) {
        // Each action line goes in its own pre block so that its spacing is kept.
        html += QStringLiteral("<pre>") + line.toHtmlEscaped() + QStringLiteral("</pre>");
      }
      html += QStringLiteral("</div>");
    }
  }
  return html;
}

}  // namespace

QString ObjectInformation(const model::CProject& project, int object) {
  // GetAs gives nullptr when the index holds no object, and the page then says only "No objects".
  if (project.objects.GetAs<CObject>(object) == nullptr) {
    return QStringLiteral("<html><body><p>No objects</p></body></html>");
  }
  return QStringLiteral("<html><body>") + ObjectSection(project, object) +
         QStringLiteral("</body></html>");
}

QString AllObjectsInformation(const model::CProject& project) {
  QString html = QStringLiteral("<html><body>");
  bool any = false;
  for (int i = 0; i < project.objects.Count(); ++i) {
    if (project.objects.GetAs<CObject>(i) != nullptr) {
      // The rule follows every section, the last one included.
      html += ObjectSection(project, i) + kRule;
      any = true;
    }
  }
  // This runs only when no slot held an object, which includes an empty list.
  if (!any) {
    html += QStringLiteral("<p>No objects</p>");
  }
  return html + QStringLiteral("</body></html>");
}

void TimeLineInformation(const model::CProject& project, int timeline, QTextDocument& document) {
  // The document is cleared first, so each call replaces the earlier text and does not add to it.
  document.clear();
  QTextCursor cursor(&document);
  QTextCharFormat title;
  title.setFontPointSize(12);
  title.setFontWeight(QFont::Bold);
  QTextCharFormat plain;
  plain.setFontPointSize(8);
  QTextCharFormat step = plain;
  step.setFontWeight(QFont::Bold);
  cursor.setCharFormat(title);
  // The title is written even when the time line is missing. It goes in as plain text, so its name
  // needs no escaping.
  cursor.insertText(QStringLiteral("Information about time line: ") +
                    project.timelines.NameOf(timeline));
  cursor.setCharFormat(plain);
  // A new block follows the title. With no time line the function returns here and leaves only the
  // title.
  cursor.insertBlock(QTextBlockFormat(), plain);
  auto* line = project.timelines.GetAs<CTimeLine>(timeline);
  if (line == nullptr) {
    return;
  }
  for (int m = 0; m < line->Count(); ++m) {
    // The empty block before each moment leaves a blank line between moments.
    cursor.insertBlock(QTextBlockFormat(), plain);
    cursor.insertBlock(QTextBlockFormat(), step);
    // %4d pads the step to four places, so step 30 gives "Step   30:".
    cursor.insertText(QString::asprintf("Step %4d:", line->MomentStep(m)), step);
    for (const QString& text : ActionInformationLines(project, *line->MomentEvent(m))) {
      cursor.insertBlock(QTextBlockFormat(), plain);
      cursor.insertText(text, plain);
    }
  }
}

}  // namespace behaviour
