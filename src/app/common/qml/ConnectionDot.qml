import QtQuick
import QtQuick.Controls
import Qpos.Common

// Green while the server answers, red while it does not; beside it the number of orders saved
// on this device that have not reached the server yet, whenever there are any, and in red the number of
// orders the server refused for good (a tap says what to do).
Row {
    spacing: 6
    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        width: 14
        height: 14
        radius: 7
        objectName: "connectionDot"
        color: SessionState.onlineIndicator ? Ui.online : Ui.red
        border.color: "white"
        border.width: 2
    }
    Rectangle {
        objectName: "queuedOrders"
        anchors.verticalCenter: parent.verticalCenter
        visible: SessionState.queuedOrders > 0
        height: 22
        width: Math.max(22, queued.implicitWidth + 12)
        radius: 11
        color: Ui.orange
        Label {
            id: queued
            anchors.centerIn: parent
            text: SessionState.queuedOrders
            color: "white"
            font.pixelSize: 13
            font.bold: true
        }
    }
    Rectangle {
        objectName: "refusedOrders"
        anchors.verticalCenter: parent.verticalCenter
        visible: SessionState.refusedOrders > 0
        height: 22
        width: Math.max(22, refused.implicitWidth + 12)
        radius: 11
        color: Ui.red
        border.color: "white"
        border.width: 1
        Label {
            id: refused
            anchors.centerIn: parent
            text: "! " + SessionState.refusedOrders
            color: "white"
            font.pixelSize: 13
            font.bold: true
        }
        TapHandler {
            onTapped: Shell.showScaffoldMessage(Ui.red, Ui.tr("orders_refused_kept"), 4000)
        }
    }
}
