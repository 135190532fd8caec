#pragma once

#include <QQuickItem>
#include <QString>

namespace pos::test {

// Finds an item by objectName in the visual tree. Repeater delegates are not QObject children
// of the window's content, so findChild misses them (the settings hub's buttons, for one).
inline QQuickItem* findItem(QQuickItem* root, const QString& name) {
    if (!root) return nullptr;
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = findItem(child, name)) return found;
    return nullptr;
}

}  // namespace pos::test
