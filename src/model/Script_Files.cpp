/*
 * Converts between script resources and a text-line format in which each script opens with a
 * "#define" line carrying its name. Export walks the resource tree depth first and emits a header
 * plus the text lines for each leaf; import splits the lines at each header and adds one script
 * per block, then marks the tree changed.
 */
#include "model/Script_Files.h"

#include "model/Project.h"
#include "model/Resource_Tree.h"
#include "model/Script_Class.h"
#include "platform/Platform_Ui.h"
#include "platform/Support_TextFile.h"

#include <QFileInfo>

#include <algorithm>

namespace model {

namespace {

const QString kDefine = QStringLiteral("#define");

// Groups recurse over their children in row order, so file order follows the tree; a leaf whose
// index holds no CScript adds nothing.
void AddLines(const model::CProject& project, const model::CTreeNode* node, QStringList& lines) {
  if (node->res.rtype != model::CResource::kLeaf) {
    for (int row = 0; row < node->ChildCount(); ++row) {
      AddLines(project, node->Child(row), lines);
    }
    return;
  }
  const auto* script = project.scripts.GetAs<model::CScript>(node->res.index);
  if (script == nullptr) {
    return;
  }
  lines << kDefine + QLatin1Char(' ') + project.scripts.NameOf(node->res.index);
  lines << platform::TextLines(script->Text());
}

// The name on a "#define" line: what follows the word, without surrounding blanks and control
// characters.
QString DefinedName(const QString& line) {
  QString name = line.mid(kDefine.size());
  qsizetype start = 0;
  qsizetype end = name.size();
  // Code units at or below space are trimmed from both ends, e.g. "#define  Foo\t".mid(7) is "
  // Foo\t", giving "Foo"; "#defineFoo" also matches the prefix and gives "Foo".
  while (start < end && name[start].unicode() <= ' ') {
    ++start;
  }
  while (end > start && name[end - 1].unicode() <= ' ') {
    --end;
  }
  return name.mid(start, end - start);
}

}  // namespace

QStringList ScriptFileLines(const model::CProject& project, const model::CTreeNode* node) {
  QStringList lines;
  if (node != nullptr) {
    AddLines(project, node, lines);
  }
  return lines;
}

bool ExportScripts(const model::CProject& project, const model::CTreeNode* node,
                   const QString& fileName) {
  if (platform::WriteWholeFile(fileName,
                               platform::EncodeTextLines(ScriptFileLines(project, node)))) {
    return true;
  }
  platform::Ui::Current().Message(
      QStringLiteral("Cannot write the file ") + fileName + QLatin1Char('.'),
      platform::Ui::MessageKind::Error);
  return false;
}

int ImportScriptLines(model::CProject& project, const QStringList& lines,
                      const QString& groupName) {
  const qsizetype defines = std::count_if(
      lines.begin(), lines.end(), [](const QString& line) { return line.startsWith(kDefine); });
  if (defines == 0) {
    platform::Ui::Current().Message(QStringLiteral("File contains no scripts."));
    return 0;
  }
  model::CTreeNode* target = project.tree.TopLevel(model::kKindScripts);
  if (defines > 1) {
    target = project.tree.AddGroup(target, model::kKindScripts, groupName);
  }
  int made = 0;
  qsizetype at = 0;
  // Lines before the first header belong to no script and are skipped.
  while (at < lines.size() && !lines[at].startsWith(kDefine)) {
    ++at;
  }
  while (at < lines.size()) {
    const QString name = DefinedName(lines[at]);
    qsizetype end = at + 1;
    while (end < lines.size() && !lines[end].startsWith(kDefine)) {
      ++end;
    }
    // A "#define" line that ends the file makes no script.
    if (at + 1 < lines.size() || end > at + 1) {
      model::CTreeNode* leaf =
          project.tree.AddAtNode(target, model::CResource::kLeaf, model::kKindScripts);
      // A failed add stops the import; scripts made so far stay and are counted.
      if (leaf == nullptr) {
        break;
      }
      const int index = leaf->res.index;
      if (!name.isEmpty()) {
        project.tree.RenameNode(leaf, name);
      }
      project.scripts.GetAs<model::CScript>(index)->SetText(
          lines.mid(at + 1, end - at - 1).join(QStringLiteral("\r\n")));
      project.scripts.Touch(index);
      ++made;
    }
    at = end;
  }
  project.tree.SetChanged(true);
  return made;
}

int ImportScripts(model::CProject& project, const QString& fileName) {
  const std::optional<QString> text = platform::ReadUserTextFile(fileName);
  if (!text) {
    return -1;
  }
  return ImportScriptLines(project, platform::TextLines(*text),
                           QFileInfo(fileName).completeBaseName());
}

}  // namespace model
