/*
 * Checks the popup menu built from a resource tree: BuildResourceMenu mirrors one kind's subtree
 * as nested submenus whose leaf actions carry resource indices, and ChooseFromMenu shows that menu
 * and returns the picked index. The fixture builds a scripts tree with a group holding one script,
 * plus a top-level script renamed so its name contains an ampersand.
 */
#include "model/ui/Resource_Menu.h"

#include "model/Project.h"
#include "platform/Platform_RecordingUi.h"

#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace model {
namespace {

// Flattens a menu into text=data entries, writing each submenu recursively as caption {…}, so that
// one list comparison checks both the structure and the indices.
QStringList Describe(const QMenu& menu) {
  QStringList items;
  for (QAction* action : menu.actions()) {
    if (action->menu() != nullptr) {
      items << action->text() + QStringLiteral(" {") + Describe(*action->menu()).join(u',') +
                   QStringLiteral("}");
    } else {
      items << action->text() + QLatin1Char('=') + QString::number(action->data().toInt());
    }
  }
  return items;
}

class ResourceMenuTest : public ::testing::Test {
 protected:
  ResourceMenuTest() {
    CTreeNode* scripts = m_project.tree.TopLevel(kKindScripts);
    // The queued text reply becomes the group's name, as the expected "AI {…}" entry shows.
    m_ui.ReplyText(QStringLiteral("AI"));
    CTreeNode* group = m_project.tree.AddAtNode(scripts, CResource::kGroup, kKindScripts);
    m_project.tree.AddAtNode(group, CResource::kLeaf, kKindScripts);
    CTreeNode* last = m_project.tree.AddAtNode(scripts, CResource::kLeaf, kKindScripts);
    m_project.tree.RenameNode(last, QStringLiteral("save&load"));
  }

  platform::RecordingUi m_ui;
  platform::ScopedUi m_installed{m_ui};
  CProject m_project;
};

TEST_F(ResourceMenuTest, MirrorsTheSubtreeWithIndices) {
  QMenu menu;
  BuildResourceMenu(menu, m_project.tree, kKindScripts, QStringLiteral("<no script>"));
  // The literal ampersand is doubled so it shows as text rather than marking a mnemonic; the empty
  // choice carries -1.
  EXPECT_EQ(Describe(menu), (QStringList{"<no script>=-1", "AI {script0=0}", "save&&load=1"}));
}

TEST_F(ResourceMenuTest, ReturnsTheChosenIndexOrDismissed) {
  const auto choose = [this](const std::function<void(QMenu*)>& act) {
    // Polls until the menu is up, so the test does not depend on when the popup appears.
    QTimer poll;
    poll.setInterval(10);
    // Stops polling before acting, so a second timeout cannot act on the same menu again.
    QObject::connect(&poll, &QTimer::timeout, [&poll, act] {
      if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
        poll.stop();
        act(menu);
      }
    });
    poll.start();
    // Blocks while the menu is open, so the poll above does its work from inside that wait.
    return ChooseFromMenu(m_project.tree, kKindScripts, QStringLiteral("<none>"));
  };
  const auto pick = [](int position) {
    return [position](QMenu* menu) {
      // A negative position picks the last action.
      menu->setActiveAction(
          menu->actions().at(position < 0 ? menu->actions().size() - 1 : position));
      QTest::keyClick(menu, Qt::Key_Return);
    };
  };
  // The last entry is the top-level script at index 1, the first entry is the empty choice, -1,
  // and closing the menu without a choice gives -100.
  EXPECT_EQ(choose(pick(-1)), 1);
  EXPECT_EQ(choose(pick(0)), -1);
  EXPECT_EQ(choose([](QMenu* menu) { menu->close(); }), -100);
}

}  // namespace
}  // namespace model
