#pragma once

#include "behaviour/Extension_Packages.h"

#include <QDialog>

#include <functional>

class QGroupBox;
class QLabel;
class QListWidget;
class QPushButton;

namespace behaviour {

// Opens a package's help file with the desktop, when it has one of a kind that is safe to open.
bool OpenPackageHelp(const CPackageTable& table, int index);

// "Installing Extension Packages": every installed package by name, with Install, Uninstall,
// Help and "Find More" (the program's own page on packages).
class TPackageInstallForm : public QDialog {
  Q_OBJECT

 public:
  explicit TPackageInstallForm(CPackageTable& table, QWidget* parent = nullptr);

 private:
  void Fill();
  void Install();
  void Uninstall();
  int Selected() const;
  void UpdateButtons();

  CPackageTable& m_table;
  QListWidget* m_list = nullptr;
  QPushButton* m_uninstall = nullptr;
  QPushButton* m_help = nullptr;
};

// "Extension Packages": the packages the game uses and those it could, moved between the two
// lists; closing the window makes the used set exactly the Used list and calls `closed` (the
// program reloads the packages' libraries there).
class TExtensionForm : public QDialog {
  Q_OBJECT

 public:
  TExtensionForm(CPackageTable& table, std::function<void()> closed, QWidget* parent = nullptr);

  void done(int result) override;

 private:
  void Fill(const QStringList& used);
  void Move(QListWidget* from, QListWidget* to);
  void ShowInformation(QListWidget* list);
  QStringList UsedList() const;

  CPackageTable& m_table;
  std::function<void()> m_closed;
  QListWidget* m_used = nullptr;
  QListWidget* m_available = nullptr;
  QPushButton* m_add = nullptr;
  QPushButton* m_remove = nullptr;
  QPushButton* m_help = nullptr;
  QLabel* m_information = nullptr;
  int m_shown = -1;
};

}  // namespace behaviour
