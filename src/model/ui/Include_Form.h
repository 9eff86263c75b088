#pragma once

#include "model/DataNew_Class.h"

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>

class QButtonGroup;
class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace model {

// The "Included File Properties" dialog over one entry of the included files. Loading a file
// and the store setting act on the entry at once, since they read the source file; the export
// options are taken from the controls on OK. Cancel, Escape and the window's close button give
// the entry back as it was when the dialog opened.
class TIncludedFileDialog : public QDialog {
  Q_OBJECT

 public:
  // `file` must outlive the dialog.
  explicit TIncludedFileDialog(CDataFile& file, QWidget* parent = nullptr);

  void accept() override;
  void reject() override;

 private:
  void LoadFile();
  void SetStore(bool store);
  void ShowFile();
  void UpdateEnabled();
  // Checks what ChangeFile cannot report: a file too large for the record's 32-bit size.
  static bool RefusedAsTooLarge(const QString& fileName);

  CDataFile& m_file;
  CDataFile m_kept;

  QLineEdit* m_fileName = nullptr;
  QLineEdit* m_origName = nullptr;
  QLabel* m_size = nullptr;
  QCheckBox* m_store = nullptr;
  QButtonGroup* m_exportAction = nullptr;
  QLineEdit* m_exportDir = nullptr;
  QCheckBox* m_overwrite = nullptr;
  QCheckBox* m_freeData = nullptr;
  QCheckBox* m_removeEnd = nullptr;
};

// The "Included Files" window: the entries by name, edited in place (there is nothing to take
// back when it closes). Each entry's properties open in a TIncludedFileDialog, window-modal, so
// the list cannot change under it.
class TIncludeForm : public QWidget {
  Q_OBJECT

 public:
  // `files` must outlive the window.
  explicit TIncludeForm(CIncludedFiles& files, QWidget* parent = nullptr);
  ~TIncludeForm() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void ShowList(int current);
  void Add();
  void Change();
  void Delete();
  void Clear();
  // Opens the properties of entry `index`; `done` runs with whether they were confirmed.
  void OpenProperties(int index, std::function<void(bool)> done);
  void UpdateButtons();

  CIncludedFiles& m_files;
  QPointer<TIncludedFileDialog> m_dialog;

  QListWidget* m_list = nullptr;
  QPushButton* m_change = nullptr;
  QPushButton* m_delete = nullptr;
  QPushButton* m_clear = nullptr;
};

}  // namespace model
