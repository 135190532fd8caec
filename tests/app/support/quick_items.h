#pragma once

#include <QMetaObject>
#include <QQuickItem>
#include <QQuickWindow>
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

// Closes every popup still open in the window. A key press does not reach a popup of an
// offscreen window that was never activated, so a test's Escape can leave one over the screens
// it shoots next.
inline void closePopups(QQuickWindow* window) {
    for (QObject* o : window->findChildren<QObject*>())
        if (o->inherits("QQuickPopup") && o->property("opened").toBool())
            QMetaObject::invokeMethod(o, "close");
}

}  // namespace pos::test
