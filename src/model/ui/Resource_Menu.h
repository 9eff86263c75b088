#pragma once

#include <QString>

#include <functional>

class QMenu;

namespace model {

class CResourceTree;

// Builds a pop-up menu that mirrors a kind's subtree: groups become submenus and leaves items
// carrying their resource index. With a non-empty `topCaption` the menu starts with an item of
// that caption that stands for -1. Editors use it to pick sprites, objects, rooms and paths.
void BuildResourceMenu(QMenu& menu, const CResourceTree& tree, int kind,
                       const QString& topCaption = {});

// Shows that menu at the mouse position and returns the chosen index, -1 for the top item, or
// kMenuDismissed when the menu is dismissed.
int ChooseFromMenu(const CResourceTree& tree, int kind, const QString& topCaption = {});

// Replaces the menu ChooseFromMenu shows, for tests; an empty function restores the menu.
using TMenuChooser = std::function<int(const CResourceTree&, int kind, const QString& topCaption)>;
void SetMenuChooser(TMenuChooser chooser);

// The value ChooseFromMenu returns when the menu is dismissed.
inline constexpr int kMenuDismissed = -100;

}  // namespace model
