#pragma once

#include <QMetaObject>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QTest>

#include <vector>

#include "support/wait.h"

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

// The visible item named `name` under `root` (popups live in the window's overlay).
inline QQuickItem* visibleNamed(QQuickItem* root, const QString& name) {
    if (!root || !root->isVisible()) return nullptr;
    if (root->objectName() == name) return root;
    for (QQuickItem* child : root->childItems())
        if (QQuickItem* found = visibleNamed(child, name)) return found;
    return nullptr;
}

// The visible pictures under `root` that load from the network.
inline void networkPictures(QQuickItem* root, std::vector<QQuickItem*>& out) {
    if (!root || !root->isVisible()) return;
    if (root->inherits("QQuickImage") && root->property("source").toUrl().scheme() == QStringLiteral("http"))
        out.push_back(root);
    for (QQuickItem* child : root->childItems()) networkPictures(child, out);
}

// A finger's tap in the middle of the visible enabled item named `name`, once it is shown;
// false when it never is.
inline bool tapNamed(QQuickWindow* window, const QString& name) {
    QQuickItem* item = nullptr;
    if (!spinUntil([&] { return (item = visibleNamed(window->contentItem(), name)) && item->isEnabled(); }, 10000))
        return false;
    spinUntil([] { return false; }, 300);  // a popup finishes opening
    item = visibleNamed(window->contentItem(), name);
    if (!item) return false;
    const QPoint middle = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseMove(window, middle);
    QTest::mousePress(window, Qt::LeftButton, {}, middle);
    QTest::mouseRelease(window, Qt::LeftButton, {}, middle, 60);
    return true;
}

}  // namespace pos::test
