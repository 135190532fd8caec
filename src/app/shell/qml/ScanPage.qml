import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos
import Qpos.BackOffice
import Qpos.Common

// Staff login by QR code. This device has no camera; the code of a staff QR comes as text
// from a handheld scanner (which types it and Enter), or typed in.
CustomScaffold {
    id: page

    StaffLoginController {
        id: controller
        objectName: "staffLoginController"
        backend: Backend
        session: SessionState
        shell: Shell
        onCashShiftRequired: cashShift.open()
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: Ui.spacingLarge
        visible: !controller.loading
        spacing: Ui.spacingLarge
        ErrorPanel {
            Layout.fillWidth: true
            Layout.fillHeight: true
            unsupported: [Ui.tr("camera")]
            onActed: Shell.pop()
        }
        Label {
            Layout.fillWidth: true
            text: Ui.tr("scan_with_scanner")
            font.pixelSize: Ui.base + 1
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            Layout.maximumWidth: Ui.base * 36
            Layout.bottomMargin: Ui.spacingLarge
            spacing: Ui.spacing
            TextField {
                id: code
                objectName: "staffCode"
                Layout.fillWidth: true
                Layout.preferredWidth: Ui.base * 24
                placeholderText: Ui.tr("login_code")
                echoMode: TextInput.Password
                inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
                focus: true
                onAccepted: controller.signIn(text)
            }
            FilledButton {
                objectName: "staffCodeSignIn"
                text: Ui.tr("sign_in")
                enabled: code.text !== ""
                onClicked: controller.signIn(code.text)
            }
        }
    }
    Processing {
        anchors.fill: parent
        visible: controller.loading
        title: Ui.tr("loading")
    }
    CashShiftRequiredDialog {
        id: cashShift
        onFinished: opened => controller.cashShiftDialogClosed(opened)
    }
}
