import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common
import Qpos.Payment

// The bill as the customer's receipt, and its print (chosen(true)).
Dialog {
    id: dialog
    property bool answered: false
    property alias taxInvoice: receipt.taxInvoice
    signal chosen(var value)
    signal cancelled()

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min(parent ? parent.width * 0.9 : 400, 460)
    height: parent ? parent.height * 0.85 : 600
    title: Ui.tr("receipt")
    onAboutToShow: answered = false
    function ask() { open() }
    onClosed: if (!answered) cancelled()

    contentItem: OrderReceipt { id: receipt; objectName: "previewReceipt" }
    footer: RowLayout {
        spacing: Ui.spacing
        Item { Layout.fillWidth: true }
        Button {
            flat: true
            text: Ui.tr("cancel").toUpperCase()
            Material.foreground: Ui.red
            onClicked: dialog.close()
        }
        FilledButton {
            objectName: "previewPrint"
            Layout.rightMargin: Ui.spacing * 2
            Layout.bottomMargin: Ui.spacing
            implicitHeight: Ui.touch
            enabled: SessionState.onlineIndicator
            icon.source: Ui.icon("print")
            text: Ui.tr("printer")
            onClicked: { dialog.answered = true; dialog.close(); dialog.chosen(true) }
        }
    }
}
