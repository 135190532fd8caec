import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common
import Qpos.Payment
import Qpos.Printers

// Where a bill is closed: the amounts, the method, the order type, the amount received with
// its keypad and suggestions, and the two ways to close. Amounts beside the keypad in
// landscape; one column in portrait, where the keypad pops up over the lower half.
CustomScaffold {
    id: screen
    readonly property bool landscape: width > height
    readonly property var amounts: controller.amounts

    PaymentController {
        id: controller
        objectName: "paymentController"
        backend: Backend
        session: SessionState
        shell: Shell
        service: PaymentServices.payment
        landscape: screen.landscape
        onQrPageRequested: page => {
            qrPage.remaining = page.remaining
            qrPage.qrData = page.data
            qrPage.picture = page.picture
            qrPage.showMarkAsPaid = page.showMarkAsPaid
            qrPage.receiptMode = page.receiptMode
            qrPage.checkMode = page.checkMode
            qrPage.open()
        }
    }
    Component.onCompleted: controller.start()
    Component.onDestruction: controller.stop()
    StackView.onActivated: controller.refreshSuggestions()

    header: AppBar {
        height: Math.max(Ui.touch, titles.implicitHeight + 12)
        RowLayout {
            anchors.fill: parent
            anchors.rightMargin: 4
            spacing: 4
            ToolButton {
                objectName: "paymentBack"
                icon.source: Ui.icon("back")
                icon.color: "white"
                onClicked: controller.back()
            }
            ColumnLayout {
                id: titles
                Layout.fillWidth: true
                spacing: 0
                Label {
                    Layout.fillWidth: true
                    text: controller.title
                    color: "white"
                    font.pixelSize: Ui.base + 2
                    font.bold: true
                    elide: Text.ElideRight
                }
                Label {
                    Layout.fillWidth: true
                    text: controller.subtitle
                    color: "white"
                    font.pixelSize: Ui.base - 2
                    elide: Text.ElideRight
                }
            }
            ConnectionDot {}
            ToolButton {
                objectName: "paymentPrint"
                icon.source: Ui.icon(SessionState.onlineIndicator ? "print" : "print-off")
                icon.color: "white"
                onClicked: controller.printBill()
            }
            ToolButton {
                objectName: "paymentSettings"
                icon.source: Ui.icon("settings")
                icon.color: "white"
                onClicked: Shell.push(Screens.Settings, {})
            }
        }
    }

    StateView {
        anchors.fill: parent
        visible: controller.state !== 1
        failed: controller.state === 2
        onRetry: controller.retry()
    }

    // One amount row: a label and its value.
    component AmountRow: RowLayout {
        property string label
        property string value
        property color valueColor: Ui.saved
        property bool strong: false
        Layout.fillWidth: true
        spacing: Ui.spacing
        Label {
            Layout.fillWidth: true
            text: parent.label
            font.pixelSize: parent.strong ? Ui.large : Ui.base + 1
            font.bold: parent.strong
            elide: Text.ElideRight
        }
        Label {
            text: parent.value
            color: parent.valueColor
            font.pixelSize: parent.strong ? Ui.large : Ui.base + 1
            font.bold: parent.strong
        }
    }

    component Amounts: ColumnLayout {
        spacing: 4
        // The bill's rows as its slip prints them, each following from the one above to the total.
        Repeater {
            model: screen.amounts.rows || []
            delegate: AmountRow {
                required property var modelData
                visible: modelData.counted === true
                label: modelData.label
                value: modelData.kind === "discount" ? "-" + modelData.value : modelData.value
            }
        }
        Rectangle { Layout.fillWidth: true; height: 1; color: Ui.divider }
        AmountRow {
            objectName: "paymentTotal"
            label: Ui.tr("total"); value: screen.amounts.total || ""; valueColor: Ui.total; strong: true
        }
        Repeater {
            model: screen.amounts.rows || []
            delegate: AmountRow {
                required property var modelData
                visible: modelData.counted !== true && modelData.total !== true
                label: modelData.label
                value: modelData.value
                valueColor: Ui.grey
            }
        }
        AmountRow {
            objectName: "paymentChange"
            label: Ui.tr("changeMoney"); value: screen.amounts.change || ""; strong: true
        }
        AmountRow {
            objectName: "paymentRemaining"
            label: Ui.tr("remaining"); value: screen.amounts.remaining || ""; valueColor: Ui.red
        }
    }

    // The chosen method; outlined red while the keypad is refused.
    component MethodSelector: Rectangle {
        objectName: "methodSelector"
        Layout.fillWidth: true
        implicitHeight: Ui.touch + 4
        radius: Ui.radius
        border.width: controller.warning ? 3 : 1
        border.color: controller.warning ? Ui.red : Ui.divider
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Ui.spacingLarge
            anchors.rightMargin: Ui.spacing
            Label {
                Layout.fillWidth: true
                text: controller.methodName
                color: controller.methodChosen ? Ui.saved : Ui.grey
                font.pixelSize: Ui.base + 2
                font.bold: controller.methodChosen
                elide: Text.ElideRight
            }
            Image { source: Ui.icon("dropdown"); sourceSize: Qt.size(24, 24) }
        }
        TapHandler { onTapped: controller.chooseMethod() }
    }

    component OrderTypeButtons: ColumnLayout {
        visible: controller.orderTypeShown
        spacing: 4
        Label { text: Ui.tr("order_type"); font.pixelSize: Ui.base; color: Ui.grey }
        RowLayout {
            Layout.fillWidth: true
            spacing: Ui.spacing
            Repeater {
                model: [{ type: 1, label: "Delivery App" }, { type: 2, label: "Take Away" }, { type: 3, label: "Dine In" }]
                delegate: FilledButton {
                    required property var modelData
                    objectName: "orderType_" + modelData.type
                    Layout.fillWidth: true
                    implicitHeight: Ui.touch
                    text: modelData.label
                    font.pixelSize: Ui.base
                    color: controller.orderType === modelData.type ? Ui.primary : Ui.grey
                    onClicked: controller.setOrderType(modelData.type)
                }
            }
        }
    }

    component Switches: ColumnLayout {
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Label { Layout.fillWidth: true; text: Ui.tr("print_receipt"); font.pixelSize: Ui.base; wrapMode: Text.Wrap }
            Switch {
                objectName: "printReceiptSwitch"
                checked: controller.printReceipt
                onToggled: controller.printReceipt = checked
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: Ui.tr("print_payment_receipt")
                font.pixelSize: Ui.base
                wrapMode: Text.Wrap
                TapHandler { onTapped: controller.togglePrintPayReceipt() }
            }
            Switch {
                objectName: "printPayReceiptSwitch"
                checked: controller.printPayReceipt
                onToggled: controller.printPayReceipt = checked
            }
        }
    }

    // The amount received: green once it covers the total.
    component ReceivedField: Rectangle {
        objectName: "receivedField"
        Layout.fillWidth: true
        implicitHeight: Math.max(Ui.touch + 8, receivedText.implicitHeight + 16)
        radius: Ui.radius
        border.color: screen.amounts.enough === true ? Ui.green : Ui.red
        border.width: 2
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: Ui.spacingLarge
            anchors.rightMargin: 4
            Label { text: Ui.tr("received_amount"); color: Ui.grey; font.pixelSize: Ui.base }
            Label {
                id: receivedText
                objectName: "receivedText"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignRight
                text: controller.received
                color: screen.amounts.enough === true ? Ui.green : Ui.red
                font.pixelSize: Ui.large + 6
                font.bold: true
            }
            ToolButton {
                objectName: "clearReceived"
                icon.source: Ui.icon("close")
                icon.color: Ui.grey
                onClicked: controller.clearReceived()
            }
        }
        TapHandler { onTapped: controller.openKeypad() }
    }

    component Suggestions: ColumnLayout {
        spacing: 4
        Repeater {
            model: [controller.firstSuggestions, controller.secondSuggestions]
            delegate: Flow {
                required property var modelData
                required property int index
                readonly property int row: index
                Layout.fillWidth: true
                spacing: Ui.spacing
                Repeater {
                    model: parent.modelData
                    delegate: Button {
                        required property var modelData
                        required property int index
                        objectName: "suggestion_" + parent.row + "_" + index
                        implicitHeight: Ui.touch
                        text: modelData.label
                        font.pixelSize: Ui.base + 1
                        leftPadding: Ui.spacingLarge
                        rightPadding: Ui.spacingLarge
                        background: Rectangle {
                            radius: Ui.radius
                            color: parent.down ? Ui.divider : "white"
                            border.color: Ui.primary
                        }
                        onClicked: controller.chooseSuggestion(modelData.value)
                    }
                }
            }
        }
    }

    component Keypad: GridLayout {
        columns: 3
        rowSpacing: 4
        columnSpacing: 4
        Repeater {
            model: ["1", "2", "3", "4", "5", "6", "7", "8", "9", ".", "0", "del"]
            delegate: Button {
                required property string modelData
                objectName: "key_" + (modelData === "." ? "dot" : modelData)
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: Ui.touch
                font.pixelSize: Ui.large + 2
                text: modelData === "del" ? "" : modelData
                icon.source: modelData === "del" ? Ui.icon("backspace") : ""
                background: Rectangle {
                    radius: Ui.radius
                    color: parent.down ? Ui.divider : Ui.panel
                    border.color: Ui.divider
                }
                onClicked: controller.key(modelData)
            }
        }
    }

    // The QR payment buttons of the chosen method.
    component QrButtons: RowLayout {
        visible: controller.thaiQrShown || controller.walletShown
        spacing: Ui.spacing
        FilledButton {
            objectName: "thaiQrButton"
            visible: controller.thaiQrShown
            Layout.fillWidth: true
            implicitHeight: Ui.touch
            color: Ui.primary
            enabled: !controller.creatingQr
            icon.source: controller.creatingQr ? Ui.image("loading") : Ui.icon("qr")
            text: "Thai QR PromptPay"
            onClicked: controller.startPromptPay()
        }
        FilledButton {
            objectName: "walletButton"
            visible: controller.walletShown
            Layout.fillWidth: true
            implicitHeight: Ui.touch
            color: Ui.accent
            enabled: !controller.creatingQr
            icon.source: controller.creatingQr ? Ui.image("loading") : Ui.icon("qr")
            text: "Wallet QR"
            onClicked: controller.startWallet()
        }
    }

    component CloseButtons: RowLayout {
        spacing: Ui.spacing
        FilledButton {
            objectName: "closeWithoutPayment"
            Layout.fillWidth: true
            implicitHeight: Ui.touch + 8
            opacity: controller.faded ? 0.4 : 1
            color: Ui.red
            text: Ui.tr("close_without_payment").toUpperCase()
            font.pixelSize: Ui.base
            onClicked: controller.closeWithoutPayment()
        }
        FilledButton {
            objectName: "markAsPaid"
            Layout.fillWidth: true
            implicitHeight: Ui.touch + 8
            opacity: controller.faded ? 0.4 : 1
            color: Ui.green
            text: Ui.tr("mark_as_paid").toUpperCase()
            font.pixelSize: Ui.base + 1
            font.bold: true
            enabled: !controller.saving
            onClicked: controller.markAsPaid()
        }
    }

    // Landscape: amounts and choices on the left, the amount and its keypad on the right.
    RowLayout {
        anchors.fill: parent
        anchors.margins: Ui.spacingLarge
        spacing: Ui.spacingLarge
        visible: controller.state === 1 && screen.landscape
        Flickable {
            Layout.fillHeight: true
            Layout.preferredWidth: screen.width * 0.42
            contentHeight: leftColumn.implicitHeight
            clip: true
            ColumnLayout {
                id: leftColumn
                width: parent.width
                spacing: Ui.spacing
                Amounts { Layout.fillWidth: true }
                Label { text: Ui.tr("paymentmethod"); font.pixelSize: Ui.base; color: Ui.grey }
                MethodSelector {}
                OrderTypeButtons { Layout.fillWidth: true }
                Switches { Layout.fillWidth: true }
            }
        }
        Rectangle { Layout.fillHeight: true; width: 1; color: Ui.divider }
        ColumnLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: Ui.spacing
            ReceivedField {}
            Suggestions { Layout.fillWidth: true }
            Keypad { Layout.fillWidth: true; Layout.fillHeight: true }
            QrButtons { Layout.fillWidth: true }
            CloseButtons { Layout.fillWidth: true }
        }
    }

    // Portrait: one column; the keypad pops up over the lower half.
    Flickable {
        anchors.fill: parent
        visible: controller.state === 1 && !screen.landscape
        contentHeight: portraitColumn.implicitHeight + Ui.spacingLarge * 2
        clip: true
        ColumnLayout {
            id: portraitColumn
            x: Ui.spacingLarge
            y: Ui.spacingLarge
            width: parent.width - Ui.spacingLarge * 2
            spacing: Ui.spacing
            Amounts { Layout.fillWidth: true }
            MethodSelector {}
            FilledButton {
                objectName: "orderTypeCycle"
                visible: controller.orderTypeShown
                Layout.fillWidth: true
                implicitHeight: Ui.touch
                text: Ui.tr("order_type") + ": " + ["", "Delivery App", "Take Away", "Dine In"][controller.orderType]
                onClicked: controller.cycleOrderType()
            }
            ReceivedField {}
            Suggestions { Layout.fillWidth: true }
            Switches { Layout.fillWidth: true }
            QrButtons { Layout.fillWidth: true }
            CloseButtons { Layout.fillWidth: true }
        }
    }
    Rectangle {
        anchors.fill: parent
        visible: controller.keypadOpen
        color: Ui.shade
        TapHandler { onTapped: controller.closeKeypad() }
    }
    Rectangle {
        objectName: "keypadPopup"
        visible: controller.keypadOpen
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: parent.height / 2
        color: Ui.panel
        ColumnLayout {
            anchors.fill: parent
            anchors.margins: Ui.spacing
            spacing: Ui.spacing
            ReceivedField {}
            Keypad { Layout.fillWidth: true; Layout.fillHeight: true }
        }
    }

    // The dialogs the controller asks for; each answers once or is dismissed.
    DialogHost {
        controller: controller
        dialogs: ({
            [Dialogs.Single]: choiceSheet, [Dialogs.Reason]: reasonDialog, [Dialogs.NoPrinter]: noPrinter,
            [Dialogs.PrinterError]: printerError, [Dialogs.Preview]: preview
        })
    }
    DisplayQrDialog {
        id: qrPage
        objectName: "qrPage"
        property real remaining: 0
        onMarkedPaid: controller.qrMarkedPaid(remaining)
        onCompleted: controller.qrCompleted()
        onFinished: controller.qrPageClosed()
    }
    Component { id: choiceSheet; ChoiceSheet { objectName: "choiceSheet" } }
    Component { id: reasonDialog; RemoveReasonDialog { objectName: "reasonDialog" } }
    Component { id: noPrinter; PrinterDialog { objectName: "noPrinterDialog" } }
    Component { id: printerError; PrinterErrorDialog { objectName: "printerErrorDialog" } }
    Component { id: preview; ReceiptPreviewDialog { objectName: "receiptPreview" } }
}
