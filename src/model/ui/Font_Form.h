#pragma once

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;

namespace model {

class CFont;
class CResourceList;

// The "Font Properties" window of one font. It edits the font in its list in place: every
// change is applied at once and touches the resource. A face name this machine lacks is shown
// as it is stored and kept until the user picks another face.
class TFontForm : public QWidget {
  Q_OBJECT

 public:
  TFontForm(CResourceList& fonts, int index, QWidget* parent = nullptr);

 private:
  CFont* Font() const;
  // Applies `change` to the font, touches it and shows the result.
  void Change(const std::function<void(CFont&)>& change);
  void Rename(const QString& name);
  void ShowTitle();
  void SetRange(int first, int last);
  void FillFaces(const QString& stored);
  void ShowValues();
  void ShowPreview();
  void ShowCharsetName();
  void Close();

  CResourceList& m_fonts;
  int m_index;

  QLineEdit* m_name = nullptr;
  QComboBox* m_face = nullptr;
  QSpinBox* m_size = nullptr;
  QCheckBox* m_bold = nullptr;
  QCheckBox* m_italic = nullptr;
  QComboBox* m_charset = nullptr;
  QLabel* m_charsetName = nullptr;
  QComboBox* m_antiAlias = nullptr;
  QSpinBox* m_first = nullptr;
  QSpinBox* m_last = nullptr;
  QLineEdit* m_previewText = nullptr;
  QLabel* m_preview = nullptr;
};

}  // namespace model
