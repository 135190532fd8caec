import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common
import Qpos.Ordering

// The order has lines: clear it, or move it to another table. chosen(1) for "change",
// chosen(-1) for "cancel".
Dialog {
    id: dialog
    property bool answered: false
    signal chosen(var value)
    signal cancelled()

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min(parent ? parent.width * 0.9 : 400, 460)
    title: Ui.tr("there_are_items_in_your_cart")
    onAboutToShow: answered = false
    function ask() { open() }
    onClosed: if (!answered) cancelled()

    contentItem: Label {
        text: Ui.tr("do_you_want_to_clear_cart_or_change_the_table")
        font.pixelSize: Ui.base + 1
        wrapMode: Text.Wrap
    }
    footer: RowLayout {
        spacing: Ui.spacing
        Item { Layout.fillWidth: true }
        Button {
            flat: true
            text: Ui.tr("cancel").toUpperCase()
            Material.foreground: Ui.red
            onClicked: { dialog.answered = true; dialog.close(); dialog.chosen(-1) }
        }
        FilledButton {
            objectName: "changeTableConfirm"
            Layout.rightMargin: Ui.spacing * 2
            Layout.bottomMargin: Ui.spacing
            text: Ui.tr("change").toUpperCase()
            onClicked: { dialog.answered = true; dialog.close(); dialog.chosen(1) }
        }
    }
}
