import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common

// A number typed on a pad, with the EX VAT switch when `exVat` is on.
Dialog {
    id: dialog
    property string heading
    property real initial: 0
    property bool exVat: false
    property real vat: 7
    property bool answered: false
    signal chosen(var value)
    signal cancelled()

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min(parent ? parent.width * 0.9 : 360, 380)
    title: heading
    onAboutToShow: { pad.reset(initial); answered = false }
    onClosed: if (!answered) cancelled()
    // {title, value, exVat}
    function ask(args) {
        heading = args.title || ""
        initial = args.value || 0
        exVat = !!args.exVat
        open()
    }

    NumberInput { id: pad; vat: dialog.vat }

    contentItem: ColumnLayout {
        spacing: Ui.spacing
        RowLayout {
            spacing: Ui.spacing
            Button {
                objectName: "exVat"
                visible: dialog.exVat
                text: pad.exVatLabel
                onClicked: pad.toggleExVat()
            }
            Label {
                objectName: "numberText"
                Layout.fillWidth: true
                text: pad.text
                horizontalAlignment: Text.AlignRight
                font.pixelSize: Ui.large + 4
                elide: Text.ElideLeft
            }
            ToolButton {
                icon.source: Ui.icon("close")
                icon.color: Ui.grey
                onClicked: pad.clear()
            }
        }
        GridLayout {
            columns: 3
            rowSpacing: 4
            columnSpacing: 4
            Repeater {
                model: ["1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "0", "back"]
                Button {
                    required property string modelData
                    objectName: "key_" + modelData
                    Layout.fillWidth: true
                    Layout.preferredHeight: Ui.touch + 8
                    text: modelData === "back" ? "" : modelData
                    icon.source: modelData === "back" ? Ui.icon("backspace") : ""
                    icon.color: Ui.saved
                    font.pixelSize: Ui.large
                    onClicked: pad.press(modelData)
                }
            }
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
            objectName: "numberSave"
            Layout.rightMargin: Ui.spacing * 2
            Layout.bottomMargin: Ui.spacing
            text: Ui.tr("save").toUpperCase()
            onClicked: { dialog.answered = true; dialog.close(); dialog.chosen(pad.value()) }
        }
    }
}
