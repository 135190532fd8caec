import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common
import Qpos.Payment

// The full tax invoice of a closed bill: the shop's registered details (read only) and the buyer's.
CustomScaffold {
    id: page

    TaxInvoiceController {
        id: controller
        objectName: "taxInvoiceController"
        session: SessionState
        service: PaymentServices.payment
        // Done once it is on paper; a failure stays on the form with its reason.
        onPrinted: Shell.pop()
    }

    header: AppBar {
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Ui.spacingLarge
            anchors.rightMargin: 4
            Label {
                Layout.fillWidth: true
                text: "TAX INVOICE"
                color: "white"
                font.pixelSize: Ui.base + 4
                font.bold: true
            }
            ToolButton {
                objectName: "taxInvoicePrint"
                icon.source: Ui.icon("print")
                icon.color: controller.canPrint ? "white" : Ui.grey
                onClicked: if (controller.canPrint) preview.open()
            }
        }
    }

    component Field: ColumnLayout {
        property string label
        property alias text: input.text
        property bool readOnly: false
        property bool bad: false
        property alias input: input
        Layout.fillWidth: true
        spacing: 2
        Label { text: parent.label; font.pixelSize: Ui.base; color: Ui.grey }
        TextField {
            id: input
            Layout.fillWidth: true
            implicitHeight: Ui.touch
            readOnly: parent.readOnly
            font.pixelSize: Ui.base + 1
            color: parent.bad ? Ui.red : Ui.saved
            background: Rectangle {
                radius: Ui.radius
                color: input.readOnly ? Ui.selectedRow : "white"
                border.color: input.activeFocus ? Ui.primary : Ui.divider
            }
        }
    }

    // A tap outside the fields takes the focus away.
    TapHandler { onTapped: page.forceActiveFocus() }

    Flickable {
        anchors.fill: parent
        contentHeight: form.implicitHeight + Ui.spacingLarge * 2
        clip: true
        ColumnLayout {
            id: form
            x: Ui.spacingLarge
            y: Ui.spacingLarge
            width: parent.width - Ui.spacingLarge * 2
            spacing: Ui.spacing
            Field { label: "Company Name:"; readOnly: true; text: controller.sellerName }
            Field { label: "Company Address:"; readOnly: true; text: controller.sellerAddress }
            Field { label: "Company Tax No:"; readOnly: true; text: controller.sellerTaxId }
            Field { objectName: "sellerBranch"; label: "Branch:"; readOnly: true; text: controller.sellerBranch }
            Rectangle { Layout.fillWidth: true; height: 1; color: Ui.divider }
            Field {
                objectName: "customerName"
                label: "Customer Name:"
                onTextChanged: controller.customerName = text
            }
            Field {
                objectName: "customerAddress"
                label: "Customer Address:"
                onTextChanged: controller.customerAddress = text
            }
            Field {
                objectName: "customerTaxId"
                label: "Customer Tax No:"
                bad: text !== "" && !controller.taxIdValid
                input.inputMethodHints: Qt.ImhDigitsOnly
                input.maximumLength: 13
                onTextChanged: controller.customerTaxId = text
            }
            Field {
                objectName: "customerBranch"
                label: "Branch: สำนักงานใหญ่ / 00001"
                bad: !controller.branchValid
                onTextChanged: controller.customerBranch = text
            }
            Label {
                objectName: "taxInvoiceError"
                Layout.fillWidth: true
                visible: controller.error !== ""
                text: Ui.tr(controller.error)
                color: Ui.red
                wrapMode: Text.Wrap
                font.pixelSize: Ui.base
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: Ui.spacingLarge
                spacing: Ui.spacing
                Button {
                    objectName: "taxInvoiceCancel"
                    flat: true
                    implicitHeight: Ui.touch
                    text: "CANCEL"
                    Material.foreground: Ui.red
                    onClicked: Shell.pop()
                }
                Item { Layout.fillWidth: true }
                FilledButton {
                    implicitHeight: Ui.touch
                    enabled: controller.canPrint && !controller.busy
                    color: Ui.primary
                    icon.source: Ui.icon("print")
                    text: Ui.tr("receipt")
                    onClicked: preview.open()
                }
            }
        }
    }

    ReceiptPreviewDialog {
        id: preview
        objectName: "taxInvoicePreview"
        taxInvoice: controller.invoice
        onChosen: controller.print()
    }
}
