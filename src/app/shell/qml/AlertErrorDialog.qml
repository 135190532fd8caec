import QtQuick
import Qpos
import Qpos.Common
import QtQuick.Controls
import QtQuick.Layouts

// Dialogs.alertError: a red bold title, the message, and an optional button. Closing it in any
// way reports the alert as closed to the shell.
Dialog {
    id: dialog
    property int alertId: 0
    property string message
    property string heading
    property string buttonLabel
    signal tapped

    anchors.centerIn: parent
    modal: true
    width: Math.min(parent ? parent.width * 0.9 : 420, Ui.base * 28)
    padding: 24
    background: Rectangle { radius: 25; color: "white" }
    onClosed: {
        Shell.closeAlert(alertId)
        destroy()
    }

    contentItem: ColumnLayout {
        spacing: 16
        Label {
            Layout.fillWidth: true
            text: dialog.heading
            color: Ui.red
            font.bold: true
            font.pixelSize: Ui.base * 2
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            text: dialog.message
            font.pixelSize: Ui.base
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        CustomElevatedButton {
            Layout.fillWidth: true
            visible: dialog.buttonLabel !== ""
            label: dialog.buttonLabel
            color: Ui.blue
            onClicked: {
                dialog.tapped()
                dialog.close()
            }
        }
    }
}
