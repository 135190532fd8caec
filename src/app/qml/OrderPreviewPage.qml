import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos

// Stands for the order menu until it exists: the order's table and lines, and the way back.
CustomScaffold {
    id: page
    property string tableComment

    OrderPreviewController {
        id: controller
        backend: Backend
        shell: Shell
    }

    header: AppBar {
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "back"
                icon.source: Ui.icon("back")
                icon.color: "white"
                onClicked: controller.back()
            }
            Label {
                Layout.fillWidth: true
                text: controller.title
                font.pixelSize: Ui.base + 4
                font.bold: true
                elide: Text.ElideRight
            }
        }
    }
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8
        Label {
            visible: page.tableComment.trim() !== ""
            text: Ui.tr("comment_is").arg(page.tableComment)
            font.pixelSize: Ui.base
            color: Ui.grey
        }
        Label {
            text: Ui.tr("items")
            font.pixelSize: Ui.base + 2
            font.bold: true
        }
        ListView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: controller.lines
            delegate: Label {
                required property string modelData
                width: ListView.view.width
                text: modelData
                font.pixelSize: Ui.base + 2
                padding: 6
            }
            Label {
                anchors.centerIn: parent
                visible: parent.count === 0
                text: Ui.tr("empty")
                color: Ui.grey
                font.pixelSize: Ui.base + 2
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: Ui.tr("total")
                font.pixelSize: Ui.base + 4
                font.bold: true
            }
            Label {
                text: controller.total
                font.pixelSize: Ui.base + 4
                font.bold: true
            }
        }
    }
}
