import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qpos.Common
import Qpos.BackOffice

// The staff notifications, page by page.
CustomScaffold {
    id: page

    NotificationController {
        id: controller
        objectName: "notificationController"
        service: BackOffice.service
        shell: Shell
    }
    Component.onCompleted: controller.start()

    header: AppBar {
        RowLayout {
            anchors.fill: parent
            ToolButton {
                icon.source: Ui.icon("back")
                icon.color: "white"
                onClicked: Shell.pop()
            }
            Label {
                Layout.fillWidth: true
                text: Ui.tr("notifications")
                color: "white"
                font.pixelSize: Ui.base + 4
                font.bold: true
            }
            ToolButton {
                objectName: "notificationsRefresh"
                icon.source: Ui.icon("refresh")
                icon.color: controller.loading ? Ui.grey : "white"
                onClicked: controller.fetchNoti()
            }
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        visible: list.count === 0
        spacing: Ui.spacing
        Item {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: Ui.large * 6
            implicitHeight: Ui.large * 6
            Label {
                anchors.centerIn: parent
                text: "\u{1F514}"
                font.pixelSize: Ui.large * 4
                opacity: 0.35
            }
            Rectangle {
                anchors.centerIn: parent
                width: parent.width * 0.9
                height: Math.max(3, Ui.large * 0.3)
                rotation: -45
                color: Ui.grey
            }
        }
        Label {
            objectName: "noNotifications"
            Layout.alignment: Qt.AlignHCenter
            text: Ui.tr("no_notifications")
            font.pixelSize: Ui.base + 4
            font.bold: true
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: Ui.tr("you_are_up_to_date")
            font.pixelSize: Ui.base
            color: Ui.grey
        }
    }

    ListView {
        id: list
        objectName: "notificationList"
        anchors.fill: parent
        anchors.margins: Ui.spacing
        visible: count > 0
        clip: true
        spacing: Ui.spacing
        model: controller.rows
        ScrollBar.vertical: ScrollBar {}
        onContentYChanged: {
            const extent = contentHeight - height
            if (extent > 0)
                controller.scrolled((contentY - originY) / extent)
        }
        delegate: Rectangle {
            id: box
            required property string title
            required property string message
            required property bool kitchen
            required property string time
            width: ListView.view.width
            implicitHeight: boxColumn.implicitHeight + Ui.spacing * 2
            radius: Ui.radius
            color: Ui.panel
            border.color: Ui.divider
            RowLayout {
                anchors.fill: parent
                anchors.margins: Ui.spacing
                spacing: Ui.spacing
                Rectangle {
                    Layout.alignment: Qt.AlignTop
                    width: Ui.base * 0.8
                    height: width
                    radius: width / 2
                    color: box.kitchen ? Ui.dishTile : Ui.primary
                }
                ColumnLayout {
                    id: boxColumn
                    Layout.fillWidth: true
                    spacing: 2
                    Label { Layout.fillWidth: true; text: box.title; maximumLineCount: 1; elide: Text.ElideRight; font.pixelSize: Ui.base; font.bold: true }
                    Label { Layout.fillWidth: true; text: box.message; wrapMode: Text.Wrap; font.pixelSize: Ui.base - 1 }
                    Label { visible: box.time !== ""; text: box.time; font.pixelSize: Ui.base - 3; color: Ui.grey }
                }
            }
        }
    }
}
