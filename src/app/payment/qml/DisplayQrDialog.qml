import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common
import Qpos.Payment

// A payment QR over the whole window: the bank's picture or a QR drawn here from a text, with
// the receipt beside it on large screens. The QR can be zoomed (pinch, wheel) and moved.
Popup {
    id: page
    property string qrData
    property bool picture: false
    property bool showMarkAsPaid: false
    property bool receiptMode: false
    property int checkMode: -1
    signal markedPaid()
    signal completed()
    signal finished()

    parent: Overlay.overlay
    x: 0
    y: 0
    width: parent ? parent.width : 800
    height: parent ? parent.height : 600
    modal: true
    padding: 0
    closePolicy: Popup.CloseOnEscape
    onOpened: controller.start()
    onClosed: { controller.stop(); page.finished() }
    readonly property bool withReceipt: Ui.large_screen && receiptMode

    QrPageController {
        id: controller
        objectName: "qrPageController"
        session: SessionState
        shell: Shell
        service: PaymentServices.payment
        data: page.qrData
        picture: page.picture
        receiptMode: page.receiptMode
        checkMode: page.checkMode
        onCompleted: { page.close(); page.completed() }
    }

    background: Rectangle { color: "white" }
    contentItem: ColumnLayout {
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0
            OrderReceipt {
                visible: page.withReceipt
                Layout.fillHeight: true
                Layout.preferredWidth: page.width * 0.4
                showQr: false
            }
            Rectangle { visible: page.withReceipt; Layout.fillHeight: true; width: 1; color: Ui.divider }
            Item {
                id: stage
                objectName: "qrStage"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                readonly property real side: page.picture
                    ? Math.max(200, Math.min(page.width * 0.5, stage.height * 0.8))
                    : (page.withReceipt ? page.width * 0.5 : page.width * 0.8)
                Item {
                    id: symbol
                    width: Math.min(stage.side, stage.width - Ui.spacingLarge * 2, stage.height - Ui.spacingLarge * 2)
                    height: width
                    x: (stage.width - width) / 2
                    y: (stage.height - height) / 2
                    Image {
                        id: bankPicture
                        objectName: "qrPicture"
                        anchors.fill: parent
                        visible: page.picture
                        source: page.picture && page.qrData !== "" ? "data:image/png;base64," + page.qrData : ""
                        fillMode: Image.PreserveAspectFit
                        smooth: false
                    }
                    QrCode {
                        objectName: "qrText"
                        anchors.fill: parent
                        visible: !page.picture
                        text: page.picture ? "" : page.qrData
                    }
                    LoadingPicture {
                        anchors.centerIn: parent
                        size: 96
                        visible: page.picture ? bankPicture.status !== Image.Ready : page.qrData === ""
                    }
                }
                PinchHandler { target: symbol; minimumScale: 0.5; maximumScale: 4 }
                DragHandler { target: symbol }
                WheelHandler {
                    onWheel: event => {
                        const s = symbol.scale * (event.angleDelta.y > 0 ? 1.1 : 0.9)
                        symbol.scale = Math.max(0.5, Math.min(4, s))
                    }
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: Ui.spacing
            spacing: Ui.spacing
            Button {
                objectName: "qrCancel"
                implicitHeight: Ui.touch
                flat: true
                text: Ui.tr("cancel").toUpperCase()
                Material.foreground: Ui.red
                onClicked: page.close()
            }
            Item { Layout.fillWidth: true }
            RoundIconButton {
                objectName: "qrPrint"
                enabled: !controller.printing
                icon.source: Ui.icon("print")
                onClicked: controller.print()
                LoadingPicture { anchors.centerIn: parent; size: 32; visible: controller.printing }
            }
            FilledButton {
                objectName: "qrMarkAsPaid"
                visible: page.showMarkAsPaid
                implicitHeight: Ui.touch
                color: Ui.green
                text: Ui.tr("mark_as_paid")
                onClicked: { page.close(); page.markedPaid() }
            }
        }
    }
}
