import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common
import Qpos.Printers

// The scan bar and the printers of the view; printers the last scan did not find have a light
// red ground.
ColumnLayout {
    id: pane
    required property PrinterSettingController controller
    spacing: Ui.spacing

    RowLayout {
        Layout.fillWidth: true
        Label {
            Layout.fillWidth: true
            text: pane.controller.scanTitle
            font.pixelSize: Ui.base + 2
            font.bold: true
            elide: Text.ElideRight
        }
        Label {
            objectName: "countText"
            text: pane.controller.countText
            font.pixelSize: Ui.base
            color: Ui.grey
        }
    }
    RowLayout {
        Layout.fillWidth: true
        spacing: Ui.spacing
        TextField {
            objectName: "scanAddress"
            Layout.fillWidth: true
            Layout.minimumHeight: Ui.touch
            placeholderText: "Scan IP"
            text: pane.controller.scanAddress
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            onTextEdited: pane.controller.scanAddress = text
        }
        TextField {
            objectName: "scanPort"
            visible: pane.controller.printerView === 1
            Layout.preferredWidth: Ui.base * 5
            Layout.minimumHeight: Ui.touch
            placeholderText: "Port"
            text: pane.controller.portText
            inputMethodHints: Qt.ImhDigitsOnly
            onTextEdited: pane.controller.portText = text
        }
        FilledButton {
            objectName: "scanButton"
            Layout.minimumHeight: Ui.touch
            text: Ui.tr("scan")
            color: pane.controller.scanning ? Ui.blueGrey : Ui.primary
            onClicked: pane.controller.scan()
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        visible: pane.controller.scanning && pane.controller.printerView === 1
        spacing: 2
        ProgressBar {
            Layout.fillWidth: true
            from: 0
            to: pane.controller.hostCount
            value: pane.controller.tried
        }
        Label {
            objectName: "triedText"
            text: Ui.tr("hosts_tried").arg(pane.controller.tried).arg(pane.controller.hostCount)
            font.pixelSize: Ui.base - 2
            color: Ui.grey
        }
    }

    ListView {
        id: list
        objectName: "printerList"
        Layout.fillWidth: true
        Layout.fillHeight: true
        visible: pane.controller.listShown
        clip: true
        model: pane.controller.rows
        delegate: ItemDelegate {
            id: row
            required property var modelData
            required property int index
            width: list.width
            implicitHeight: Math.max(Ui.touch, texts.implicitHeight + Ui.spacing)
            highlighted: index === pane.controller.selected
            onClicked: pane.controller.select(index)
            background: Rectangle {
                color: row.modelData.notFound ? Ui.notFound : row.highlighted ? Ui.selectedRow : "white"
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Ui.divider }
            }
            contentItem: ColumnLayout {
                id: texts
                spacing: 0
                Label {
                    Layout.fillWidth: true
                    text: row.modelData.number + row.modelData.name
                    font.pixelSize: Ui.base
                    font.bold: true
                    elide: Text.ElideRight
                }
                Label {
                    Layout.fillWidth: true
                    visible: text !== ""
                    text: row.modelData.detail
                    font.pixelSize: Ui.base - 2
                    color: Ui.grey
                }
            }
        }
        footer: BusyIndicator {
            width: list.width
            height: pane.controller.scanning ? Ui.touch : 0
            visible: pane.controller.scanning
            running: visible
        }
    }
    ColumnLayout {
        Layout.fillWidth: true
        Layout.fillHeight: true
        visible: !pane.controller.listShown
        spacing: Ui.spacing
        Item { Layout.fillHeight: true }
        Image {
            Layout.alignment: Qt.AlignHCenter
            source: Ui.icon("print-off")
            sourceSize.width: Ui.large * 3
            sourceSize.height: Ui.large * 3
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: Ui.tr("empty")
            font.pixelSize: Ui.base + 2
            font.bold: true
        }
        Label {
            objectName: "emptyHint"
            Layout.fillWidth: true
            text: pane.controller.emptyHint
            font.pixelSize: Ui.base - 1
            color: Ui.grey
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
        }
        Item { Layout.fillHeight: true }
    }
}
