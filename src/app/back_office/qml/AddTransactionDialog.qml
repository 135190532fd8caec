import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common
import Qpos.BackOffice

// Cash paid into or out of the drawer during the shift, with a comment. finished(true) when an
// entry was recorded, false on cancel.
Dialog {
    id: dialog
    property bool added: false
    readonly property alias controller: controller
    signal finished(bool added)

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min(parent ? parent.width : 400, parent ? parent.height : 400) * 0.8
    padding: Ui.spacingLarge
    title: Ui.tr("add_transaction")

    onAboutToShow: {
        added = false
        amountField.text = ""
        commentField.text = ""
    }
    onClosed: finished(added)

    TransactionController {
        id: controller
        objectName: "transactionController"
        service: BackOffice.service
        shell: Shell
        amount: amountField.text
        comment: commentField.text
        onFinished: ok => { dialog.added = ok; dialog.close() }
    }

    contentItem: ColumnLayout {
        spacing: Ui.spacing
        Label { text: Ui.tr("balance"); font.pixelSize: Ui.base }
        TextField {
            id: amountField
            objectName: "transactionAmount"
            Layout.fillWidth: true
            placeholderText: Ui.tr("balance")
            inputMethodHints: Qt.ImhFormattedNumbersOnly
            font.pixelSize: Ui.base + 2
        }
        Label {
            objectName: "transactionError"
            visible: controller.error !== ""
            Layout.fillWidth: true
            text: controller.error
            color: Ui.red
            wrapMode: Text.Wrap
            font.pixelSize: Ui.base
        }
        Label { text: Ui.tr("comment"); font.pixelSize: Ui.base }
        TextField {
            id: commentField
            objectName: "transactionComment"
            Layout.fillWidth: true
            placeholderText: Ui.tr("comment")
            font.pixelSize: Ui.base
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: Ui.spacing
            spacing: Ui.spacing
            FilledButton {
                objectName: "paidOutButton"
                Layout.fillWidth: true
                text: Ui.tr("paid_out").toUpperCase()
                color: Ui.red
                onClicked: controller.add(false)
            }
            FilledButton {
                objectName: "paidInButton"
                Layout.fillWidth: true
                text: Ui.tr("paid_in").toUpperCase()
                color: Ui.green
                onClicked: controller.add(true)
            }
        }
        Button {
            objectName: "transactionCancel"
            Layout.alignment: Qt.AlignHCenter
            flat: true
            text: Ui.tr("cancel").toUpperCase()
            onClicked: dialog.close()
        }
    }
}
