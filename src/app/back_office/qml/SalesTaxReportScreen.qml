import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common
import Qpos.BackOffice

// The output-tax report of a month: the month picker, the invoices and the month's sums, the
// print on the receipt printers and the CSV export (to the file named under it).
CustomScaffold {
    id: page

    SalesTaxReportController {
        id: controller
        objectName: "salesTaxController"
        service: SalesTax.service
        session: SessionState
        shell: Shell
    }
    Component.onCompleted: controller.start()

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
                text: Ui.tr("sales_tax_report")
                color: "white"
                font.pixelSize: Ui.base + 4
                font.bold: true
                elide: Text.ElideRight
            }
            ToolButton {
                objectName: "salesTaxPrint"
                enabled: controller.state === "ready"
                icon.source: Ui.icon(enabled ? "print" : "print-off")
                icon.color: "white"
                onClicked: controller.print()
            }
        }
    }

    Label {
        anchors.centerIn: parent
        visible: !controller.allowed
        text: Ui.tr("sales_tax_managers_only")
        font.pixelSize: Ui.base + 2
        color: Ui.grey
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Ui.spacingLarge
        visible: controller.allowed
        spacing: Ui.spacing

        RowLayout {
            Layout.fillWidth: true
            spacing: Ui.spacing
            ToolButton {
                objectName: "salesTaxPreviousMonth"
                icon.source: Ui.icon("chevron")
                rotation: 180
                onClicked: controller.previousMonth()
            }
            Label {
                objectName: "salesTaxMonth"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: Ui.tr("sales_tax_month") + " " + controller.period
                font.pixelSize: Ui.base + 2
                font.bold: true
            }
            ToolButton {
                objectName: "salesTaxNextMonth"
                enabled: controller.canGoNext
                icon.source: Ui.icon("chevron")
                onClicked: controller.nextMonth()
            }
        }

        // The month's sums.
        GridLayout {
            Layout.fillWidth: true
            columns: 4
            columnSpacing: Ui.spacing
            Repeater {
                model: [
                    { label: "sales_tax_invoices", value: String(controller.count) },
                    { label: "sales_tax_before_vat", value: controller.sumBeforeVat },
                    { label: "sales_tax_vat", value: controller.sumVat },
                    { label: "sales_tax_total", value: controller.sumTotal }
                ]
                delegate: ColumnLayout {
                    required property var modelData
                    Layout.fillWidth: true
                    spacing: 0
                    Label {
                        Layout.fillWidth: true
                        text: Ui.tr(modelData.label)
                        color: Ui.grey
                        font.pixelSize: Ui.base - 2
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.fillWidth: true
                        text: modelData.value
                        font.pixelSize: Ui.base + 2
                        font.bold: true
                        color: Ui.total
                        elide: Text.ElideRight
                    }
                }
            }
        }
        Rectangle {
            Layout.fillWidth: true
            implicitHeight: 1
            color: Ui.divider
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Processing {
                anchors.fill: parent
                visible: controller.state === "loading"
                title: Ui.tr("loading")
            }
            Label {
                anchors.centerIn: parent
                width: parent.width
                visible: controller.state === "empty" || controller.state === "failed"
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: controller.state === "empty" ? Ui.tr("sales_tax_no_invoices") : Ui.tr("sales_tax_failed")
                color: Ui.grey
                font.pixelSize: Ui.base
            }
            ListView {
                id: list
                objectName: "salesTaxRows"
                anchors.fill: parent
                visible: controller.state === "ready"
                clip: true
                model: controller.rows
                ScrollBar.vertical: ScrollBar {}
                delegate: ColumnLayout {
                    id: line
                    required property string number
                    required property string date
                    required property string buyer
                    required property string beforeVat
                    required property string vat
                    required property string total
                    required property string note
                    required property bool counted
                    width: list.width
                    spacing: 2
                    opacity: counted ? 1 : 0.6
                    RowLayout {
                        Layout.fillWidth: true
                        Label {
                            text: line.number
                            font.bold: true
                            font.pixelSize: Ui.base
                        }
                        Label {
                            Layout.fillWidth: true
                            text: line.date
                            color: Ui.grey
                            font.pixelSize: Ui.base - 2
                        }
                        Label {
                            text: line.total
                            font.bold: true
                            font.pixelSize: Ui.base
                        }
                    }
                    Label {
                        Layout.fillWidth: true
                        visible: line.buyer !== ""
                        text: line.buyer
                        wrapMode: Text.Wrap
                        font.pixelSize: Ui.base - 2
                    }
                    Label {
                        Layout.fillWidth: true
                        text: Ui.tr("sales_tax_before_vat") + " " + line.beforeVat + "   " + Ui.tr("sales_tax_vat") + " " + line.vat
                        color: Ui.grey
                        font.pixelSize: Ui.base - 2
                        elide: Text.ElideRight
                    }
                    Label {
                        Layout.fillWidth: true
                        visible: line.note !== ""
                        text: line.note
                        color: Ui.orange
                        font.pixelSize: Ui.base - 2
                        wrapMode: Text.Wrap
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.topMargin: 4
                        implicitHeight: 1
                        color: Ui.divider
                    }
                }
            }
        }

        // The export: the file it goes to (the documents folder unless another is typed).
        Label {
            Layout.fillWidth: true
            text: Ui.tr("sales_tax_export_file")
            color: Ui.grey
            font.pixelSize: Ui.base - 2
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: Ui.spacing
            TextField {
                id: pathField
                objectName: "salesTaxExportPath"
                Layout.fillWidth: true
                text: controller.exportPath
                font.pixelSize: Ui.base - 2
                selectByMouse: true
                onEditingFinished: controller.exportPath = text
            }
            FilledButton {
                objectName: "salesTaxExport"
                implicitHeight: Ui.touch
                text: Ui.tr("sales_tax_export_csv")
                color: Ui.green
                enabled: controller.state === "ready" || controller.state === "empty"
                onClicked: {
                    controller.exportPath = pathField.text
                    controller.exportCsv()
                }
            }
        }
        Label {
            objectName: "salesTaxExportedTo"
            Layout.fillWidth: true
            visible: controller.exportedTo !== ""
            text: Ui.tr("sales_tax_exported_to").arg(controller.exportedTo)
            color: Ui.green
            wrapMode: Text.WrapAnywhere
            font.pixelSize: Ui.base - 2
        }
    }
}
