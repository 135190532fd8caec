import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common
import Qpos.Printers

// No printer is saved for this document: go on without printing (chosen(true)) or open the
// printer settings (chosen(false)).
Dialog {
    id: dialog
    property string buttonKey: "order_without_ticket"
    property bool answered: false
    signal chosen(var value)
    signal cancelled()

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min(parent ? parent.width * 0.9 : 400, 460)
    title: Ui.tr("no_printer")
    onAboutToShow: answered = false
    onClosed: if (!answered) cancelled()
    // {buttonKey}
    function ask(args) { buttonKey = args.buttonKey || "order_without_ticket"; open() }

    contentItem: Label {
        text: Ui.tr("setup_printer")
        font.pixelSize: Ui.base + 1
        wrapMode: Text.Wrap
    }
    footer: RowLayout {
        spacing: Ui.spacing
        Button {
            objectName: "withoutPrinter"
            Layout.leftMargin: Ui.spacing
            flat: true
            text: Ui.tr(dialog.buttonKey)
            Material.foreground: Ui.red
            onClicked: { dialog.answered = true; dialog.close(); dialog.chosen(true) }
        }
        Item { Layout.fillWidth: true }
        FilledButton {
            Layout.rightMargin: Ui.spacing * 2
            Layout.bottomMargin: Ui.spacing
            text: Ui.tr("setting")
            onClicked: { dialog.answered = true; dialog.close(); dialog.chosen(false) }
        }
    }
}
