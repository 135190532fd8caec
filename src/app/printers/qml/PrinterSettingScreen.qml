import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common
import Qpos.Printers

// Printer settings: the type choice, then the printers of one type with the scan, and the
// settings of the selected printer. Every decision is the controller's.
CustomScaffold {
    id: page
    readonly property bool landscape: width > height

    PrinterSettingController {
        id: controller
        objectName: "printerSettingController"
        shell: Shell
        service: PrinterSetup.service
    }

    header: AppBar {
        RowLayout {
            anchors.fill: parent
            ToolButton {
                objectName: "printerBack"
                implicitWidth: Ui.touch
                implicitHeight: Ui.touch
                icon.source: Ui.icon("back")
                icon.color: "white"
                onClicked: controller.back()
            }
            Label {
                Layout.fillWidth: true
                text: controller.title
                font.pixelSize: Ui.base + 4
                font.bold: true
                elide: Text.ElideRight
            }
            ToolButton {
                objectName: "addDevice"
                visible: controller.canAdd
                implicitHeight: Ui.touch
                text: Ui.tr("add") + " " + Ui.tr("devices")
                icon.source: Ui.icon("plus")
                icon.color: "white"
                font.pixelSize: Ui.base
                onClicked: inputDialog.open()
            }
        }
    }

    PrinterTypeChoice {
        anchors.fill: parent
        visible: controller.printerView === 0
        onChosen: view => controller.chooseType(view)
    }

    ErrorPanel {
        anchors.fill: parent
        visible: controller.printerView === 2 && !controller.bluetoothSupported
        unsupported: ["Bluetooth printer(Only in Android)"]
        onActed: controller.back()
    }

    GridLayout {
        anchors.fill: parent
        anchors.margins: Ui.spacing
        visible: controller.printerView === 1 || controller.printerView === 3
                 || (controller.printerView === 2 && controller.bluetoothSupported)
        columns: page.landscape ? 2 : 1
        columnSpacing: Ui.spacingLarge
        rowSpacing: Ui.spacing
        PrinterListPane {
            controller: controller
            Layout.fillHeight: true
            Layout.fillWidth: !page.landscape
            Layout.preferredWidth: page.landscape ? page.width * 0.4 : -1
            Layout.preferredHeight: page.landscape ? -1 : page.height * 0.45
        }
        PrinterSettingsPane {
            controller: controller
            Layout.fillWidth: true
            Layout.fillHeight: true
            onAskPaper: paperSheet.open()
            onAskFont: fontSheet.open()
            onAskNumber: (key, value) => { numberDialog.key = key; numberDialog.heading = Ui.tr(key); numberDialog.initial = value; numberDialog.open() }
            onAskDrawerPulse: drawerDialog.open()
            onAskDelete: deleteDialog.open()
        }
    }

    PrinterInputDialog {
        id: inputDialog
        objectName: "printerInputDialog"
        network: controller.printerView === 1
        onChosen: v => controller.addPrinter(v.name, v.ip, v.port)
    }
    ChoiceSheet {
        id: paperSheet
        objectName: "paperSheet"
        heading: Ui.tr("paper_size")
        labels: ["80mm", "58mm"]
        keys: ["1", "2"]
        onChosen: v => controller.choosePaper(v)
    }
    ChoiceSheet {
        id: fontSheet
        objectName: "fontSheet"
        heading: Ui.tr("font")
        labels: controller.fontLabels
        keys: controller.fontKeys
        onChosen: v => controller.chooseFont(v)
    }
    NumberInputDialog {
        id: numberDialog
        objectName: "printerNumberDialog"
        property string key
        onChosen: v => {
            if (v < 0)
                return
            if (key === "codetable")
                controller.setCodeTable(v)
            else
                controller.setCharLen(v)
        }
    }
    PrinterDrawerDialog {
        id: drawerDialog
        objectName: "drawerDialog"
        pin: controller.current.drawerPin || 0
        pulseOn: controller.current.drawerOnTime !== undefined ? controller.current.drawerOnTime : 51
        pulseOff: controller.current.drawerOffTime !== undefined ? controller.current.drawerOffTime : 48
        onChosen: v => controller.setDrawerPulse(v.pin, v.onTime, v.offTime)
    }
    ConfirmDialog {
        id: deleteDialog
        objectName: "deletePrinterDialog"
        parent: Overlay.overlay
        key: "do_you_want_to_delete_printer"
        onFinished: result => { if (result === true) controller.deleteSelected() }
    }
}
