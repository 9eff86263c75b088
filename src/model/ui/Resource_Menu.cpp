/*
 * Turns one kind's entry in a resource tree into a nested pop-up menu and returns the chosen
 * item's stored index. A replaceable chooser, held in a single function-local static, can stand in
 * for the real menu, and ChooseFromMenu calls it with the same arguments instead.
 */
#include "model/ui/Resource_Menu.h"

#include "model/Resource_Tree.h"

#include <QCursor>
#include <QMenu>

namespace model {

namespace {

// A function-local static is created on first use, so SetMenuChooser works no matter when it is
// called.
TMenuChooser& Chooser() {
  static TMenuChooser chooser;
  return chooser;
}

void AddChildren(QMenu& menu, const CTreeNode& node) {
  for (int row = 0; row < node.ChildCount(); ++row) {
    const CTreeNode& child = *node.Child(row);
    if (child.res.rtype == CResource::kGroup) {
      // Each group becomes a submenu filled by the same recursion, so the menu is as deep as the
      // tree.
      AddChildren(*menu.addMenu(child.text), child);
    } else {
      // The names are the user's: an '&' in one is a character, not an accelerator.
      QString text = child.text;
      menu.addAction(text.replace(QLatin1Char('&'), QStringLiteral("&&")))
          ->setData(child.res.index);
    }
  }
}

}  // namespace

void BuildResourceMenu(QMenu& menu, const CResourceTree& tree, int kind,
                       const QString& topCaption) {
  if (!topCaption.isEmpty()) {
    menu.addAction(topCaption)->setData(-1);
  }
  if (const CTreeNode* entry = tree.TopLevel(kind)) {
    AddChildren(menu, *entry);
  }
}

void SetMenuChooser(TMenuChooser chooser) {
  Chooser() = std::move(chooser);
}

int ChooseFromMenu(const CResourceTree& tree, int kind, const QString& topCaption) {
  if (Chooser()) {
    return Chooser()(tree, kind, topCaption);
  }
  QMenu menu;
  BuildResourceMenu(menu, tree, kind, topCaption);
  const QAction* chosen = menu.exec(QCursor::pos());
  // Dismissing the menu yields a null action. Every item added carries an int, so toInt gives
  // either a resource index or -1 for the top caption.
  return chosen != nullptr ? chosen->data().toInt() : kMenuDismissed;
}

}  // namespace model
