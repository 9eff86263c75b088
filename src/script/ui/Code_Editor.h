#pragma once

#include "script/Code_Completion.h"
#include "script/Editor_Model.h"
#include "script/Script_Names.h"

#include <QFont>
#include <QRawFont>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

class QLabel;
class QMenu;
class QPrinter;
class QPushButton;
class QScrollBar;
class QTimer;

namespace model {
class CProject;
}

namespace platform {
struct Preferences;
}

namespace script {

class TCompletionForm;
class TEditorView;

// The code editor: it paints a CEditorModel and forwards keys and the mouse to it, with its
// scroll bars, error bar, status bar, popup menu, completion list and snippet menu. After every
// change of text, cursor or view it runs one refresh step (the check, the error bar, bracket
// matching, argument help, the status and the scroll bars); painting only paints.
class TEditor : public QWidget, private IEditorHost {
  Q_OBJECT

 public:
  // In code mode the editor colours and checks against the project's names; in text mode it
  // does neither. With a project it offers the project's names for completion in both.
  // `project` must outlive the editor.
  TEditor(platform::Preferences& prefs, const model::CProject* project, bool code = true,
          QWidget* parent = nullptr);
  ~TEditor() override;

  CEditorModel& Model() { return m_model; }
  const CEditorModel& Model() const { return m_model; }
  void SetTheText(const QString& text);
  QString GetTheText() const { return m_model.GetTheText(); }
  // The refresh step; run by the editor itself after its own changes.
  void Refresh();
  // Asks for a printer and prints the text under the heading `name`.
  void Print(const QString& name);
  void PrintTo(QPrinter& printer, const QString& name) const;

  // The parts a window and its tests reach.
  QPushButton* ErrorBar() const { return m_errorBar; }
  QWidget* View() const;
  QMenu* PopupMenu() const { return m_menu; }
  TCompletionForm* CompletionForm() const { return m_completion; }
  QString StatusText(int panel) const;
  QSize CellSize() const { return {m_charw, m_charh}; }

 signals:
  // After every change of the text.
  void TextEdited();
  // F12 on a script or resource name: the window around opens it.
  void ResourceRequested(const QString& name);

 protected:
  void changeEvent(QEvent* event) override;

 private:
  friend class TEditorView;
  void ShowErrorColour();

  // IEditorHost
  void TextChanged() override;
  void ViewChanged() override;
  bool CompletionShown() const override;
  void CompletionUp() override;
  void CompletionDown() override;
  void CompletionAccept() override;
  void CompletionHide() override;
  void UpdateCompletion(bool forced) override;
  void ShowSnippetMenu() override;
  void ShowResource() override;

  // Puts the chosen entry in place of the word.
  void AcceptCompletion();
  void BuildMenu();
  void UpdateMenu();
  void ApplyFont();
  void ViewResized();
  // The point below a cell, in the completion list's host.
  QPoint CellPoint(int row, int col) const;
  int GutterWidth() const;
  std::optional<QString> NameAtCursor() const;

  platform::Preferences& m_prefs;
  const model::CProject* m_project;
  std::unique_ptr<CProjectNames> m_names;
  std::unique_ptr<IClipboard> m_clipboard;
  CEditorModel m_model;

  TEditorView* m_view = nullptr;
  QScrollBar* m_vertical = nullptr;
  QScrollBar* m_horizontal = nullptr;
  QPushButton* m_errorBar = nullptr;
  std::array<QLabel*, 5> m_status{};
  QMenu* m_menu = nullptr;
  QTimer* m_blink = nullptr;
  QTimer* m_complTimer1 = nullptr;
  QTimer* m_complTimer2 = nullptr;
  TCompletionForm* m_completion = nullptr;

  QFont m_font;
  // The plain, bold and italic faces, for putting glyphs on the cells.
  std::array<QRawFont, 3> m_rawFonts;
  int m_charw = 8;
  int m_charh = 16;
  bool m_cursVisible = true;
  CEditorModel::RBracketMatch m_match;
  bool m_scrollUpdating = false;
};

}  // namespace script
