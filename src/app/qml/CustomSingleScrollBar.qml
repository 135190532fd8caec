import QtQuick
import Qpos
import QtQuick.Controls

// A vertically scrolling area with a visible scroll bar (8 thick, round ends) that can be
// dragged with the mouse and by touch.
Flickable {
    id: flick
    default property alias child: column.data
    contentWidth: width
    contentHeight: column.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    flickableDirection: Flickable.VerticalFlick

    Column {
        id: column
        width: flick.width - 12
    }
    ScrollBar.vertical: ScrollBar {
        id: bar
        policy: flick.contentHeight > flick.height ? ScrollBar.AlwaysOn : ScrollBar.AsNeeded
        interactive: true
        contentItem: Rectangle {
            implicitWidth: 8
            radius: 4
            color: Ui.scrollThumb
            visible: bar.size < 1.0
        }
    }
}
