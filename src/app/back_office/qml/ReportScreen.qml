import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common
import Qpos.BackOffice

// The sales report: the range and area, "create_a_report", the two prints, and the report.
CustomScaffold {
    id: page
    property string allLabel: Ui.tr("all")

    ReportController {
        id: controller
        objectName: "reportController"
        service: BackOffice.service
        session: SessionState
        shell: Shell
        onConfirmRequested: key => { itemsConfirm.key = key; itemsConfirm.open() }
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
                text: Ui.tr("sales_report")
                color: "white"
                font.pixelSize: Ui.base + 4
                font.bold: true
                elide: Text.ElideRight
            }
        }
    }

    Label {
        anchors.centerIn: parent
        visible: !controller.allowed
        text: Ui.tr("no_permission")
        font.pixelSize: Ui.base + 2
        color: Ui.grey
    }

    Flickable {
        id: flick
        anchors.fill: parent
        visible: controller.allowed
        contentHeight: column.implicitHeight + Ui.spacingLarge * 2
        clip: true
        ScrollBar.vertical: ScrollBar {}
        ColumnLayout {
            id: column
            x: Ui.spacingLarge
            y: Ui.spacingLarge
            width: flick.width - Ui.spacingLarge * 2
            spacing: Ui.spacing
            OrdersFilterPanel {
                Layout.fillWidth: true
                filter: controller.filter
            }
            FilledButton {
                objectName: "createReport"
                Layout.fillWidth: true
                implicitHeight: Ui.touch
                text: Ui.tr("create_a_report")
                color: Ui.blue
                onClicked: controller.createReport()
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: Ui.spacing
                ToolButton {
                    objectName: "printReport"
                    icon.source: Ui.icon(controller.online ? "print" : "print-off")
                    icon.color: controller.online ? Ui.primary : Ui.grey
                    onClicked: controller.print()
                }
                FilledButton {
                    objectName: "printItemsSold"
                    Layout.fillWidth: true
                    text: Ui.tr("print_items_sold")
                    color: Ui.green
                    onClicked: controller.printItemsSold()
                }
            }
            Processing {
                Layout.fillWidth: true
                Layout.preferredHeight: 260
                visible: controller.loading
                title: Ui.tr("loading")
            }
            ColumnLayout {
                objectName: "reportRows"
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: Math.min(column.width, Math.max(320, (Ui.large_screen ? page.width : page.height) * 0.4))
                visible: !controller.loading
                spacing: 0
                Repeater {
                    model: controller.rows
                    delegate: Item {
                        id: line
                        required property string kind
                        required property string label
                        required property string value
                        required property bool shown
                        required property bool open
                        Layout.fillWidth: true
                        visible: shown
                        implicitHeight: !shown ? 0
                                      : kind === "divider" ? 13
                                      : kind === "item" ? 58
                                      : kind === "category" ? 50
                                      : Math.max(Ui.touch * 0.75, rowLabel.implicitHeight + 8)
                        Rectangle {
                            visible: line.kind === "divider"
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width
                            height: 1
                            color: Ui.divider
                        }
                        RowLayout {
                            anchors.fill: parent
                            anchors.leftMargin: line.kind === "item" ? Ui.spacingLarge * 2 : line.kind === "category" ? Ui.spacingLarge : 0
                            visible: line.kind !== "divider"
                            spacing: Ui.spacing
                            Label {
                                id: rowLabel
                                Layout.fillWidth: true
                                text: line.label
                                maximumLineCount: 2
                                wrapMode: Text.Wrap
                                elide: Text.ElideRight
                                font.pixelSize: line.kind === "note" ? Ui.base - 2 : Ui.base
                                font.bold: line.kind === "header" || line.kind === "itemsHeader" || line.kind === "itemsTotal" || line.kind === "category"
                                color: line.kind === "note" ? Ui.grey : Ui.saved
                            }
                            Label {
                                text: line.value
                                font.pixelSize: Ui.base
                                font.bold: line.kind === "header" || line.kind === "itemsHeader" || line.kind === "itemsTotal"
                            }
                            Image {
                                visible: line.kind === "itemsHeader" || line.kind === "category"
                                source: Ui.icon("chevron")
                                sourceSize.width: Ui.base
                                sourceSize.height: Ui.base
                                rotation: line.open ? 90 : 0
                            }
                        }
                        TapHandler {
                            enabled: line.kind === "itemsHeader" || line.kind === "category"
                            onTapped: line.kind === "itemsHeader" ? controller.toggleItemsSold() : controller.toggleCategory(line.label)
                            onDoubleTapped: if (line.kind === "itemsHeader") controller.toggleAllCategories()
                            onLongPressed: if (line.kind === "itemsHeader") controller.toggleAllCategories()
                        }
                    }
                }
            }
        }
    }

    ConfirmDialog {
        id: itemsConfirm
        objectName: "itemsSoldConfirm"
        onFinished: result => { if (result === true) controller.confirmPrintItems() }
    }
}
