import QtQuick
import Qpos.Common
import Qpos.BackOffice
import QtQuick.Controls
import QtQuick.Layouts

// Stands for the cash-shift dialog's opening form until the cash-shift screens exist: the
// shop requires an open shift, and without one the session cannot go on.
Dialog {
    id: dialog
    property bool shiftOpened: false
    signal finished(bool opened)
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.NoAutoClose
    width: Math.min(parent ? parent.width * 0.9 : 420, Ui.base * 28)
    title: Ui.tr("Open_cash_shift")
    onClosed: finished(shiftOpened)
    contentItem: Label {
        text: Ui.tr("warning_cash_amount_in_the_cashbox")
        font.pixelSize: Ui.base
        wrapMode: Text.Wrap
    }
    footer: DialogButtonBox {
        Button {
            flat: true
            text: Ui.tr("CANCEL")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        onRejected: { dialog.shiftOpened = false; dialog.close() }
    }
}
