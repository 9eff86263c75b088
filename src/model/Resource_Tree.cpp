/*
 * Holds the editor's resource tree as a Qt item model and stores it as a file section. Each node
 * owns its children through unique_ptr and points back to its parent. There are two roots:
 * top-level entries of advanced-only kinds sit under m_hidden while advanced mode is off, and only
 * nodes under m_visible get model indices or row signals. Leaves name a slot of a CResourceList
 * found through the lookup given at construction, so adding, duplicating, deleting and renaming
 * change both the tree and the list. Single moves go through Insert and Take, which send the row
 * signals; whole rebuilds reset the model instead.
 */
#include "model/Resource_Tree.h"

#include "model/Resource_List.h"
#include "model/Support_Stream.h"
#include "platform/Platform_Ui.h"

#include <QCollator>
#include <QMimeData>

#include <algorithm>
#include <array>
#include <functional>

namespace model {

namespace {

// The top-level entries in the order they are shown and stored.
constexpr std::array<int, 12> kDefaultOrder = {
    kKindSprites,   kKindSounds,  kKindBackgrounds, kKindPaths,    kKindScripts,  kKindFonts,
    kKindTimeLines, kKindObjects, kKindRooms,       kKindGameInfo, kKindSettings, kKindExtensions};

// Written by WriteSection; ReadSection accepts 500 up to this.
constexpr std::int32_t kSectionVersion = 700;
// A dragged node travels as its address, which is only meaningful inside this process; the
// tree checks that the address is one of its own nodes before using it.
const QString kNodeMimeType = QStringLiteral("application/x-vorzel-tree-node");
// rtype, rkind, index, text count and child count.
constexpr std::size_t kSmallestNode = 20;

// The position in kDefaultOrder; a kind not in it ranks 12, after every listed kind.
int Rank(int kind) {
  const auto* found = std::find(kDefaultOrder.begin(), kDefaultOrder.end(), kind);
  return static_cast<int>(found - kDefaultOrder.begin());
}

bool AdvancedOnlyKind(int kind) {
  return kind == kKindPaths || kind == kKindScripts || kind == kKindFonts ||
         kind == kKindTimeLines || kind == kKindExtensions;
}

std::unique_ptr<CTreeNode> MakeNode(std::int32_t rtype, std::int32_t rkind, std::int32_t index,
                                    const QString& text) {
  auto node = std::make_unique<CTreeNode>();
  node->res = {rtype, rkind, index};
  node->text = text;
  return node;
}

// Game information, settings and extension packages are single leaves at the top, not folders;
// each gets index 0 and the kind's caption.
std::unique_ptr<CTreeNode> FreshTopLevel(int kind) {
  const bool single = kind == kKindGameInfo || kind == kKindSettings || kind == kKindExtensions;
  return MakeNode(single ? CResource::kLeaf : CResource::kTopLevel, kind, 0, KindCaption(kind));
}

// Pre-order: rtype, rkind, index, text and child count, then each child; ReadNode reads the same
// order.
void WriteNode(CStream& str, const CTreeNode& node) {
  str.WriteInteger(node.res.rtype);
  str.WriteInteger(node.res.rkind);
  str.WriteInteger(node.res.index);
  str.WriteString(node.text);
  str.WriteInteger(node.ChildCount());
  for (int i = 0; i < node.ChildCount(); ++i) {
    WriteNode(str, *node.Child(i));
  }
}

// Visits descendants only, in pre-order; the node itself is not visited.
template <typename Visit>
void DepthFirst(const CTreeNode& node, const Visit& visit) {
  for (int i = 0; i < node.ChildCount(); ++i) {
    visit(*node.Child(i));
    DepthFirst(*node.Child(i), visit);
  }
}

}  // namespace

// A linear search among the siblings; a root gives 0.
int CTreeNode::Row() const {
  if (m_parent == nullptr) {
    return 0;
  }
  const auto& siblings = m_parent->m_children;
  const auto found = std::find_if(siblings.begin(), siblings.end(),
                                  [this](const auto& sibling) { return sibling.get() == this; });
  return static_cast<int>(found - siblings.begin());
}

bool CTreeNode::IsTopLevel() const {
  return m_parent != nullptr && m_parent->m_parent == nullptr;
}

// Excludes groups, folders and the single top-level entries, which are leaves of non-resource
// kinds or sit at the top.
bool CTreeNode::IsResourceLeaf() const {
  return res.rtype == CResource::kLeaf && IsResourceKind(res.rkind) && !IsTopLevel() &&
         m_parent != nullptr;
}

CResourceTree::CResourceTree(ListLookup lists, QObject* parent)
    : QAbstractItemModel(parent), m_lists(std::move(lists)) {
  ResetTree(true);
}

CResourceTree::~CResourceTree() = default;

// m_advanced is set before the loop so HiddenKind sees the new mode. Both roots are rebuilt inside
// one model reset, which drops every group and leaf.
void CResourceTree::ResetTree(bool advancedMode) {
  beginResetModel();
  m_visible.m_children.clear();
  m_hidden.m_children.clear();
  m_advanced = advancedMode;
  for (const int kind : kDefaultOrder) {
    CTreeNode& root = HiddenKind(kind) ? m_hidden : m_visible;
    auto node = FreshTopLevel(kind);
    node->m_parent = &root;
    root.m_children.push_back(std::move(node));
  }
  endResetModel();
}

bool CResourceTree::HiddenKind(int kind) const {
  return !m_advanced && AdvancedOnlyKind(kind);
}

// Counts the visible entries ranked before the kind, which puts a re-shown entry back in default
// order. With advanced mode off, sprites, sounds and backgrounds rank below paths (3), so paths
// returns at row 3.
int CResourceTree::VisibleRowFor(int kind) const {
  int row = 0;
  for (const auto& entry : m_visible.m_children) {
    if (Rank(entry->res.rkind) < Rank(kind)) {
      ++row;
    }
  }
  return row;
}

// Entries move between the roots through Take and Insert, so their subtrees survive and the view
// gets row signals. An entry already on the right side is skipped. Hidden entries are simply
// appended, since the hidden root is never shown.
void CResourceTree::SetAdvancedMode(bool advancedMode) {
  m_advanced = advancedMode;
  for (const int kind : kDefaultOrder) {
    if (!AdvancedOnlyKind(kind)) {
      continue;
    }
    CTreeNode* entry = TopLevel(kind);
    if (entry == nullptr || IsVisible(entry) == advancedMode) {
      continue;
    }
    std::unique_ptr<CTreeNode> taken = Take(entry);
    if (advancedMode) {
      Insert(&m_visible, VisibleRowFor(kind), std::move(taken));
    } else {
      Insert(&m_hidden, m_hidden.ChildCount(), std::move(taken));
    }
  }
}

// Searches the visible root, then the hidden one; nullptr when neither holds the kind.
CTreeNode* CResourceTree::TopLevel(int kind) const {
  for (const CTreeNode* root : {&m_visible, &m_hidden}) {
    for (const auto& entry : root->m_children) {
      if (entry->res.rkind == kind) {
        return entry.get();
      }
    }
  }
  return nullptr;
}

CTreeNode* CResourceTree::RootOf(const CTreeNode* node) const {
  while (node != nullptr && node->m_parent != nullptr) {
    node = node->m_parent;
  }
  return const_cast<CTreeNode*>(node);
}

bool CResourceTree::IsVisible(const CTreeNode* node) const {
  return RootOf(node) == &m_visible;
}

// The pointer was stored by createIndex in index and IndexOf.
CTreeNode* CResourceTree::NodeFromIndex(const QModelIndex& index) const {
  return index.isValid() ? static_cast<CTreeNode*>(index.internalPointer()) : nullptr;
}

// Roots and hidden nodes get the invalid index. For m_visible this is what Qt takes as the top, so
// rows inserted under it are signalled correctly.
QModelIndex CResourceTree::IndexOf(const CTreeNode* node) const {
  if (node == nullptr || node->m_parent == nullptr || !IsVisible(node)) {
    return {};
  }
  return createIndex(node->Row(), 0, const_cast<CTreeNode*>(node));
}

// Signals are sent only when the parent lies under the visible root, and visibility is checked
// before the node is attached. row must lie from 0 to ChildCount.
void CResourceTree::Insert(CTreeNode* parent, int row, std::unique_ptr<CTreeNode> node) {
  const bool shown = IsVisible(parent);
  if (shown) {
    beginInsertRows(IndexOf(parent), row, row);
  }
  node->m_parent = parent;
  parent->m_children.insert(parent->m_children.begin() + row, std::move(node));
  if (shown) {
    endInsertRows();
  }
}

// The caller takes ownership. The cleared parent pointer makes the detached node its own root for
// RootOf and IsVisible.
std::unique_ptr<CTreeNode> CResourceTree::Take(CTreeNode* node) {
  CTreeNode* parent = node->m_parent;
  const int row = node->Row();
  const bool shown = IsVisible(parent);
  if (shown) {
    beginRemoveRows(IndexOf(parent), row, row);
  }
  std::unique_ptr<CTreeNode> taken = std::move(parent->m_children[static_cast<std::size_t>(row)]);
  parent->m_children.erase(parent->m_children.begin() + row);
  taken->m_parent = nullptr;
  if (shown) {
    endRemoveRows();
  }
  return taken;
}

// Onto a folder or group, the node is appended inside it; onto a leaf, it is inserted before that
// leaf in the leaf's parent.
void CResourceTree::PlaceAt(CTreeNode* at, std::unique_ptr<CTreeNode> node) {
  if (at->res.rtype == CResource::kTopLevel || at->res.rtype == CResource::kGroup) {
    Insert(at, at->ChildCount(), std::move(node));
  } else {
    Insert(at->m_parent, at->Row(), std::move(node));
  }
  MarkChanged();
}

// A leaf is added to its list first and named from it, then placed; when the list's Add gives -1,
// the tree is not touched. A group's name comes from a prompt, and cancelling adds nothing.
CTreeNode* CResourceTree::AddAtNode(CTreeNode* node, int what, int kind) {
  if (node == nullptr || node->m_parent == nullptr) {
    return nullptr;
  }
  if (what == CResource::kTopLevel) {
    platform::Ui::Current().Message(QStringLiteral("Internal Error: Cannot add root resources."),
                                    platform::Ui::MessageKind::Error);
    return nullptr;
  }
  if (what == CResource::kGroup) {
    const std::optional<QString> name = platform::Ui::Current().PromptText(
        QStringLiteral("Creating a group"), QStringLiteral("Provide a name for the group:"),
        QStringLiteral("group"));
    return name ? AddGroup(node, kind, *name) : nullptr;
  }
  CResourceList* list = m_lists ? m_lists(kind) : nullptr;
  const int index = list != nullptr ? list->Add() : -1;
  if (index < 0) {
    return nullptr;
  }
  std::unique_ptr<CTreeNode> added = MakeNode(CResource::kLeaf, kind, index, list->NameOf(index));
  CTreeNode* result = added.get();
  PlaceAt(node, std::move(added));
  return result;
}

CTreeNode* CResourceTree::AddGroup(CTreeNode* node, int kind, const QString& name) {
  if (node == nullptr || node->m_parent == nullptr) {
    return nullptr;
  }
  std::unique_ptr<CTreeNode> added = MakeNode(CResource::kGroup, kind, 0, name);
  CTreeNode* result = added.get();
  PlaceAt(node, std::move(added));
  return result;
}

// The copy goes straight after its source in the same parent and keeps the list's default name.
CTreeNode* CResourceTree::DuplicateNode(CTreeNode* node) {
  if (node == nullptr || !node->IsResourceLeaf()) {
    return nullptr;
  }
  CResourceList* list = m_lists ? m_lists(node->res.rkind) : nullptr;
  const int copy = list != nullptr ? list->Duplicate(node->res.index) : -1;
  if (copy < 0) {
    return nullptr;
  }
  auto leaf = MakeNode(CResource::kLeaf, node->res.rkind, copy, list->NameOf(copy));
  CTreeNode* result = leaf.get();
  Insert(node->m_parent, node->Row() + 1, std::move(leaf));
  MarkChanged();
  return result;
}

// Children are deleted last to first, so each Child index stays valid, and every list slot in the
// subtree is freed before the node is detached. Groups and folders free no slot.
bool CResourceTree::DeleteNode(CTreeNode* node) {
  if (node == nullptr || node->m_parent == nullptr || node->IsTopLevel()) {
    return false;
  }
  while (node->ChildCount() > 0) {
    DeleteNode(node->Child(node->ChildCount() - 1));
  }
  if (node->IsResourceLeaf()) {
    if (CResourceList* list = m_lists ? m_lists(node->res.rkind) : nullptr) {
      list->Delete(node->res.index);
    }
  }
  Take(node);
  MarkChanged();
  return true;
}

// Unchanged text returns false without marking a change; only resource leaves pass the new name on
// to their list.
bool CResourceTree::RenameNode(CTreeNode* node, const QString& text) {
  if (node == nullptr || node->m_parent == nullptr || node->IsTopLevel() || node->text == text) {
    return false;
  }
  node->text = text;
  if (node->IsResourceLeaf()) {
    if (CResourceList* list = m_lists ? m_lists(node->res.rkind) : nullptr) {
      list->SetName(node->res.index, text);
    }
  }
  const QModelIndex index = IndexOf(node);
  if (index.isValid()) {
    Q_EMIT dataChanged(index, index);
  }
  MarkChanged();
  return true;
}

// Searches only under the kind's top-level entry and returns the first match in pre-order.
CTreeNode* CResourceTree::LeafOf(int kind, int index) const {
  const std::function<CTreeNode*(CTreeNode*)> find = [&](CTreeNode* node) -> CTreeNode* {
    if (node->IsResourceLeaf() && node->res.rkind == kind && node->res.index == index) {
      return node;
    }
    for (int row = 0; row < node->ChildCount(); ++row) {
      if (CTreeNode* found = find(node->Child(row))) {
        return found;
      }
    }
    return nullptr;
  };
  CTreeNode* root = TopLevel(kind);
  return root != nullptr ? find(root) : nullptr;
}

// Copies a name from the list into the tree, the reverse of RenameNode, and leaves the tree's
// changed flag alone.
void CResourceTree::ResourceRenamed(int kind, int index) {
  CTreeNode* leaf = LeafOf(kind, index);
  const CResourceList* list = m_lists ? m_lists(kind) : nullptr;
  if (leaf == nullptr || list == nullptr || leaf->text == list->NameOf(index)) {
    return;
  }
  leaf->text = list->NameOf(index);
  const QModelIndex at = IndexOf(leaf);
  if (at.isValid()) {
    Q_EMIT dataChanged(at, at);
  }
}

bool CResourceTree::MoveNode(CTreeNode* node, CTreeNode* target, bool upperHalf) {
  if (node == nullptr || target == nullptr || node->m_parent == nullptr ||
      target->m_parent == nullptr || node->IsTopLevel() || node == target ||
      node->res.rkind != target->res.rkind) {
    return false;
  }
  // Walks up from the target; meeting the node means the target lies in the node's subtree.
  for (const CTreeNode* above = target; above != nullptr; above = above->m_parent) {
    if (above == node) {
      return false;  // into its own subtree
    }
  }
  // The target's Row is read after the node is taken out. With [a, b, c], dropping a below c makes
  // c's row 1, so a goes to 2, giving [b, c, a]. Onto a folder the node becomes the first child;
  // onto a group, the last.
  std::unique_ptr<CTreeNode> taken = Take(node);
  if (target->IsTopLevel() && target->res.rtype == CResource::kTopLevel) {
    Insert(target, 0, std::move(taken));
  } else if (target->res.rtype == CResource::kGroup) {
    Insert(target, target->ChildCount(), std::move(taken));
  } else {
    Insert(target->m_parent, target->Row() + (upperHalf ? 0 : 1), std::move(taken));
  }
  MarkChanged();
  return true;
}

// Sorts only the direct children of the node, stably, so equal names keep their order.
void CResourceTree::SortChildren(CTreeNode* node) {
  if (node == nullptr) {
    return;
  }
  // A linguistic order in every locale, as users expect of names ("a" < "B" < "b"); the C
  // locale would fall back to comparing code points.
  const QLocale system = QLocale::system();
  QCollator collator(system.language() == QLocale::C ? QLocale(QLocale::English) : system);
  collator.setCaseSensitivity(Qt::CaseSensitive);
  const bool shown = IsVisible(node);
  const QModelIndex parentIndex = IndexOf(node);
  if (shown) {
    Q_EMIT layoutAboutToBeChanged({QPersistentModelIndex(parentIndex)},
                                  QAbstractItemModel::VerticalSortHint);
  }
  // The node behind every persistent index is recorded before sorting; its new index is then
  // rebuilt from the same pointer, so selections and open editors follow their items.
  const QModelIndexList before = persistentIndexList();
  std::vector<CTreeNode*> nodes;
  nodes.reserve(static_cast<std::size_t>(before.size()));
  for (const QModelIndex& index : before) {
    nodes.push_back(NodeFromIndex(index));
  }
  std::stable_sort(
      node->m_children.begin(), node->m_children.end(),
      [&collator](const auto& a, const auto& b) { return collator.compare(a->text, b->text) < 0; });
  if (shown) {
    QModelIndexList after;
    for (CTreeNode* moved : nodes) {
      after << IndexOf(moved);
    }
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({QPersistentModelIndex(parentIndex)},
                         QAbstractItemModel::VerticalSortHint);
  }
  MarkChanged();
}

// Room leaves in pre-order under the rooms entry; groups add nothing.
std::vector<std::int32_t> CResourceTree::RoomOrder() const {
  std::vector<std::int32_t> order;
  if (const CTreeNode* rooms = TopLevel(kKindRooms)) {
    DepthFirst(*rooms, [&order](const CTreeNode& node) {
      if (node.res.rtype == CResource::kLeaf && node.res.rkind == kKindRooms) {
        order.push_back(node.res.index);
      }
    });
  }
  return order;
}

// Backslashes are doubled first, so those added for slashes are not doubled again: "a/b" becomes
// "a\/b".
QString CResourceTree::EscapePathText(const QString& text) {
  QString escaped = text;
  escaped.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  escaped.replace(QLatin1Char('/'), QStringLiteral("\\/"));
  return escaped;
}

// The top-level entry's text is left out: leaf "r1" in group "g" under Rooms gives "/g/r1".
QString CResourceTree::PathOf(const CTreeNode* leaf) {
  QString path = EscapePathText(leaf->text);
  for (const CTreeNode* group = leaf->m_parent;
       group != nullptr && !group->IsTopLevel() && group->m_parent != nullptr;
       group = group->m_parent) {
    path = EscapePathText(group->text) + QLatin1Char('/') + path;
  }
  return QLatin1Char('/') + path;
}

// Pairs of path and index, ended by an empty string and -1. A single top-level entry writes only
// the terminator.
void CResourceTree::WritePaths(CStream& str, int kind) const {
  const CTreeNode* entry = TopLevel(kind);
  if (entry != nullptr && entry->res.rtype == CResource::kTopLevel) {
    DepthFirst(*entry, [&str](const CTreeNode& node) {
      if (node.res.rtype == CResource::kLeaf) {
        str.WriteString(PathOf(&node));
        str.WriteInteger(node.res.index);
      }
    });
  }
  str.WriteString(QString());
  str.WriteInteger(-1);
}

// The reverse of the escaping: a backslash takes the next character literally and a slash splits.
// "/g/a\/b" gives ["g", "a/b"]; a trailing backslash stays as it is. A path without a leading
// slash gives nothing.
QStringList CResourceTree::SplitPath(const QString& path) {
  QStringList components;
  if (!path.startsWith(QLatin1Char('/'))) {
    return components;
  }
  QString component;
  for (qsizetype i = 1; i < path.size(); ++i) {
    if (path[i] == QLatin1Char('/')) {
      components << component;
      component.clear();
      continue;
    }
    if (path[i] == QLatin1Char('\\') && i + 1 < path.size()) {
      ++i;
    }
    component += path[i];
  }
  components << component;
  return components;
}

// Counts components without building them: "/" gives 1, "/g/r" gives 2, and "/a\/b" gives 1.
int CResourceTree::PathLength(const QString& path) {
  if (!path.startsWith(QLatin1Char('/'))) {
    return 0;
  }
  int length = 1;
  for (qsizetype i = 1; i < path.size(); ++i) {
    if (path[i] == QLatin1Char('\\') && i + 1 < path.size()) {
      ++i;
    } else if (path[i] == QLatin1Char('/')) {
      ++length;
    }
  }
  return length;
}

// Counts the node and each group above it, up to its top-level entry: a top-level entry gives 0, a
// group directly inside it 1.
int CResourceTree::DepthOf(const CTreeNode* node) {
  int depth = 0;
  for (; node != nullptr && !node->IsTopLevel() && node->m_parent != nullptr;
       node = node->m_parent) {
    ++depth;
  }
  return depth;
}

// A path that would go past kMaxTreeDepth is refused. Every component but the last names a group,
// matched from the last child backwards and made at the end when missing. The last component
// becomes a new leaf through AddAtNode, and its text is then set to that component.
CTreeNode* CResourceTree::CreateFromPath(CTreeNode* node, int kind, const QString& path) {
  if (node == nullptr || PathLength(path) == 0 ||
      DepthOf(node) + PathLength(path) > kMaxTreeDepth) {
    return nullptr;
  }
  const QStringList components = SplitPath(path);
  for (qsizetype c = 0; c + 1 < components.size(); ++c) {
    CTreeNode* group = nullptr;
    for (int row = node->ChildCount() - 1; row >= 0 && group == nullptr; --row) {
      CTreeNode* child = node->Child(row);
      if (child->res.rtype == CResource::kGroup && child->text == components[c]) {
        group = child;
      }
    }
    if (group == nullptr) {
      auto made = MakeNode(CResource::kGroup, kind, 0, components[c]);
      group = made.get();
      Insert(node, node->ChildCount(), std::move(made));
      MarkChanged();
    }
    node = group;
  }
  CTreeNode* leaf = AddAtNode(node, CResource::kLeaf, kind);
  if (leaf != nullptr && leaf->text != components.back()) {
    leaf->text = components.back();
    const QModelIndex index = IndexOf(leaf);
    if (index.isValid()) {
      Q_EMIT dataChanged(index, index);
    }
  }
  return leaf;
}

// Builds a detached subtree with no model signals. The child count may not exceed the bytes left
// divided by 20, and depth past kMaxTreeDepth fails. Any failure drops the whole partial subtree.
std::unique_ptr<CTreeNode> CResourceTree::ReadNode(CStream& str, int depth) {
  if (depth > kMaxTreeDepth) {
    return nullptr;
  }
  const std::int32_t rtype = str.ReadInteger();
  const std::int32_t rkind = str.ReadInteger();
  const std::int32_t index = str.ReadInteger();
  auto node = MakeNode(rtype, rkind, index, str.ReadString());
  const std::int32_t children = str.ReadInteger();
  if (children < 0 || static_cast<std::size_t>(children) > str.Remaining() / kSmallestNode) {
    return nullptr;
  }
  for (std::int32_t i = 0; i < children; ++i) {
    std::unique_ptr<CTreeNode> child = ReadNode(str, depth + 1);
    if (child == nullptr) {
      return nullptr;
    }
    child->m_parent = node.get();
    node->m_children.push_back(std::move(child));
  }
  return node;
}

// The executable form holds only the room order, so the tree is reset and rebuilt as a flat list
// of room leaves, named from the room list. An index with no room there gets "<undefined>".
bool CResourceTree::ReadExeSection(CStream& str) {
  if (str.ReadInteger() != kSectionVersion) {
    return false;
  }
  const std::int32_t rooms = str.ReadInteger();
  if (rooms < 0 || static_cast<std::size_t>(rooms) > str.Remaining() / 4) {
    return false;
  }
  ResetTree(true);
  CTreeNode* entry = TopLevel(kKindRooms);
  const CResourceList* list = m_lists ? m_lists(kKindRooms) : nullptr;
  for (std::int32_t i = 0; i < rooms; ++i) {
    const std::int32_t index = str.ReadInteger();
    const QString name = list != nullptr ? list->NameOf(index) : QString();
    Insert(entry, entry->ChildCount(), MakeNode(CResource::kLeaf, kKindRooms, index, name));
  }
  m_changed = false;
  return true;
}

// Entries are built in a local array and swapped in only once all are read, so a failed read
// leaves the current tree as it was.
bool CResourceTree::ReadSection(CStream& str) {
  const std::int32_t version = str.ReadInteger();
  if (version < 500 || version > kSectionVersion) {
    return false;
  }
  // The stored room order repeats what the tree itself says.
  const std::int32_t rooms = str.ReadInteger();
  if (rooms < 0) {
    return false;
  }
  str.Skip(4 * static_cast<std::size_t>(rooms));

  std::array<std::unique_ptr<CTreeNode>, kDefaultOrder.size()> entries;
  for (std::size_t position = 0; position < kDefaultOrder.size(); ++position) {
    const int kind = kDefaultOrder[position];
    // Files before 700 have no extension-package entry; a fresh one takes its place and nothing is
    // read for it.
    if (kind == kKindExtensions && version < 700) {
      entries[position] = FreshTopLevel(kind);
      continue;
    }
    std::unique_ptr<CTreeNode> entry = ReadNode(str, 0);
    if (entry == nullptr) {
      return false;
    }
    // Before fonts existed this place held the data files, which are gone.
    if (kind == kKindFonts && version < 540) {
      entry = FreshTopLevel(kind);
    }
    // An entry is found by its kind, so one stored under another kind's would hide that kind
    // and be written twice; its place in the file says what it is.
    entry->res.rkind = kind;
    entries[position] = std::move(entry);
  }
  // The settings entry always takes the current caption, whatever text was stored.
  entries[static_cast<std::size_t>(Rank(kKindSettings))]->text = KindCaption(kKindSettings);

  beginResetModel();
  m_visible.m_children.clear();
  m_hidden.m_children.clear();
  for (std::size_t position = 0; position < kDefaultOrder.size(); ++position) {
    CTreeNode& root = HiddenKind(kDefaultOrder[position]) ? m_hidden : m_visible;
    entries[position]->m_parent = &root;
    root.m_children.push_back(std::move(entries[position]));
  }
  endResetModel();
  m_changed = false;
  return true;
}

// The room order comes first even though the nodes repeat it. The executable form stops there,
// which is all ReadExeSection reads. A missing entry is written fresh so that every kind keeps its
// place.
void CResourceTree::WriteSection(CStream& str, bool exemode) const {
  str.WriteInteger(kSectionVersion);
  const std::vector<std::int32_t> order = RoomOrder();
  str.WriteInteger(static_cast<std::int32_t>(order.size()));
  for (const std::int32_t room : order) {
    str.WriteInteger(room);
  }
  if (exemode) {
    return;
  }
  for (const int kind : kDefaultOrder) {
    if (const CTreeNode* entry = TopLevel(kind)) {
      WriteNode(str, *entry);
    } else {
      WriteNode(str, *FreshTopLevel(kind));
    }
  }
}

QModelIndex CResourceTree::index(int row, int column, const QModelIndex& parent) const {
  // The invalid parent stands for m_visible, so the view never reaches the hidden root.
  const CTreeNode* parentNode = parent.isValid() ? NodeFromIndex(parent) : &m_visible;
  if (column != 0 || row < 0 || row >= parentNode->ChildCount()) {
    return {};
  }
  return createIndex(row, 0, parentNode->Child(row));
}

QModelIndex CResourceTree::parent(const QModelIndex& child) const {
  const CTreeNode* node = NodeFromIndex(child);
  // Top-level entries have the invalid index as parent.
  if (node == nullptr || node->m_parent == &m_visible) {
    return {};
  }
  return IndexOf(node->m_parent);
}

int CResourceTree::rowCount(const QModelIndex& parent) const {
  if (parent.column() > 0) {
    return 0;
  }
  const CTreeNode* node = parent.isValid() ? NodeFromIndex(parent) : &m_visible;
  return node->ChildCount();
}

int CResourceTree::columnCount(const QModelIndex&) const {
  return 1;
}

QVariant CResourceTree::data(const QModelIndex& index, int role) const {
  const CTreeNode* node = NodeFromIndex(index);
  if (node == nullptr) {
    return {};
  }
  if (role == Qt::DisplayRole || role == Qt::EditRole) {
    return node->text;
  }
  if (role == kNodeRole) {
    // The node's address as an integer, for code that needs the node behind an item.
    return QVariant::fromValue(reinterpret_cast<quintptr>(node));
  }
  return {};
}

bool CResourceTree::setData(const QModelIndex& index, const QVariant& value, int role) {
  return role == Qt::EditRole && RenameNode(NodeFromIndex(index), value.toString());
}

// An invalid index (the empty area) only accepts drops; top-level entries cannot be renamed or
// dragged.
Qt::ItemFlags CResourceTree::flags(const QModelIndex& index) const {
  const CTreeNode* node = NodeFromIndex(index);
  if (node == nullptr) {
    return Qt::ItemIsDropEnabled;
  }
  Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDropEnabled;
  if (!node->IsTopLevel()) {
    flags |= Qt::ItemIsEditable | Qt::ItemIsDragEnabled;
  }
  return flags;
}

Qt::DropActions CResourceTree::supportedDropActions() const {
  return Qt::MoveAction;
}

QStringList CResourceTree::mimeTypes() const {
  return {kNodeMimeType};
}

QMimeData* CResourceTree::mimeData(const QModelIndexList& indexes) const {
  // Only a single, non-top-level node can be dragged.
  const CTreeNode* node = indexes.size() == 1 ? NodeFromIndex(indexes.first()) : nullptr;
  if (node == nullptr || node->IsTopLevel()) {
    return nullptr;
  }
  auto* data = new QMimeData;
  data->setData(kNodeMimeType, QByteArray::number(reinterpret_cast<quintptr>(node)));
  return data;
}

// The address from the data counts only if it equals a node under the visible root; otherwise
// drop.node stays null. Row -1 means onto the parent, a row inside means that child, a row past
// the end means after the last child, and a parent with no children is the target itself.
CResourceTree::Drop CResourceTree::DropFor(const QMimeData* data, int row,
                                           const QModelIndex& parent) const {
  Drop drop;
  if (data == nullptr || !data->hasFormat(kNodeMimeType)) {
    return drop;
  }
  const quintptr address = data->data(kNodeMimeType).toULongLong();
  DepthFirst(m_visible, [&drop, address](const CTreeNode& node) {
    if (reinterpret_cast<quintptr>(&node) == address) {
      drop.node = const_cast<CTreeNode*>(&node);
    }
  });
  CTreeNode* onto = NodeFromIndex(parent);
  if (row < 0 || onto == nullptr) {
    drop.target = onto;
  } else if (row < onto->ChildCount()) {
    drop.target = onto->Child(row);
  } else if (onto->ChildCount() > 0) {
    drop.target = onto->Child(onto->ChildCount() - 1);
    drop.upperHalf = false;
  } else {
    drop.target = onto;
  }
  return drop;
}

bool CResourceTree::canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                    const QModelIndex& parent) const {
  const Drop drop = DropFor(data, row, parent);
  // Mirrors MoveNode's checks, so the view offers only drops that would succeed.
  if (action != Qt::MoveAction || drop.node == nullptr || drop.target == nullptr ||
      drop.node->res.rkind != drop.target->res.rkind || drop.node->IsTopLevel()) {
    return false;
  }
  for (const CTreeNode* above = drop.target; above != nullptr; above = above->Parent()) {
    if (above == drop.node) {
      return false;  // onto itself or into its own subtree
    }
  }
  return true;
}

bool CResourceTree::dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int,
                                 const QModelIndex& parent) {
  if (action != Qt::MoveAction) {
    return false;
  }
  const Drop drop = DropFor(data, row, parent);
  // The move is done here; returning false keeps the view from removing the source row itself.
  MoveNode(drop.node, drop.target, drop.upperHalf);
  return false;
}

}  // namespace model
