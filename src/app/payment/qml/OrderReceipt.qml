import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qpos.Common
import Qpos.Payment

// The receipt of currentOrder as the customer would get it, for the screen.
Flickable {
    id: receipt
    property alias showQr: receiptModel.showQr
    property alias qrText: receiptModel.qrText
    property alias taxInvoice: receiptModel.taxInvoice
    readonly property int rowCount: receiptModel.rows.length
    contentHeight: column.implicitHeight + Ui.spacingLarge
    clip: true

    OrderReceiptModel {
        id: receiptModel
        objectName: "orderReceiptModel"
        session: SessionState
        service: PaymentServices.payment
    }

    ColumnLayout {
        id: column
        x: Ui.spacing
        width: receipt.width - Ui.spacing * 2
        spacing: 2
        Repeater {
            model: receiptModel.rows
            delegate: Loader {
                required property var modelData
                Layout.fillWidth: true
                sourceComponent: modelData.kind === "divider" ? divider
                               : modelData.kind === "qr" ? qr
                               : modelData.kind === "info" ? info : textRow
                property var entry: modelData
            }
        }
    }
    Component {
        id: divider
        Rectangle { height: 1; color: Ui.divider }
    }
    Component {
        id: qr
        Item {
            implicitHeight: 150
            QrCode { anchors.centerIn: parent; width: 150; height: 150; text: parent.parent.entry.left }
        }
    }
    // Label and value side by side (20 : 80), the label on the value's first line. Placed by
    // hand: a row layout in a loader sized a wrapping value after the row's height was taken,
    // so a Thai value overflowed its row and the label sank below it.
    Component {
        id: info
        Item {
            readonly property var entry: parent.entry
            implicitHeight: Math.max(infoLabel.implicitHeight, infoValue.implicitHeight)
            Label {
                id: infoLabel
                width: parent.width * 0.2
                anchors.baseline: infoValue.baseline
                text: parent.entry.left
                font.pixelSize: Ui.base - 1
                color: Ui.grey
                elide: Text.ElideRight
            }
            Label {
                id: infoValue
                x: infoLabel.width + Ui.spacing
                width: parent.width - x
                text: parent.entry.right
                font.pixelSize: Ui.base - 1
                wrapMode: Text.Wrap
            }
        }
    }
    Component {
        id: textRow
        RowLayout {
            readonly property var entry: parent.entry
            readonly property bool centred: entry.kind === "title" || entry.kind === "large"
                                            || entry.kind === "center"
            readonly property bool big: entry.kind === "total" || entry.kind === "large"
            spacing: Ui.spacing
            Label {
                Layout.fillWidth: true
                text: entry.left
                horizontalAlignment: centred ? Text.AlignHCenter : Text.AlignLeft
                font.pixelSize: entry.kind === "large" ? Ui.large : big || entry.kind === "title" ? Ui.base + 2 : Ui.base - 1
                font.bold: big || entry.kind === "title"
                color: entry.kind === "sub" || entry.kind === "note" ? Ui.grey : Ui.saved
                wrapMode: Text.Wrap
            }
            Label {
                visible: entry.right !== ""
                text: entry.right
                font.pixelSize: big ? Ui.base + 2 : Ui.base - 1
                font.bold: big
            }
        }
    }
}
