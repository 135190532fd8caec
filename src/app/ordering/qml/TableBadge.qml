import QtQuick
import QtQuick.Controls
import Qpos.Common
import Qpos.Ordering

// The table an order is being moved from, at the end of the floor plan's area bar. It takes no
// space while no order is being moved.
Rectangle {
    id: badge
    property string tableName
    property bool shown: tableName !== ""
    signal tapped()

    visible: shown
    width: shown ? row.implicitWidth + 16 : 0
    height: Ui.touch - 8
    radius: height / 2
    color: Ui.accent
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: 22; height: 22
            source: Ui.icon("table")
            sourceSize: Qt.size(44, 44)
        }
        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: 14; height: 14
            source: Ui.icon("swap")
            sourceSize: Qt.size(28, 28)
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: badge.tableName
            color: "white"
            font.pixelSize: Ui.base
            font.bold: true
        }
    }
    TapHandler { onTapped: badge.tapped() }
}
