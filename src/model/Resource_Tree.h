#pragma once

#include <QAbstractItemModel>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

namespace model {

class CResourceList;
class CStream;

// What a tree node stands for.
struct CResource {
  enum Type : std::int32_t { kTopLevel = 1, kGroup = 2, kLeaf = 3 };
  std::int32_t rtype = kLeaf;
  std::int32_t rkind = 0;
  std::int32_t index = 0;  // the slot of a resource leaf; 0 otherwise
};

class CTreeNode {
 public:
  QString text;
  CResource res;

  CTreeNode* Parent() const { return m_parent; }
  int ChildCount() const { return static_cast<int>(m_children.size()); }
  CTreeNode* Child(int row) const { return m_children[static_cast<std::size_t>(row)].get(); }
  int Row() const;
  bool IsTopLevel() const;
  // A leaf that stands for a slot of a resource list (not one of the three single entries).
  bool IsResourceLeaf() const;

 private:
  friend class CResourceTree;
  CTreeNode* m_parent = nullptr;
  std::vector<std::unique_ptr<CTreeNode>> m_children;
};

// The user's view of the resources: per kind a top-level entry holding groups and one leaf per
// resource, in the user's order. Entries of the kinds only advanced mode shows live in a second,
// hidden tree while advanced mode is off. The visible tree is presented as a Qt item model
// (one column, the node texts), and every operation goes through it, so views stay in step
// without a second copy of the tree.
class CResourceTree : public QAbstractItemModel {
  Q_OBJECT

 public:
  // Gives the list of a resource kind, or nullptr for the single entries.
  using ListLookup = std::function<CResourceList*(int kind)>;
  // Data role under which a node's CTreeNode* is available.
  static constexpr int kNodeRole = Qt::UserRole + 1;

  explicit CResourceTree(ListLookup lists, QObject* parent = nullptr);
  ~CResourceTree() override;

  // Empties both trees and creates the default top-level entries.
  void ResetTree(bool advancedMode);
  // Moves the entries of paths, scripts, fonts, time lines and extension packages between the
  // hidden and the visible tree.
  void SetAdvancedMode(bool advancedMode);
  bool AdvancedMode() const { return m_advanced; }

  // The top-level entry of a kind, in whichever tree it is; nullptr when there is none.
  CTreeNode* TopLevel(int kind) const;
  CTreeNode* NodeFromIndex(const QModelIndex& index) const;
  QModelIndex IndexOf(const CTreeNode* node) const;
  // Whether the node is in the visible tree.
  bool IsVisible(const CTreeNode* node) const;

  // what = 3 creates a resource of the kind and its leaf, 2 a group (asking its name), 1 is
  // refused. The new node is the last child of a top-level entry or group, or goes just before
  // a leaf. Returns the new node, nullptr when nothing was added.
  CTreeNode* AddAtNode(CTreeNode* node, int what, int kind);
  // A group of that name placed as AddAtNode places it, without asking.
  CTreeNode* AddGroup(CTreeNode* node, int kind, const QString& name);
  // Duplicates a resource leaf's resource and puts its leaf right after the source.
  CTreeNode* DuplicateNode(CTreeNode* node);
  // Deletes a group with everything in it, or a resource leaf with its resource. Top-level
  // entries are not deleted (false).
  bool DeleteNode(CTreeNode* node);
  // Renames a node below the top level, and a resource leaf's resource with it. False when
  // nothing changed.
  bool RenameNode(CTreeNode* node, const QString& text);
  // The leaf of resource `index` of `kind`; null when the tree has none.
  CTreeNode* LeafOf(int kind, int index) const;
  // A window renamed the resource in its list: its leaf takes the name and the views show it.
  void ResourceRenamed(int kind, int index);
  // Drops `node` on `target` of the same kind: onto a top-level entry as its first child, onto
  // a group as its last, onto a leaf before it (upper half of its row) or after it.
  bool MoveNode(CTreeNode* node, CTreeNode* target, bool upperHalf);
  // Sorts the direct children by their texts, locale-aware and case-sensitive.
  void SortChildren(CTreeNode* node);
  // The indices of all room leaves in depth-first order: the order of the rooms in the game.
  std::vector<std::int32_t> RoomOrder() const;

  // A resource's path below its top-level entry, with '/' and '\' in texts escaped.
  static QString PathOf(const CTreeNode* leaf);
  // Each leaf of the kind in depth-first order as path and index, then "" and -1.
  void WritePaths(CStream& str, int kind) const;
  // A node text as a path component: '/' and '\' preceded by '\'.
  static QString EscapePathText(const QString& text);
  // How many texts a path names, without making them; 0 when it does not start with '/'.
  static int PathLength(const QString& path);
  // How many levels below its top-level entry `node` lies (the entry itself is 0).
  static int DepthOf(const CTreeNode* node);
  // Creates the groups a path names below `node` (reusing the last group of the same text) and
  // a resource leaf for its last component; nullptr when the path does not start with '/' or
  // its leaf would lie deeper than kMaxTreeDepth.
  CTreeNode* CreateFromPath(CTreeNode* node, int kind, const QString& path);

  // Deeper nesting than this is no tree a person made; refusing it keeps hostile files from
  // exhausting the stack of the reader.
  static constexpr int kMaxTreeDepth = 256;

  bool Changed() const { return m_changed; }
  void SetChanged(bool changed) { m_changed = changed; }

  // The stored form: version 700, the room order, and (not in executable form) the twelve
  // top-level subtrees. Accepts versions 500 to 700.
  bool ReadSection(CStream& str);
  void WriteSection(CStream& str, bool exemode) const;
  // The executable form: the default tree with the rooms as leaves in the stored order.
  bool ReadExeSection(CStream& str);

  // QAbstractItemModel over the visible tree.
  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  // Dragging within a view moves nodes by the drop rules of MoveNode: a drop onto a node is a
  // drop onto it, a drop between rows lands before the row below (or after the last row).
  Qt::DropActions supportedDropActions() const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  bool canDropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                       const QModelIndex& parent) const override;
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;

 private:
  // The texts a path names, its escapes undone; empty when it does not start with '/'.
  static QStringList SplitPath(const QString& path);
  CTreeNode* RootOf(const CTreeNode* node) const;
  void Insert(CTreeNode* parent, int row, std::unique_ptr<CTreeNode> node);
  std::unique_ptr<CTreeNode> Take(CTreeNode* node);
  CTreeNode* AddLeafForResource(CTreeNode* at, int kind, int index);
  void PlaceAt(CTreeNode* at, std::unique_ptr<CTreeNode> node);
  bool HiddenKind(int kind) const;
  int VisibleRowFor(int kind) const;
  std::unique_ptr<CTreeNode> ReadNode(CStream& str, int depth);
  // The node a drag carries and where it would land: the target node and the half of its row.
  struct Drop {
    CTreeNode* node = nullptr;
    CTreeNode* target = nullptr;
    bool upperHalf = true;
  };
  Drop DropFor(const QMimeData* data, int row, const QModelIndex& parent) const;
  void MarkChanged() { m_changed = true; }

  ListLookup m_lists;
  CTreeNode m_visible;
  CTreeNode m_hidden;
  bool m_advanced = true;
  bool m_changed = false;
};

}  // namespace model
