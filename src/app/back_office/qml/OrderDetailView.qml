import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common
import Qpos.BackOffice
import Qpos.Ordering
import Qpos.Printers

// The body of a past order: title with the tax invoice and print actions, the receipt block,
// the lines, the money, the payment and the status history.
Flickable {
    id: view
    property var detail: null
    contentHeight: column.implicitHeight + Ui.spacingLarge * 2
    clip: true
    ScrollBar.vertical: ScrollBar {}

    component Pair: RowLayout {
        property string label
        property string value
        property bool bold: false
        Layout.fillWidth: true
        Label { Layout.fillWidth: true; text: parent.label; font.pixelSize: Ui.base; font.bold: parent.bold; elide: Text.ElideRight }
        Label { text: parent.value; font.pixelSize: Ui.base; font.bold: parent.bold }
    }
    component Heading: Label {
        Layout.topMargin: Ui.spacing
        font.pixelSize: Ui.base + 2
        font.bold: true
    }

    ColumnLayout {
        id: column
        x: Ui.spacingLarge
        y: Ui.spacingLarge
        width: view.width - Ui.spacingLarge * 2
        spacing: 4
        RowLayout {
            Layout.fillWidth: true
            Label {
                objectName: "detailTitle"
                Layout.fillWidth: true
                text: view.detail ? view.detail.title : ""
                font.pixelSize: Ui.base + 4
                font.bold: true
                wrapMode: Text.Wrap
            }
            FilledButton {
                objectName: "taxInvoiceButton"
                visible: view.detail && view.detail.canTaxInvoice
                text: "TAX INVOICE"
                color: Ui.primary
                onClicked: view.detail.taxInvoice()
            }
            ToolButton {
                objectName: "reprintButton"
                icon.source: Ui.icon(view.detail && view.detail.online ? "print" : "print-off")
                icon.color: view.detail && view.detail.online ? Ui.primary : Ui.grey
                onClicked: view.detail.print()
            }
        }
        Repeater {
            model: view.detail ? view.detail.receiptRows : []
            delegate: Pair { required property var modelData; label: modelData.label; value: modelData.value }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Ui.divider }
        RowLayout {
            Layout.fillWidth: true
            spacing: Ui.spacing
            Label { Layout.fillWidth: true; text: Ui.tr("items"); font.bold: true; font.pixelSize: Ui.base }
            Label { Layout.preferredWidth: Ui.base * 3; text: Ui.tr("quantity"); font.bold: true; font.pixelSize: Ui.base; horizontalAlignment: Text.AlignRight; elide: Text.ElideRight }
            Label { Layout.preferredWidth: Ui.base * 6; text: Ui.tr("price"); font.bold: true; font.pixelSize: Ui.base; horizontalAlignment: Text.AlignRight; elide: Text.ElideRight }
            Label { Layout.preferredWidth: Ui.base * 6; text: Ui.tr("subtotal"); font.bold: true; font.pixelSize: Ui.base; horizontalAlignment: Text.AlignRight; elide: Text.ElideRight }
        }
        Repeater {
            objectName: "detailLines"
            model: view.detail ? view.detail.itemRows : []
            delegate: RowLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: Ui.spacing
                Label { Layout.fillWidth: true; text: modelData.name; font.pixelSize: Ui.base; wrapMode: Text.Wrap }
                Label { Layout.preferredWidth: Ui.base * 3; text: modelData.qty; font.pixelSize: Ui.base; horizontalAlignment: Text.AlignRight }
                Label { Layout.preferredWidth: Ui.base * 6; text: modelData.price; font.pixelSize: Ui.base; horizontalAlignment: Text.AlignRight }
                Label { Layout.preferredWidth: Ui.base * 6; text: modelData.subtotal; font.pixelSize: Ui.base; horizontalAlignment: Text.AlignRight }
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Ui.divider }
        Repeater {
            model: view.detail ? view.detail.moneyRows : []
            delegate: Pair { required property var modelData; label: modelData.label; value: modelData.value; bold: modelData.bold }
        }
        Heading { visible: view.detail && view.detail.paymentRows.length > 0; text: Ui.tr("payment") }
        Repeater {
            model: view.detail ? view.detail.paymentRows : []
            delegate: Pair { required property var modelData; label: modelData.label; value: modelData.value }
        }
        Heading { text: Ui.tr("status_history") }
        Repeater {
            model: view.detail ? view.detail.logRows : []
            delegate: ColumnLayout {
                required property var modelData
                Layout.fillWidth: true
                spacing: 0
                Label { text: modelData.action; font.bold: true; font.pixelSize: Ui.base; wrapMode: Text.Wrap; Layout.fillWidth: true }
                Pair { label: Ui.tr("staff"); value: modelData.staff }
                Pair { label: Ui.tr("time"); value: modelData.time }
            }
        }
    }

    OrderListDialog {
        id: preview
        objectName: "reprintPreview"
        lines: view.detail ? view.detail.previewLines : null
        report: view.detail ? view.detail.previewReport : ({})
        onPrintRequested: view.detail.reprint()
    }
    PrinterErrorDialog { id: printerError }
    Connections {
        target: view.detail
        function onOrderListRequested() { preview.open() }
        function onPrinterErrorRequested() { printerError.open() }
    }
}
