import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos

// Stands for the settings screen until it exists: the language, the kitchen display and
// signing out.
CustomScaffold {
    id: page
    header: AppBar {
        RowLayout {
            anchors.fill: parent
            ToolButton {
                icon.source: Ui.icon("back")
                icon.color: "white"
                onClicked: Shell.pop()
            }
            Label {
                Layout.fillWidth: true
                text: Ui.tr("settings")
                font.pixelSize: Ui.base + 4
                font.bold: true
            }
        }
    }
    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(page.width - 32, Ui.base * 26)
        spacing: 12
        CustomElevatedButton {
            Layout.fillWidth: true
            label: Ui.tr("language_is").arg(Ui.tr("this_lang"))
            onClicked: languageDialog.open()
        }
        CustomElevatedButton {
            objectName: "printerSettings"
            Layout.fillWidth: true
            Layout.minimumHeight: Ui.touch
            label: Ui.tr("printersetting")
            onClicked: Shell.push("PrinterSettingScreen", {})
        }
        CustomElevatedButton {
            objectName: "cashShiftButton"
            Layout.fillWidth: true
            visible: BackOffice.allowed("CashShift")
            label: Ui.tr(BackOffice.shiftOpen ? "close_cash_shift" : "Open_cash_shift")
            onClicked: BackOffice.open("CashShift")
        }
        CustomElevatedButton {
            objectName: "transactionButton"
            Layout.fillWidth: true
            visible: BackOffice.shiftOpen && BackOffice.allowed("Transaction")
            label: Ui.tr("add_transaction")
            onClicked: BackOffice.open("Transaction")
        }
        CustomElevatedButton {
            objectName: "reportButton"
            Layout.fillWidth: true
            visible: BackOffice.allowed("Report")
            label: Ui.tr("summary")
            onClicked: BackOffice.open("Report")
        }
        CustomElevatedButton {
            objectName: "historyButton"
            Layout.fillWidth: true
            visible: BackOffice.allowed("History")
            label: Ui.tr("finance")
            onClicked: BackOffice.open("History")
        }
        CustomElevatedButton {
            objectName: "notificationsButton"
            Layout.fillWidth: true
            label: Ui.tr("notifications")
            onClicked: BackOffice.open("Notifications")
        }
        CustomElevatedButton {
            objectName: "salesTaxReportButton"
            Layout.fillWidth: true
            visible: SalesTax.allowed
            label: Ui.tr("sales_tax_report")
            onClicked: Shell.push("SalesTaxReportScreen", {})
        }
        CustomElevatedButton {
            Layout.fillWidth: true
            label: Ui.tr("kitchen")
            color: Ui.green
            onClicked: Shell.push("KitchenScreen", { openedFromSettings: true })
        }
        CustomElevatedButton {
            Layout.fillWidth: true
            label: Ui.tr("sign_out")
            color: Ui.red
            onClicked: confirm.open()
        }
    }
    LanguageDialog { id: languageDialog }
    ConfirmDialog {
        id: confirm
        key: "sign_out"
        onFinished: result => {
            if (result === true) {
                Backend.signOut()
                Shell.routePushAndRemoveUntil("LoginScreen", RouteBook.login, {})
            }
        }
    }
}
