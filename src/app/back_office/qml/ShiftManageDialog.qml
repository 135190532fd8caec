import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common
import Qpos.BackOffice

// Opens the till's cash shift with the counted cash, or closes it: the counted cash, a
// comment, and the shift's figures. finished(true) once save is accepted, false on cancel.
Dialog {
    id: dialog
    property bool closing: false
    property bool saved: false
    property bool confirming: false
    readonly property alias controller: controller
    signal finished(bool saved)

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnEscape
    width: Math.min(parent ? parent.width : 400, parent ? parent.height : 400) * 0.8
    height: Math.min(parent ? parent.height * 0.92 : 600, implicitHeight)
    padding: Ui.spacingLarge

    onAboutToShow: {
        saved = false
        confirming = false
        amountField.text = ""
        commentField.text = ""
        controller.start()
    }
    onClosed: {
        controller.stop()
        finished(saved)
    }

    CashShiftController {
        id: controller
        objectName: "cashShiftController"
        service: BackOffice.service
        session: SessionState
        shell: Shell
        closing: dialog.closing
        amount: amountField.text
        comment: commentField.text
        onFinished: ok => { dialog.saved = ok; dialog.close() }
        // Orders still wait for upload: the dialog asks, and a second save goes on.
        onPendingConfirmRequested: count => dialog.confirming = true
    }

    contentItem: Flickable {
        implicitHeight: form.implicitHeight
        contentHeight: form.implicitHeight
        clip: true
        ColumnLayout {
            id: form
            width: parent.width
            spacing: Ui.spacing
            Label {
                objectName: "shiftTitle"
                visible: Qt.inputMethod.keyboardRectangle.height <= 80
                text: Ui.tr(dialog.closing ? "close_cash_shift" : "Open_cash_shift")
                font.pixelSize: Ui.base + 6
                font.bold: true
            }
            Label {
                Layout.fillWidth: true
                text: Ui.tr("warning_cash_amount_in_the_cashbox")
                font.pixelSize: Ui.base
                wrapMode: Text.Wrap
            }
            TextField {
                id: amountField
                objectName: "shiftAmount"
                Layout.fillWidth: true
                placeholderText: Ui.tr("balance")
                inputMethodHints: Qt.ImhFormattedNumbersOnly
                validator: RegularExpressionValidator { regularExpression: /[0-9]*[.]?[0-9]*/ }
                font.pixelSize: Ui.base + 2
            }
            Label {
                text: Ui.tr(dialog.closing ? "closing_time" : "open_time") + " " + controller.clock
                font.pixelSize: Ui.base
                color: Ui.grey
            }
            TextField {
                id: commentField
                objectName: "shiftComment"
                visible: dialog.closing
                Layout.fillWidth: true
                placeholderText: Ui.tr("comment")
                font.pixelSize: Ui.base
            }
            Label {
                visible: dialog.closing
                Layout.fillWidth: true
                text: Ui.tr("warning_before_closing_the_register_shift")
                color: Ui.red
                wrapMode: Text.Wrap
                font.pixelSize: Ui.base
            }
            Label {
                objectName: "shiftPending"
                visible: dialog.closing && controller.pending > 0
                Layout.fillWidth: true
                text: dialog.confirming ? Ui.tr("pending_orders_confirm")
                                        : Ui.tr("pending_orders_warning").arg(controller.pending)
                color: Ui.orange
                wrapMode: Text.Wrap
                font.pixelSize: Ui.base
            }
            Repeater {
                model: dialog.closing ? controller.figures : []
                delegate: RowLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    Label {
                        Layout.fillWidth: true
                        text: modelData.label
                        font.pixelSize: Ui.base
                        font.bold: modelData.tone === "total"
                        color: modelData.tone === "in" ? Ui.green : modelData.tone === "out" ? Ui.red : Ui.saved
                    }
                    Label {
                        text: modelData.value
                        font.pixelSize: Ui.base
                        font.bold: modelData.tone === "total"
                        color: modelData.tone === "in" ? Ui.green : modelData.tone === "out" ? Ui.red : Ui.saved
                    }
                }
            }
        }
    }

    footer: RowLayout {
        spacing: Ui.spacing
        Item { Layout.fillWidth: true }
        Button {
            objectName: "shiftCancel"
            flat: true
            text: Ui.tr("CANCEL")
            Material.foreground: Ui.red
            onClicked: { dialog.saved = false; dialog.close() }
        }
        FilledButton {
            objectName: "shiftSave"
            Layout.rightMargin: Ui.spacingLarge
            Layout.bottomMargin: Ui.spacing
            text: Ui.tr(dialog.confirming ? "confirm" : "save").toUpperCase()
            color: controller.canSave ? (dialog.confirming ? Ui.orange : Ui.blue) : Ui.grey
            onClicked: dialog.confirming ? controller.confirmPending() : controller.save()
        }
    }
}
