#pragma once

#include "model/Sprite_Editor.h"

#include <QDialog>
#include <QIcon>

#include <array>

#include <map>
#include <memory>
#include <string>

class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QTimer;

namespace model {

class CResourceList;
class CResourceTree;

// "Sprite Editor": the window over CSpriteEditor. It lists the images as large icons, runs the
// commands from the logic's table, answers its hooks with the program's dialogs, and shows the
// animation in the preview. Each opening is modal.
class TSpriteEditorForm final : public QDialog {
  Q_OBJECT

 public:
  // `backgrounds` and `tree` serve the preview's background chooser.
  TSpriteEditorForm(const CResourceList& backgrounds, const CResourceTree& tree,
                    QWidget* parent = nullptr);
  ~TSpriteEditorForm() override;

  CSpriteEditor& Editor() { return m_editor; }
  // One opening on `sprite`: true when it was changed and the changes kept. `from` receives
  // the files the sprite was created from in this opening, when nothing changed it since.
  bool Edit(CSprite& sprite, const QString& name, RLoadedFrom* from = nullptr);
  QAction* Command(const std::string& name) const;
  // Brings the list, status, title and buttons up to date with what the editor changed.
  void Sync();
  // One tick of the preview, as the timer gives it.
  void PreviewTick();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // The pictures follow the palette's ink.
  void changeEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildCommands();
  void ApplyGlyphs();
  QWidget* BuildPreviewPanel();
  void RefillList();
  void UpdateEnabling();
  QIcon IconOf(std::int32_t index);

  const CResourceList& m_backgrounds;
  const CResourceTree& m_tree;
  CSpriteEditor m_editor;
  std::map<std::string, QAction*> m_commands;
  QListWidget* m_list = nullptr;
  std::array<QLabel*, 3> m_status{};
  QCheckBox* m_showPreview = nullptr;
  QLabel* m_preview = nullptr;
  QSpinBox* m_speed = nullptr;
  QLineEdit* m_backgroundName = nullptr;
  QCheckBox* m_stretch = nullptr;
  QCheckBox* m_onion = nullptr;
  QSpinBox* m_onionPercent = nullptr;
  QTimer* m_previewTimer = nullptr;
  QTimer* m_interfaceTimer = nullptr;
  // Icons by the picture they show: frames are shared between copies, so an unchanged frame
  // keeps its icon whatever else changes.
  std::map<const imaging::TBitmap32*, std::pair<std::shared_ptr<const imaging::TBitmap32>, QIcon>>
      m_icons;
  bool m_syncing = false;
};

// The sprite editor of the program on `sprite`; true when the sprite was changed. One window
// serves the whole run; `backgrounds` and `tree` are the project's, which outlives it.
bool EditSprite(CSprite& sprite, const QString& name, const CResourceList& backgrounds,
                const CResourceTree& tree, RLoadedFrom* from = nullptr);

}  // namespace model
