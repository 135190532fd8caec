import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qpos

// Stands for the payment screen until it exists: the order's totals, and the way back.
CustomScaffold {
    id: page

    OrderMenuController {
        id: controller
        backend: Backend
        shell: Shell
        cart: Services.cart
    }

    header: AppBar {
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "checkBillBack"
                icon.source: Ui.icon("back")
                icon.color: "white"
                onClicked: Shell.pop()
            }
            Label {
                Layout.fillWidth: true
                text: Ui.tr("check_bill") + "  " + controller.title
                color: "white"
                font.pixelSize: Ui.base + 4
                font.bold: true
                elide: Text.ElideRight
            }
        }
    }
    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Ui.spacingLarge
        spacing: Ui.spacing
        Label {
            Layout.fillWidth: true
            text: Ui.tr("check_bill_stand_in")
            color: Ui.grey
            font.pixelSize: Ui.base + 1
            wrapMode: Text.Wrap
        }
        component Row2: RowLayout {
            property string label
            property string amount
            property bool strong: false
            Layout.fillWidth: true
            Label { Layout.fillWidth: true; text: parent.label; font.pixelSize: parent.strong ? Ui.large : Ui.base + 1; font.bold: parent.strong }
            Label { text: parent.amount; font.pixelSize: parent.strong ? Ui.large : Ui.base + 1; font.bold: parent.strong; color: parent.strong ? Ui.total : Ui.saved }
        }
        Row2 { label: Ui.tr("subtotal"); amount: controller.report.subtotal || "" }
        Row2 { visible: controller.report.showDiscount === true; label: Ui.tr("discount"); amount: controller.report.discount || "" }
        Row2 { visible: controller.report.showService === true; label: Ui.tr("service_charge"); amount: controller.report.service || "" }
        Row2 { visible: controller.report.showVat === true; label: Ui.tr("vat"); amount: controller.report.vat || "" }
        Row2 { objectName: "checkBillTotal"; label: Ui.tr("total"); amount: controller.report.total || ""; strong: true }
        Item { Layout.fillHeight: true }
    }
}
