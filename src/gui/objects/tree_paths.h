// The path index of ツリー objects: a node's path is the captions from the
// root down to it joined by "\" (no trailing "\"); nodes are numbered
// depth-first. The index is rebuilt from the tree at every use, so nodes the
// user edited or added are found by their current paths.
#pragma once
#include <QHash>
#include <QString>
#include <string>
#include <vector>

class QTreeWidget;
class QTreeWidgetItem;

namespace moruka {

class Interp;

struct TreeIndex {
  std::vector<QString> paths;           // by absolute (depth-first) index
  std::vector<QTreeWidgetItem*> nodes;  // the same order
  QHash<QString, QTreeWidgetItem*> byPath;
};

TreeIndex BuildTreeIndex(QTreeWidget* tree);
QString TreePath(const QTreeWidgetItem* node);
// Adds every line's path, reusing the nodes that exist; window events are
// let through between lines and a stop of the run ends the loop.
void AddTreePaths(Interp& in, QTreeWidget* tree, const std::string& lines);
// The node with exactly this path (one trailing "\" ignored), or none.
QTreeWidgetItem* FindTreePath(QTreeWidget* tree, const std::string& path);

}  // namespace moruka
