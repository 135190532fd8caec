import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common
import Qpos.Printers

// The settings of the selected printer: main switch, roles, paper, font, code table, line
// width, text as pictures, drawer pulse, and the test, info and delete buttons.
Item {
    id: pane
    required property PrinterSettingController controller
    readonly property var p: controller.current
    readonly property bool hasPrinter: controller.selected >= 0
    signal askPaper()
    signal askFont()
    signal askNumber(string key, real value)
    signal askDrawerPulse()
    signal askDelete()

    component SettingRow: ItemDelegate {
        property string label
        property string value
        Layout.fillWidth: true
        implicitHeight: Ui.touch
        contentItem: RowLayout {
            Label { Layout.fillWidth: true; text: parent.parent.label; font.pixelSize: Ui.base; elide: Text.ElideRight }
            Label { text: parent.parent.value; font.pixelSize: Ui.base; font.bold: true; color: Ui.primary }
        }
    }
    component RoleSwitch: SwitchDelegate {
        property string role
        Layout.fillWidth: true
        implicitHeight: Ui.touch
        font.pixelSize: Ui.base
    }
    component ActionButton: FilledButton {
        Layout.fillWidth: true
        Layout.minimumHeight: Ui.touch
        enabled: !pane.controller.busy
        font.pixelSize: Ui.base
    }

    Label {
        anchors.centerIn: parent
        visible: !pane.hasPrinter && !pane.controller.scanning
        text: "Select Your Printer"
        font.pixelSize: Ui.base + 2
        color: Ui.grey
    }
    ColumnLayout {
        anchors.centerIn: parent
        visible: pane.controller.scanning
        BusyIndicator { Layout.alignment: Qt.AlignHCenter; running: parent.visible }
        Label { text: Ui.tr("loading"); font.pixelSize: Ui.base }
    }

    Flickable {
        anchors.fill: parent
        visible: pane.hasPrinter && !pane.controller.scanning
        contentHeight: column.implicitHeight + Ui.spacingLarge
        clip: true
        ScrollBar.vertical: ScrollBar {}
        ColumnLayout {
            id: column
            width: parent.width
            spacing: 2
            RowLayout {
                Layout.fillWidth: true
                ToolButton {
                    objectName: "clearSelection"
                    implicitWidth: Ui.touch
                    implicitHeight: Ui.touch
                    icon.source: Ui.icon("close")
                    onClicked: pane.controller.clearSelection()
                }
                Label {
                    Layout.fillWidth: true
                    text: pane.p.name || ""
                    font.pixelSize: Ui.base + 3
                    font.bold: true
                    elide: Text.ElideRight
                }
                Switch {
                    objectName: "mainSwitch"
                    implicitHeight: Ui.touch
                    checked: pane.p.connect === true
                    onToggled: pane.controller.setMainSwitch(checked)
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: Ui.spacing
                Label {
                    text: Ui.tr("printer") + " " + (pane.p.name || "") + " "
                    font.pixelSize: Ui.base - 1
                }
                Rectangle {
                    objectName: "signal"
                    width: Ui.spacing * 1.5
                    height: width
                    radius: width / 2
                    color: pane.p.found === true ? Ui.green : Ui.grey
                }
            }
            Label {
                text: pane.p.connection || ""
                font.pixelSize: Ui.base - 1
                color: Ui.grey
            }
            RoleSwitch {
                objectName: "roleTicket"
                text: Ui.tr("ticket")
                checked: pane.p.ticket === true
                onToggled: pane.controller.setRole("ticket", checked)
            }
            RoleSwitch {
                objectName: "roleReceipt"
                text: Ui.tr("receipt")
                checked: pane.p.receipt === true
                onToggled: pane.controller.setRole("receipt", checked)
            }
            RoleSwitch {
                objectName: "roleDrawer"
                text: Ui.tr("cash_drawer")
                checked: pane.p.drawer === true
                onToggled: pane.controller.setRole("cash_drawer", checked)
            }
            SettingRow {
                objectName: "paperRow"
                label: Ui.tr("paper_size")
                value: pane.p.paper || ""
                onClicked: pane.askPaper()
            }
            SettingRow {
                objectName: "fontRow"
                label: Ui.tr("font")
                value: pane.p.font || ""
                onClicked: pane.askFont()
            }
            SettingRow {
                objectName: "codeTableRow"
                label: Ui.tr("codetable")
                value: pane.p.codeTable !== undefined ? String(pane.p.codeTable) : ""
                onClicked: pane.askNumber("codetable", pane.p.codeTable)
            }
            SettingRow {
                objectName: "charLenRow"
                label: Ui.tr("max_character")
                value: pane.p.charLen !== undefined ? String(pane.p.charLen) : ""
                onClicked: pane.askNumber("max_character", pane.p.charLen)
            }
            RoleSwitch {
                objectName: "textAsPicture"
                text: Ui.tr("text_as_picture")
                checked: pane.p.textAsPicture === true
                onToggled: pane.controller.setTextAsPicture(checked)
            }
            SettingRow {
                objectName: "drawerPulseRow"
                label: Ui.tr("drawer_pulse")
                value: pane.p.drawerPin !== undefined
                       ? Ui.tr("drawer_pulse_value").arg(pane.p.drawerPin === 1 ? 5 : 2)
                             .arg(pane.p.drawerOnTime * 2).arg(pane.p.drawerOffTime * 2)
                       : ""
                onClicked: pane.askDrawerPulse()
            }
            GridLayout {
                Layout.fillWidth: true
                Layout.topMargin: Ui.spacing
                columns: 2
                columnSpacing: Ui.spacing
                rowSpacing: Ui.spacing
                ActionButton {
                    objectName: "testDrawer"
                    text: Ui.tr("test") + " " + Ui.tr("cash_drawer")
                    onClicked: pane.controller.testDrawer()
                }
                ActionButton {
                    objectName: "printerInfo"
                    text: Ui.tr("printer_info")
                    color: pane.p.canTest === true ? Ui.primary : Ui.grey
                    onClicked: pane.controller.printerInfo()
                }
                ActionButton {
                    objectName: "setNonChinese"
                    visible: pane.p.vantor === true
                    text: "Set Non Chinese"
                    onClicked: pane.controller.setNonChinese()
                }
                ActionButton {
                    objectName: "setThai"
                    visible: pane.p.vantor === true
                    text: "Set Thai"
                    onClicked: pane.controller.setThai()
                }
                ActionButton {
                    objectName: "testPrint"
                    text: Ui.tr("test") + " " + Ui.tr("printer")
                    color: pane.p.canTest === true ? Ui.primary : Ui.grey
                    onClicked: pane.controller.testPrint()
                }
                ActionButton {
                    objectName: "deletePrinter"
                    text: Ui.tr("delete")
                    color: Ui.red
                    onClicked: pane.askDelete()
                }
            }
        }
    }
}
