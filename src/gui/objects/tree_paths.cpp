// The path index of ツリー objects.
#include "gui/objects/tree_paths.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTreeWidget>

#include "base/sjis.h"
#include "core/word_api.h"
#include "gui/host/text_convert.h"

namespace moruka {

namespace {
const QChar kSeparator = QLatin1Char('\\');
}

// Captions are prepended while walking up through the parents. Example: root A, child B,
// grandchild C gives "A\B\C".
QString TreePath(const QTreeWidgetItem* node) {
  QString path = node->text(0);
  for (const QTreeWidgetItem* n = node->parent(); n; n = n->parent()) path = n->text(0) + kSeparator + path;
  return path;
}

// Nodes are visited depth-first, parent before children. For duplicate paths, byPath keeps the
// first node met, so later nodes with the same path are reachable only through paths and nodes.
TreeIndex BuildTreeIndex(QTreeWidget* tree) {
  TreeIndex index;
  for (QTreeWidgetItemIterator it(tree); *it; ++it) {
    QString path = TreePath(*it);
    index.paths.push_back(path);
    index.nodes.push_back(*it);
    if (!index.byPath.contains(path)) index.byPath.insert(path, *it);
  }
  return index;
}

void AddTreePaths(Interp& in, QTreeWidget* tree, const std::string& text) {
  TreeIndex index = BuildTreeIndex(tree);
  std::vector<std::string> lines;
  SplitLines(text, lines);
  QElapsedTimer clock;
  clock.start();
  for (const std::string& line : lines) {
    QTreeWidgetItem* parent = nullptr;
    QString key;
    // Empty segments are skipped, so "A\\B\" adds the same nodes as "A\B". Each prefix reuses the
    // first node with that path. New nodes enter byPath, so later lines reuse them.
    for (const QString& part : Q(line).split(kSeparator, Qt::SkipEmptyParts)) {
      key += (key.isEmpty() ? QString() : QString(kSeparator)) + part;
      QTreeWidgetItem* node = index.byPath.value(key);
      if (!node) {
        node = parent ? new QTreeWidgetItem(parent, {part}) : new QTreeWidgetItem(tree, {part});
        index.byPath.insert(key, node);
      }
      parent = node;
    }
    // The window stays alive during long lists (checked every 50 ms).
    if (clock.elapsed() >= 50) {
      // User input is excluded, so clicks and keys are not handled while the list is still being
      // added.
      QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
      clock.restart();
    }
    // The stop is checked once per line, after any event processing.
    if (StopRequested(in)) break;
  }
}

QTreeWidgetItem* FindTreePath(QTreeWidget* tree, const std::string& path) {
  QString key = Q(path);
  // Only one trailing separator is dropped. The index is rebuilt from the tree on every call.
  if (key.endsWith(kSeparator)) key.chop(1);
  return BuildTreeIndex(tree).byPath.value(key);
}

}  // namespace moruka
