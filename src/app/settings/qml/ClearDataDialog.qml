import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common
import Qpos.Settings

// Which parts of the local data to remove. "clear_cache" shows once something is checked;
// when orders waiting for upload would go, a second question says how many first.
Dialog {
    id: dialog
    property bool cleared: false
    signal finished(bool cleared)

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min(parent ? parent.width * 0.92 : 420, Ui.base * 34)
    height: Math.min(parent ? parent.height * 0.9 : 600, implicitHeight)
    padding: Ui.spacingLarge
    closePolicy: Popup.CloseOnEscape
    onAboutToShow: { cleared = false; controller.open() }
    onClosed: finished(cleared)

    ClearDataController {
        id: controller
        objectName: "clearDataController"
        service: SettingsServices.settings
        session: SessionState
        shell: Shell
        onCleared: { dialog.cleared = true; dialog.close() }
    }

    header: RowLayout {
        spacing: Ui.spacing
        Rectangle {
            Layout.leftMargin: Ui.spacingLarge
            Layout.topMargin: Ui.spacingLarge
            Layout.preferredWidth: Ui.touch * 0.8
            Layout.preferredHeight: Ui.touch * 0.8
            radius: Ui.radius
            color: Ui.orange
            Image {
                anchors.centerIn: parent
                width: parent.width * 0.6
                height: width
                sourceSize.width: width
                sourceSize.height: height
                source: Ui.icon("delete")
            }
        }
        Label {
            Layout.fillWidth: true
            Layout.topMargin: Ui.spacingLarge
            text: Ui.tr("clear_cache_data")
            font.pixelSize: Ui.base + 4
            font.bold: true
            elide: Text.ElideRight
        }
    }
    contentItem: ColumnLayout {
        spacing: Ui.spacing
        Label {
            objectName: "clearModeNotice"
            visible: controller.lossWarning === "" && text !== ""
            Layout.fillWidth: true
            text: controller.modeNotice
            wrapMode: Text.WordWrap
            font.pixelSize: Ui.base - 2
        }
        ListView {
            id: list
            visible: controller.lossWarning === ""
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: contentHeight
            clip: true
            model: controller.options
            ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded; width: 8 }
            delegate: CheckDelegate {
                required property int index
                required property string key
                required property string name
                required property string description
                required property bool ticked
                objectName: "clear_" + key
                width: ListView.view.width
                // The style puts the box at the line's end only when the delegate has a text;
                // the text itself is drawn by the column below.
                text: name
                checked: ticked
                onClicked: controller.toggle(index)
                contentItem: ColumnLayout {
                    spacing: 2
                    Label {
                        Layout.fillWidth: true
                        Layout.rightMargin: Ui.touch
                        text: name
                        font.pixelSize: Ui.base + 1
                        font.bold: true
                        wrapMode: Text.Wrap
                    }
                    Label {
                        Layout.fillWidth: true
                        Layout.rightMargin: Ui.touch
                        text: description
                        font.pixelSize: Ui.base - 2
                        color: Ui.grey
                        wrapMode: Text.Wrap
                    }
                }
            }
        }
        Label {
            objectName: "clearLossWarning"
            visible: controller.lossWarning !== ""
            Layout.fillWidth: true
            text: controller.lossWarning
            font.pixelSize: Ui.base + 1
            color: Ui.red
            wrapMode: Text.Wrap
        }
    }
    footer: RowLayout {
        spacing: Ui.spacing
        Item { Layout.fillWidth: true }
        Button {
            flat: true
            text: Ui.tr("CANCEL").toUpperCase()
            Material.foreground: Ui.red
            onClicked: controller.lossWarning !== "" ? controller.confirmLoss(false) : dialog.close()
        }
        FilledButton {
            objectName: "clearDataRun"
            Layout.rightMargin: Ui.spacingLarge
            Layout.bottomMargin: Ui.spacing
            visible: controller.canClear
            text: controller.lossWarning !== "" ? Ui.tr("clear_anyway") : Ui.tr("clear_cache")
            color: controller.lossWarning !== "" ? Ui.red : Ui.primary
            onClicked: controller.lossWarning !== "" ? controller.confirmLoss(true) : controller.clear()
        }
    }
}
