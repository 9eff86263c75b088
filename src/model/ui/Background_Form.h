#pragma once

#include <QWidget>

#include <cstdint>
#include <vector>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace model {

class CBackground;
class CResourceList;

// The "Background Properties" window. It edits the background in place: every change is
// applied at once and touches the resource, and BackgroundChanged() tells the owner, which
// keeps the tree's icon in step. The window must be closed before its background is deleted.
class TBackgroundForm : public QWidget {
  Q_OBJECT

 public:
  // `index` names an existing background of `backgrounds`. In simple mode the tile set and the
  // saving of background files are hidden.
  TBackgroundForm(CResourceList& backgrounds, int index, bool advancedMode,
                  QWidget* parent = nullptr);

  // Shows the background's name, size, picture and tile settings again, after a change made
  // elsewhere.
  void Refresh();

 signals:
  void BackgroundChanged();

 private:
  struct RTileField {
    QSpinBox* spin;
    std::int32_t CBackground::*field;
  };

  QSpinBox* AddTileField(std::int32_t CBackground::*field, int minimum);
  void Changed();
  void Rename(const QString& name);
  void SetTileSet(bool on);
  void LoadBackground();
  // The image editor on a copy of the picture (64 x 64 transparent pixels when there is none).
  void EditBackground();
  void SaveBackground();
  void CloseWindow();
  void ShowPicture();
  void ShowTitle();
  void UpdateVisibility();

  CResourceList& m_backgrounds;
  int m_index;
  CBackground& m_background;
  bool m_advanced;

  QLineEdit* m_name = nullptr;
  QLabel* m_width = nullptr;
  QLabel* m_height = nullptr;
  QLabel* m_preview = nullptr;
  QPushButton* m_save = nullptr;
  QCheckBox* m_tileSet = nullptr;
  QGroupBox* m_tileGroup = nullptr;
  std::vector<RTileField> m_tileFields;
};

}  // namespace model
