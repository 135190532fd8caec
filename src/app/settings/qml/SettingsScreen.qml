import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common
import Qpos.Printers
import Qpos.Settings

// The settings hub: the shop and user, cash management, general and other sections. Which
// buttons show, and what each does, is the controller's.
CustomScaffold {
    id: page

    SettingsController {
        id: controller
        objectName: "settingsController"
        service: SettingsServices.settings
        session: SessionState
        shell: Shell
        printers: PrinterSetup.service
        largeScreen: Ui.large_screen
        onDialogRequested: (kind, args) => page.openDialog(kind, args)
        onBackOfficeRequested: screen => backOffice.open(screen)
        onOpenUrlRequested: url => Qt.openUrlExternally(url)
    }
    Component.onCompleted: controller.start()
    StackView.onActivated: controller.refresh()
    Connections {
        target: Loc
        function onChanged() { controller.refresh() }
    }

    function openDialog(kind, args) {
        if (kind === "shopInfo")
            shopInfo.open()
        else if (kind === "language")
            languageDialog.open()
        else if (kind === "clearData")
            clearData.open()
        else if (kind === "contact")
            contact.open()
    }

    header: AppBar {
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "settingsBack"
                implicitWidth: Ui.touch
                implicitHeight: Ui.touch
                icon.source: Ui.icon("back")
                icon.color: "white"
                onClicked: Shell.pop()
            }
            Label {
                Layout.fillWidth: true
                text: Ui.tr("settings")
                font.pixelSize: Ui.base + 4
                font.bold: true
                elide: Text.ElideRight
            }
        }
    }

    Flickable {
        id: flick
        anchors.fill: parent
        visible: !controller.loading
        contentHeight: column.implicitHeight + Ui.spacingLarge * 2
        clip: true
        ScrollBar.vertical: ScrollBar { policy: ScrollBar.AsNeeded; width: 8 }
        ColumnLayout {
            id: column
            x: Ui.spacingLarge
            y: Ui.spacing
            width: flick.width - Ui.spacingLarge * 2
            spacing: Ui.spacing
            SettingsSection {
                Layout.fillWidth: true
                heading: controller.heading
                model: controller.shopButtons
                onTapped: key => controller.tap(key)
            }
            SettingsSection {
                objectName: "cashSection"
                Layout.fillWidth: true
                heading: Ui.tr("cash_manage")
                model: controller.cashButtons
                onTapped: key => controller.tap(key)
            }
            SettingsSection {
                Layout.fillWidth: true
                heading: Ui.tr("general")
                model: controller.generalButtons
                onTapped: key => controller.tap(key)
            }
            SettingsSection {
                Layout.fillWidth: true
                heading: Ui.tr("other")
                model: controller.otherButtons
                onTapped: key => controller.tap(key)
            }
        }
    }
    Processing {
        anchors.fill: parent
        visible: controller.loading
        title: Ui.tr("loading")
    }

    ShopInfoDialog { id: shopInfo }
    ContactDialog { id: contact }
    LanguageDialog {
        id: languageDialog
        onSaved: controller.refresh()
    }
    ClearDataDialog {
        id: clearData
        onFinished: cleared => controller.clearDataClosed(cleared)
    }
    SettingsBackOffice {
        id: backOffice
        onCashShiftChanged: controller.cashShiftChanged()
        onTransactionAdded: controller.transactionAdded()
    }
}
