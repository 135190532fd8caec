import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common
import Qpos.Payment

// After two receipts on a 58 mm printer: one more for the customer, or back to the floor plan.
CustomScaffold {
    id: page

    ConfirmPageController {
        id: controller
        objectName: "confirmPageController"
        session: SessionState
        shell: Shell
        service: PaymentServices.payment
    }

    header: AppBar {
        Label {
            anchors.fill: parent
            anchors.leftMargin: Ui.spacingLarge
            verticalAlignment: Text.AlignVCenter
            text: Ui.tr("confirm")
            color: "white"
            font.pixelSize: Ui.base + 4
            font.bold: true
        }
    }
    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - Ui.spacingLarge * 2, 480)
        spacing: Ui.spacingLarge
        Image {
            Layout.alignment: Qt.AlignHCenter
            source: Ui.icon("print")
            sourceSize: Qt.size(96, 96)
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: Ui.tr("receipt_for_customer")
            font.pixelSize: Ui.large
            wrapMode: Text.Wrap
        }
        LoadingPicture { Layout.alignment: Qt.AlignHCenter; visible: controller.busy; size: 48 }
        RowLayout {
            Layout.fillWidth: true
            spacing: Ui.spacingLarge
            Button {
                objectName: "confirmPageCancel"
                Layout.fillWidth: true
                implicitHeight: Ui.touch
                flat: true
                enabled: !controller.busy
                text: Ui.tr("CANCEL").toUpperCase()
                Material.foreground: Ui.red
                onClicked: controller.cancel()
            }
            FilledButton {
                objectName: "confirmPageConfirm"
                Layout.fillWidth: true
                implicitHeight: Ui.touch
                enabled: !controller.busy
                text: Ui.tr("confirm").toUpperCase()
                onClicked: controller.confirm()
            }
        }
    }
}
