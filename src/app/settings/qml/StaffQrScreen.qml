import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common
import Qpos.Settings

// The staff list with online status and the selected member's login QR: the QR panel above
// the list in portrait, the list left and the panel right in landscape.
CustomScaffold {
    id: page
    readonly property bool landscape: width > height

    StaffQrController {
        id: controller
        objectName: "staffQrController"
        service: SettingsServices.settings
        shell: Shell
    }
    Component.onCompleted: controller.start()
    Component.onDestruction: controller.stop()

    header: AppBar {
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "staffBack"
                implicitWidth: Ui.touch
                implicitHeight: Ui.touch
                icon.source: Ui.icon("back")
                icon.color: "white"
                onClicked: Shell.pop()
            }
            Label {
                Layout.fillWidth: true
                text: Ui.tr("stafflist")
                font.pixelSize: Ui.base + 4
                font.bold: true
                elide: Text.ElideRight
            }
            Label {
                objectName: "onlineCount"
                text: controller.onlineCount + " " + Ui.tr("online")
                font.pixelSize: Ui.base + 1
            }
            LoadingPicture {
                visible: controller.busy
                size: Ui.touch * 0.7
            }
            ToolButton {
                objectName: "staffRefresh"
                implicitWidth: Ui.touch
                implicitHeight: Ui.touch
                enabled: !controller.busy
                icon.source: Ui.icon("refresh")
                icon.color: "white"
                onClicked: controller.refresh()
            }
        }
    }

    Processing {
        anchors.fill: parent
        visible: !controller.loaded
        title: Ui.tr("loading")
    }

    GridLayout {
        anchors.fill: parent
        anchors.margins: Ui.spacing
        visible: controller.loaded
        columns: page.landscape ? 2 : 1
        columnSpacing: Ui.spacingLarge
        rowSpacing: Ui.spacing
        layoutDirection: Qt.LeftToRight

        // In portrait the QR panel comes first.
        Item {
            id: panelSlot
            Layout.row: page.landscape ? 0 : 0
            Layout.column: page.landscape ? 1 : 0
            Layout.fillWidth: true
            Layout.fillHeight: page.landscape
            Layout.preferredWidth: page.landscape ? page.width * 0.5 : -1
            Layout.preferredHeight: page.landscape ? -1 : panel.implicitHeight
            ColumnLayout {
                id: panel
                anchors.fill: parent
                spacing: Ui.spacing
                visible: !controller.empty
                Label {
                    Layout.fillWidth: true
                    text: controller.selectedName
                    font.pixelSize: Ui.base + 4
                    font.bold: true
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                }
                Label {
                    Layout.fillWidth: true
                    text: controller.selectedId + " " + controller.selectedRole
                    font.pixelSize: Ui.base
                    color: Ui.grey
                    horizontalAlignment: Text.AlignHCenter
                }
                QrCode {
                    id: qr
                    objectName: "staffQr"
                    Layout.alignment: Qt.AlignHCenter
                    Layout.preferredWidth: page.landscape ? page.height * 0.45 : page.width * 0.5
                    Layout.preferredHeight: Layout.preferredWidth
                    text: controller.code
                    visible: controller.code !== "" && !controller.expired
                }
                Label {
                    objectName: "codeNote"
                    Layout.fillWidth: true
                    text: controller.codeNote
                    font.pixelSize: Ui.base
                    color: controller.expired || controller.code === "" ? Ui.orange : Ui.grey
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.Wrap
                }
                FilledButton {
                    objectName: "staffLogOut"
                    Layout.alignment: Qt.AlignHCenter
                    enabled: !controller.busy
                    color: Ui.red
                    text: page.landscape ? Ui.tr("log_out") : Ui.tr("log_out").toUpperCase()
                    onClicked: controller.logOut()
                }
            }
            ColumnLayout {
                anchors.centerIn: parent
                visible: controller.empty
                spacing: Ui.spacing
                ErrorIcon {
                    Layout.alignment: Qt.AlignHCenter
                    size: Ui.large * 2
                }
                Label {
                    objectName: "noStaff"
                    Layout.alignment: Qt.AlignHCenter
                    text: Ui.tr("no_staff_found")
                    font.pixelSize: Ui.base + 2
                }
            }
        }
        ListView {
            id: list
            objectName: "staffList"
            Layout.row: page.landscape ? 0 : 1
            Layout.column: 0
            Layout.fillWidth: true
            Layout.fillHeight: true
            // A list has no width of its own: without this the panel takes the whole row.
            Layout.preferredWidth: page.landscape ? page.width * 0.5 : -1
            clip: true
            model: controller.staff
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded; width: 8 }
            delegate: ItemDelegate {
                id: staffRow
                required property int index
                required property string name
                required property string status
                required property bool online
                required property bool selected
                width: ListView.view.width
                background: Rectangle { color: staffRow.selected ? Ui.selectedRow : "transparent" }
                onClicked: controller.select(index)
                contentItem: RowLayout {
                    spacing: Ui.spacing
                    Label {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 55
                        text: staffRow.name
                        font.pixelSize: Ui.base + 1
                        elide: Text.ElideRight
                        maximumLineCount: 1
                    }
                    Label {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 30
                        text: staffRow.status
                        font.pixelSize: Ui.base
                        color: staffRow.online ? Ui.green : Ui.red
                    }
                    Rectangle {
                        Layout.preferredWidth: Ui.touch * 0.7
                        Layout.preferredHeight: Ui.touch * 0.7
                        radius: Ui.radius / 2
                        color: staffRow.selected ? Ui.primary : Ui.grey
                        Image {
                            anchors.centerIn: parent
                            width: parent.width * 0.7
                            height: width
                            sourceSize.width: width
                            sourceSize.height: height
                            source: Ui.icon("qr")
                        }
                    }
                }
            }
        }
    }
}
