import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common
import Qpos.Ordering

// The order side of the order menu: the lines with their quantity buttons, then the report
// block with the coupon, the money rows and the buttons.
Rectangle {
    id: panel
    required property OrderMenuController controller
    readonly property var report: controller.report
    color: "white"

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Column headings: items, quantity, price (4 : 3 : 2).
        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 36
            Layout.leftMargin: Ui.spacing
            Layout.rightMargin: Ui.spacing
            spacing: 0
            Label { Layout.fillWidth: true; Layout.preferredWidth: 4; text: Ui.tr("items"); color: Ui.grey; font.pixelSize: Ui.base - 1 }
            Label { Layout.fillWidth: true; Layout.preferredWidth: 3; text: Ui.tr("quantity"); color: Ui.grey; horizontalAlignment: Text.AlignHCenter; font.pixelSize: Ui.base - 1 }
            Label { Layout.fillWidth: true; Layout.preferredWidth: 2; text: Ui.tr("price"); color: Ui.grey; horizontalAlignment: Text.AlignRight; font.pixelSize: Ui.base - 1 }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Ui.divider }

        ListView {
            id: lines
            objectName: "cartLines"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            model: panel.controller.lines
            delegate: Rectangle {
                id: row
                required property int index
                required property string name
                required property string detail
                required property int qty
                required property string price
                required property bool saved
                required property bool noCoupon
                required property bool selected
                objectName: "line_" + index
                width: ListView.view.width
                height: Math.max(Ui.touch + 8, rowLayout.implicitHeight + 12)
                color: selected ? Ui.selectedRow : "white"
                TapHandler { onTapped: panel.controller.selectLine(row.index) }
                RowLayout {
                    id: rowLayout
                    anchors.fill: parent
                    anchors.leftMargin: Ui.spacing
                    anchors.rightMargin: Ui.spacing
                    spacing: 0
                    ColumnLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 4
                        spacing: 0
                        Label {
                            Layout.fillWidth: true
                            text: row.name
                            color: row.saved ? Ui.saved : Ui.unsaved
                            font.pixelSize: Ui.base
                            wrapMode: Text.Wrap
                        }
                        Label {
                            Layout.fillWidth: true
                            visible: row.detail !== ""
                            text: row.detail
                            color: Ui.grey
                            font.pixelSize: Ui.base - 2
                            wrapMode: Text.Wrap
                        }
                    }
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 3
                        spacing: 2
                        RoundIconButton {
                            objectName: "minus_" + row.index
                            visible: panel.controller.landscape
                            implicitWidth: 36; implicitHeight: 36
                            icon.source: Ui.icon("minus"); icon.color: "white"; icon.width: 16; icon.height: 16
                            color: Ui.grey
                            onClicked: panel.controller.cartStep(row.index, false)
                        }
                        Label {
                            Layout.fillWidth: true
                            text: row.qty
                            color: row.saved ? Ui.saved : Ui.unsaved
                            horizontalAlignment: Text.AlignHCenter
                            font.pixelSize: Ui.base + 1
                            font.bold: true
                        }
                        RoundIconButton {
                            objectName: "plus_" + row.index
                            visible: panel.controller.landscape
                            implicitWidth: 36; implicitHeight: 36
                            icon.source: Ui.icon("plus"); icon.color: "white"; icon.width: 16; icon.height: 16
                            color: Ui.primary
                            onClicked: panel.controller.cartStep(row.index, true)
                        }
                    }
                    Label {
                        Layout.fillWidth: true
                        Layout.preferredWidth: 2
                        text: row.price
                        horizontalAlignment: Text.AlignRight
                        color: row.noCoupon ? Ui.noCoupon : (row.saved ? Ui.saved : Ui.unsaved)
                        font.pixelSize: Ui.base
                    }
                }
                Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Ui.divider }
            }
            ScrollBar.vertical: ScrollBar { width: 8 }
        }

        // The report block.
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: report.implicitHeight + Ui.spacingLarge
            color: Ui.panel
            ColumnLayout {
                id: report
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.margins: Ui.spacing
                spacing: 2

                Button {
                    objectName: "addProduct"
                    visible: !panel.controller.landscape
                    Layout.fillWidth: true
                    flat: true
                    text: "+ " + Ui.tr("add_product")
                    font.pixelSize: Ui.base
                    onClicked: panel.controller.showMenu()
                }
                Label {
                    visible: panel.report.training === true
                    text: "\t" + Ui.tr("training_mode")
                    color: Ui.red
                    font.pixelSize: Ui.base
                }
                RowLayout {
                    objectName: "couponRow"
                    Layout.fillWidth: true
                    Layout.preferredHeight: Ui.touch - 8
                    Label { text: Ui.tr("coupon"); font.pixelSize: Ui.base }
                    Rectangle {
                        visible: (panel.report.couponName || "") !== ""
                        implicitWidth: chip.implicitWidth + 40
                        implicitHeight: 28
                        radius: 14
                        color: Ui.selectedRow
                        Label { id: chip; x: 10; anchors.verticalCenter: parent.verticalCenter; text: panel.report.couponName || ""; font.pixelSize: Ui.base - 1 }
                        ToolButton {
                            objectName: "removeCoupon"
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            implicitWidth: 28; implicitHeight: 28
                            icon.source: Ui.icon("close"); icon.color: Ui.grey; icon.width: 14; icon.height: 14
                            onClicked: panel.controller.removeCoupon()
                        }
                    }
                    Item { Layout.fillWidth: true }
                    Rectangle {
                        width: 28; height: 28; radius: 14; color: Ui.orange
                        Image { anchors.centerIn: parent; width: 18; height: 18; source: Ui.icon("discount"); sourceSize: Qt.size(36, 36) }
                    }
                    TapHandler { onTapped: panel.controller.chooseCoupon() }
                }
                component MoneyRow: RowLayout {
                    property string label
                    property string amount
                    property color amountColor: Ui.saved
                    Layout.fillWidth: true
                    Label { Layout.fillWidth: true; text: parent.label; font.pixelSize: Ui.base; elide: Text.ElideRight }
                    Label { text: parent.amount; color: parent.amountColor; font.pixelSize: Ui.base }
                }
                // The bill's rows, as its slip prints them: those that add up to the total, then
                // the total, then what the total holds.
                Repeater {
                    model: panel.report.rows || []
                    delegate: MoneyRow {
                        required property var modelData
                        visible: modelData.counted === true
                        label: modelData.label
                        amount: modelData.kind === "discount" ? "-" + modelData.value : modelData.value
                        amountColor: modelData.kind === "discount" ? Ui.red : Ui.saved
                    }
                }
                RowLayout {
                    visible: panel.report.showDiscount === true
                    Layout.fillWidth: true
                    Rectangle { width: 8; height: 8; radius: 4; color: Ui.noCoupon }
                    Label { Layout.fillWidth: true; text: Ui.tr("cant_discount"); color: Ui.grey; font.pixelSize: Ui.base - 2; elide: Text.ElideRight }
                }
                RowLayout {
                    Layout.fillWidth: true
                    Label { Layout.fillWidth: true; text: Ui.tr("total"); font.pixelSize: Ui.large; font.bold: true }
                    Label { objectName: "orderTotal"; text: panel.report.total || ""; color: Ui.total; font.pixelSize: Ui.large; font.bold: true }
                }
                Repeater {
                    model: panel.report.rows || []
                    delegate: MoneyRow {
                        required property var modelData
                        visible: modelData.counted !== true && modelData.total !== true
                        label: modelData.label
                        amount: modelData.value
                        amountColor: Ui.grey
                    }
                }

                RowLayout {
                    Layout.fillWidth: true
                    spacing: Ui.spacing
                    RoundIconButton {
                        objectName: "moreButton"
                        implicitWidth: Ui.touch; implicitHeight: Ui.touch
                        icon.source: Ui.icon("more"); icon.color: "white"
                        color: Ui.grey
                        onClicked: panel.controller.more()
                    }
                    RoundIconButton {
                        objectName: "printButton"
                        visible: panel.controller.printButton
                        implicitWidth: Ui.touch; implicitHeight: Ui.touch
                        icon.source: Ui.icon(SessionState.onlineIndicator ? "print" : "print-off"); icon.color: "white"
                        color: Ui.primary
                        onClicked: panel.controller.printOrderList()
                    }
                    FilledButton {
                        objectName: "saveButton"
                        visible: panel.controller.canSave || !panel.controller.hasLines
                        enabled: panel.controller.canSave && !panel.controller.saving
                        Layout.fillWidth: true
                        Layout.preferredHeight: Ui.touch + 4
                        color: Ui.green
                        text: panel.controller.saving ? "" : Ui.tr("save_send_order_to_kitchen").toUpperCase()
                        font.pixelSize: Ui.base
                        onClicked: panel.controller.save()
                        LoadingPicture { anchors.centerIn: parent; size: 32; visible: panel.controller.saving }
                    }
                    FilledButton {
                        objectName: "checkBillButton"
                        visible: !panel.controller.canSave && panel.controller.hasLines
                        Layout.fillWidth: true
                        Layout.preferredHeight: Ui.touch + 4
                        color: Ui.blue
                        text: Ui.tr("check_bill").toUpperCase()
                        font.pixelSize: Ui.base
                        onClicked: panel.controller.checkBill()
                    }
                }
            }
        }
    }
}
