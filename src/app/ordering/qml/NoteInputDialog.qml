import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common
import Qpos.Ordering

// A free text: the receipt note (multi-line) or, with `serial`, the device's serial number.
Dialog {
    id: dialog
    property string initial
    property bool serial: false
    property bool answered: false
    signal chosen(var value)
    signal cancelled()

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min(parent ? parent.width * 0.9 : 400, 480)
    title: serial ? "Serial Number" : Ui.tr("note")
    onAboutToShow: { area.text = serial ? "" : initial; answered = false }
    onClosed: if (!answered) cancelled()
    // {text}
    function ask(args) { initial = args.text || ""; open() }

    contentItem: ColumnLayout {
        Label {
            visible: dialog.serial
            text: "SN:"
            font.pixelSize: Ui.base
        }
        TextArea {
            id: area
            objectName: "noteText"
            Layout.fillWidth: true
            Layout.preferredHeight: dialog.serial ? Ui.touch : 120
            placeholderText: dialog.serial ? "" : Ui.tr("write_a_note")
            wrapMode: TextEdit.Wrap
            font.pixelSize: Ui.base + 1
        }
    }
    footer: RowLayout {
        spacing: Ui.spacing
        Item { Layout.fillWidth: true }
        Button {
            flat: true
            text: Ui.tr("CANCEL").toUpperCase()
            Material.foreground: Ui.red
            onClicked: dialog.close()
        }
        FilledButton {
            objectName: "noteSave"
            Layout.rightMargin: Ui.spacing * 2
            Layout.bottomMargin: Ui.spacing
            text: Ui.tr("save").toUpperCase()
            onClicked: { dialog.answered = true; dialog.close(); dialog.chosen(area.text) }
        }
    }
}
