import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qpos.Common
import Qpos.Printers

// The printer cannot be reached: what to try, in order.
Dialog {
    id: dialog
    signal chosen(var value)
    signal cancelled()

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.max(200, Math.min(500, (parent ? parent.width : 400) * 0.8))
    function ask() { open() }
    onClosed: cancelled()

    header: Label {
        text: Ui.tr("cannot_connect_to_printer")
        color: Ui.red
        padding: Ui.spacingLarge
        font.pixelSize: Ui.base + 4
        font.bold: true
        wrapMode: Text.Wrap
    }
    contentItem: ColumnLayout {
        spacing: 4
        Label {
            text: Ui.tr("basic_instuction")
            font.bold: true
            font.pixelSize: Ui.base
        }
        Repeater {
            model: ["please_check_your_internet_connection", "close_and_open_the_rounter",
                    "close_and_open_the_printer", "close_and_open_the_application"]
            Label {
                required property string modelData
                required property int index
                Layout.fillWidth: true
                text: "  " + (index + 1) + ". " + Ui.tr(modelData)
                font.pixelSize: Ui.base
                wrapMode: Text.Wrap
            }
        }
    }
    footer: DialogButtonBox {
        Button {
            objectName: "printerErrorOk"
            flat: true
            text: Ui.tr("OK")
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
}
