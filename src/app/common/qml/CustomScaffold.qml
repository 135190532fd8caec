import QtQuick
import Qpos.Common
import QtQuick.Controls

// The standard page frame: a white page with an optional header and an optional floating
// action at the bottom right. The page keeps its size when the on-screen keyboard opens.
Page {
    id: page
    default property alias body: content.data
    property Item floatingAction: null

    background: Rectangle { color: "white" }

    Item {
        id: content
        anchors.fill: parent
    }
    onFloatingActionChanged: {
        if (floatingAction) {
            floatingAction.parent = page.contentItem
            floatingAction.anchors.right = page.contentItem.right
            floatingAction.anchors.bottom = page.contentItem.bottom
            floatingAction.anchors.margins = 16
        }
    }
}
