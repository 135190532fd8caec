import QtQuick
import Qpos.Common
import Qpos.Ordering
import QtQuick.Controls

// One table: 80 by 80, coloured by occupation, its comment in a band at the bottom.
Item {
    id: tile
    required property int index
    required property string label
    required property string comment
    required property bool inUse
    // The kitchen said this table's food is ready; the mark stays until the table is opened.
    readonly property bool ready: Ready.markedTables.indexOf(tile.label) >= 0
    signal tapped
    signal longPressed

    width: 86
    height: 86

    Rectangle {
        anchors.centerIn: parent
        width: 80
        height: 80
        radius: 12
        clip: true
        color: tile.inUse ? Ui.tableInUse : Ui.tableFree
        border.width: tile.ready ? 4 : 0
        border.color: Ui.orange
        scale: tap.pressed ? 0.94 : 1
        Behavior on scale { NumberAnimation { duration: 80 } }

        Label {
            anchors.centerIn: parent
            anchors.verticalCenterOffset: tile.comment !== "" ? -8 : 0
            width: parent.width - 8
            horizontalAlignment: Text.AlignHCenter
            text: tile.label
            color: "white"
            font.pixelSize: Ui.base + 2
            font.bold: true
            elide: Text.ElideRight
        }
        Image {
            objectName: "readyMark"
            visible: tile.ready
            anchors.top: parent.top
            anchors.right: parent.right
            anchors.margins: 4
            width: 20
            height: 20
            source: Ui.icon("bell")
            sourceSize: Qt.size(40, 40)
        }
        Rectangle {
            visible: tile.comment !== ""
            anchors.bottom: parent.bottom
            width: parent.width
            height: 22
            color: Ui.selectedTab
            Label {
                anchors.fill: parent
                anchors.leftMargin: 4
                anchors.rightMargin: 4
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignHCenter
                text: tile.comment
                color: Ui.textDark
                font.pixelSize: 12
                elide: Text.ElideRight
                maximumLineCount: 1
            }
        }
    }
    TapHandler {
        id: tap
        onTapped: tile.tapped()
        onLongPressed: tile.longPressed()
    }
}
