/*
 * Drives the extension package windows over a package table kept in fresh folders. A recording UI
 * stands in for the file and confirmation dialogs. The fixture installs four packages: one is
 * hidden, and one has a name and help that look like markup. The used-packages form edits two
 * lists but changes the table and the used list only on closing. The install form adds and removes
 * packages, answered by the recording UI's queued replies.
 */
#include "behaviour/ui/Extension_Form.h"
#include "behaviour/Package_Writer.h"
#include "model/Project.h"
#include "platform/Platform_RecordingUi.h"
#include "support/FormTesting.h"
#include "support/TestFiles.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace behaviour {
namespace {

using package_writer::Include;
using package_writer::Package;
using testing_support::FreshFolder;
using testing_support::LaidOutInFull;

// Passes the name and its lower-cased form to Simple, together with the flag that hides the
// package from the used-packages lists.
Package Named(const QString& name, bool hidden = false) {
  return package_writer::Simple(name, name.toLower(), {}, hidden);
}

class ExtensionFormTest : public ::testing::Test {
 protected:
  ExtensionFormTest() {
    // The table is pointed at its folders and its used list before anything is installed.
    m_table.SetFolders(FreshFolder(), m_user);
    m_table.SetUsedList(&m_used);
    Package help = Named(QStringLiteral("<b>Bold"));
    help.helpfile = QStringLiteral("manual.html");
    help.help = "<html></html>";
    for (const Package& p :
         {help, Named(QStringLiteral("Effects")), Named(QStringLiteral("Hidden"), true),
          Named(QStringLiteral("Zoom"))}) {
      // Each package file is written under the same name into its own fresh folder; a failed
      // install prints the recorded messages.
      const QString file = FreshFolder() + QStringLiteral("p.vex");
      testing_support::WriteWholeFile(file, package_writer::PackageFile(p));
      EXPECT_TRUE(m_table.InstallPackage(file)) << m_ui.Messages().join('\n').toStdString();
    }
  }

  static QStringList Texts(const QListWidget* list) {
    QStringList texts;
    for (int i = 0; i < list->count(); ++i) {
      texts << list->item(i)->text();
    }
    return texts;
  }

  platform::RecordingUi m_ui;
  // Declared after m_ui, which it takes, and before the table, so UI calls made while installing
  // are recorded.
  platform::ScopedUi m_installed{m_ui};
  QString m_user = FreshFolder();
  model::CUsedExtensions m_used;
  CPackageTable m_table;
};

TEST_F(ExtensionFormTest, MovesBetweenTheListsAndClosingAppliesTheUsedList) {
  m_table.SetUsed(m_table.FindPackage(QStringLiteral("Zoom")));
  int closed = 0;
  TExtensionForm form(m_table, [&closed] { ++closed; });
  form.show();
  auto lists = form.findChildren<QListWidget*>();
  ASSERT_EQ(lists.size(), 2);
  // The used list is the first list the form creates, and the available list is the second.
  QListWidget* used = lists[0];
  QListWidget* available = lists[1];
  EXPECT_EQ(Texts(used), QStringList{QStringLiteral("Zoom")});
  EXPECT_EQ(Texts(available), (QStringList{"<b>Bold", "Effects"})) << "hidden ones not listed";
  EXPECT_TRUE(LaidOutInFull(form));

  // The package's texts show as they are, never as rich text.
  available->setCurrentRow(0);
  const auto labels = form.findChildren<QLabel*>();
  EXPECT_TRUE(std::ranges::any_of(labels, [](const QLabel* label) {
    return label->textFormat() == Qt::PlainText && label->text().contains(QStringLiteral("Ann"));
  }));
  // Row 1 of the available list is Effects, the package the add button then moves.
  available->setCurrentRow(1);
  QPushButton* add = nullptr;
  // The add button is found by its tooltip.
  for (QPushButton* button : form.findChildren<QPushButton*>()) {
    if (button->toolTip() == QStringLiteral("Add the selected package to the Used list")) {
      add = button;
    }
  }
  ASSERT_NE(add, nullptr);
  add->click();
  // Effects comes before Zoom because the used list follows table order, not the order in which
  // packages were added.
  EXPECT_EQ(Texts(used), (QStringList{"Effects", "Zoom"})) << "table order";
  EXPECT_FALSE(m_table.IsUsed(m_table.FindPackage(QStringLiteral("Effects"))))
      << "applied only when the window closes";
  testing_support::SaveScreenshots(form, QStringLiteral("extension-packages"));
  // Closing runs the callback once and only then applies the lists to the table, also marking the
  // used list as changed.
  form.close();
  EXPECT_EQ(closed, 1);
  EXPECT_TRUE(m_table.IsUsed(m_table.FindPackage(QStringLiteral("Effects"))));
  EXPECT_EQ(m_used.names, (QStringList{"Effects", "Zoom"}));
  EXPECT_TRUE(m_used.changed);
}

TEST_F(ExtensionFormTest, TheInstallWindowListsInstallsAndUninstalls) {
  TPackageInstallForm form(m_table);
  form.show();
  QListWidget* list = form.findChild<QListWidget*>();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count(), 4) << "hidden packages too";
  EXPECT_TRUE(LaidOutInFull(form));
  testing_support::SaveScreenshots(form, QStringLiteral("installing-extension-packages"));

  const QString vex = FreshFolder() + QStringLiteral("new.vex");
  testing_support::WriteWholeFile(vex, package_writer::PackageFile(Named(QStringLiteral("New"))));
  // The queued text answers the file dialog that the install button opens.
  m_ui.ReplyText(vex);
  for (QPushButton* button : form.findChildren<QPushButton*>()) {
    if (button->text() == QStringLiteral("I&nstall")) {
      button->click();
    }
  }
  EXPECT_EQ(list->count(), 5);
  EXPECT_EQ(m_ui.History().back().text, QStringLiteral("Installing an Extension Package"));

  // List rows follow table indexes, so the found index selects the new package; the queued yes
  // confirms the uninstall.
  list->setCurrentRow(m_table.FindPackage(QStringLiteral("New")));
  m_ui.ReplyYesNo(true);
  for (QPushButton* button : form.findChildren<QPushButton*>()) {
    if (button->text() == QStringLiteral("&Uninstall")) {
      button->click();
    }
  }
  EXPECT_EQ(list->count(), 4);
  EXPECT_EQ(m_table.FindPackage(QStringLiteral("New")), -1);
}

}  // namespace
}  // namespace behaviour
