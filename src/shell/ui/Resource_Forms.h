#pragma once

#include "shell/Resource_Export.h"

#include <QDialog>

#include <array>

class QButtonGroup;
class QCheckBox;

namespace shell {

// The check box of every part of a resource file with "Select All" and "Select None".
class TResourcePartBoxes final : public QWidget {
  Q_OBJECT

 public:
  explicit TResourcePartBoxes(QWidget* parent = nullptr);
  // Ticks the enabled boxes of `parts` and clears the others.
  void SetParts(const TResourceParts& parts);
  // The enabled ticked boxes.
  TResourceParts Parts() const;
  // Only these boxes can be ticked; the others are cleared and greyed.
  void SetAvailable(const TResourceParts& available);

 private:
  std::array<QCheckBox*, kPartCount> m_boxes{};
};

// "Exporting Resources": which parts the file gets.
class TExportForm final : public QDialog {
  Q_OBJECT

 public:
  explicit TExportForm(QWidget* parent = nullptr);
  TResourcePartBoxes& Boxes() { return *m_boxes; }

  // The window for ExportResources: false on Cancel.
  static bool Ask(TResourceParts& parts, QWidget* parent);

 private:
  TResourcePartBoxes* m_boxes = nullptr;
};

// "Importing Resources": which of the file's parts to merge, the conflict rule and the new group.
class TImportForm final : public QDialog {
  Q_OBJECT

 public:
  explicit TImportForm(QWidget* parent = nullptr);
  // Shows the choice: the file's parts enabled and ticked, its rule and group box.
  void Offer(const RImportChoice& choice);
  // The choice as the window shows it.
  void Take(RImportChoice& choice) const;
  TResourcePartBoxes& Boxes() { return *m_boxes; }

  // The window for ImportResources. `last` brings the rule and the group box of the previous
  // import and keeps those chosen on OK for the next. False on Cancel.
  static bool Ask(RImportChoice& choice, RImportChoice& last, QWidget* parent);

 private:
  TResourcePartBoxes* m_boxes = nullptr;
  QButtonGroup* m_rule = nullptr;
  QCheckBox* m_group = nullptr;
};

}  // namespace shell
