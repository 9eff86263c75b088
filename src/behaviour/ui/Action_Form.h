#pragma once

#include "behaviour/Action_Text.h"

#include <QColor>
#include <QDialog>
#include <QFont>
#include <QStringList>

#include <array>
#include <functional>
#include <optional>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace model {
class CProject;
}

namespace behaviour {

class CAction;
class CActionDefinition;

// The dialogs the action editors open, replaceable for tests. An empty answer is a chooser closed
// without a choice.
struct RActionChoosers {
  // A pop-up menu of `items`; the chosen index.
  std::function<std::optional<int>(const QStringList& items)> menu;
  std::function<std::optional<QColor>(const QColor& start)> color;
  std::function<std::optional<QFont>(const QFont& start)> font;
};
// The choosers in force (the real menus and dialogs unless a test replaced them).
RActionChoosers& ActionChoosers();

// Places or edits `action` by its definition's interface: the argument editor, nothing to ask,
// the direction editor, or the code window in code or text mode. True when the user accepted
// (the action then holds the new values); false when cancelled or refused, and for an action
// whose definition is missing, after "Cannot edit unknown action.".
bool EditAction(model::CProject& project, CAction& action, QWidget* parent = nullptr);

// The applies-to choice of both editors: Self, Other, or an object chosen from the tree.
class TAppliesTo : public QWidget {
  Q_OBJECT

 public:
  TAppliesTo(model::CProject& project, int who, QWidget* parent = nullptr);
  int Who() const { return m_who; }

 private:
  void Show();

  model::CProject& m_project;
  int m_who;
  QRadioButton* m_self = nullptr;
  QRadioButton* m_other = nullptr;
  QRadioButton* m_object = nullptr;
  QPushButton* m_chooser = nullptr;
};

// The argument editor: applies-to, Relative and NOT as the definition allows, and one row per
// argument (at most six) by its kind. A row the user did not touch keeps its stored text.
class TActionForm : public QDialog {
  Q_OBJECT

 public:
  TActionForm(model::CProject& project, CAction& action, QWidget* parent = nullptr);

  // The values into the action (what OK does).
  void Store();
  // For tests: a row's field and its chooser button (none for text rows).
  QLineEdit* Field(int row) const { return m_rows[static_cast<std::size_t>(row)].field; }
  QToolButton* Chooser(int row) const { return m_rows[static_cast<std::size_t>(row)].button; }
  void accept() override;

 private:
  struct RRow {
    std::int32_t kind = 0;
    QLineEdit* field = nullptr;
    QToolButton* button = nullptr;
    int value = -1;
    RFontArgument font;
    bool touched = false;
  };

  void Choose(int row);
  void ShowValue(int row);
  bool eventFilter(QObject* watched, QEvent* event) override;

  model::CProject& m_project;
  CAction& m_action;
  const CActionDefinition& m_definition;
  TAppliesTo* m_appliesTo = nullptr;
  QCheckBox* m_relative = nullptr;
  QCheckBox* m_not = nullptr;
  std::vector<RRow> m_rows;
};

// The direction editor: nine toggle buttons, the speed, Relative and applies-to.
class TDirectionForm : public QDialog {
  Q_OBJECT

 public:
  TDirectionForm(model::CProject& project, CAction& action, QWidget* parent = nullptr);

  void Store();
  QPushButton* Direction(int index) const { return m_buttons[static_cast<std::size_t>(index)]; }
  QLineEdit* Speed() const { return m_speed; }
  void accept() override;

 private:
  CAction& m_action;
  TAppliesTo* m_appliesTo = nullptr;
  std::array<QPushButton*, 9> m_buttons{};
  QLineEdit* m_speed = nullptr;
  QCheckBox* m_relative = nullptr;
};

}  // namespace behaviour
