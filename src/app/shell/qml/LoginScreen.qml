import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos
import Qpos.BackOffice
import Qpos.Common

CustomScaffold {
    id: screen
    readonly property bool keyboardShown: Qt.inputMethod.visible
    // For the dialogs made on demand, whose own "controller" would hide the screen's.
    readonly property alias loginController: controller

    LoginController {
        id: controller
        backend: Backend
        session: SessionState
        shell: Shell
        onCashShiftRequired: cashShift.open()
    }

    // Tapping outside a field takes the focus away from it.
    TapHandler { onTapped: screen.forceActiveFocus() }

    // Made while a sign-in runs: most starts show the form and never wait here.
    Loader {
        anchors.fill: parent
        active: controller.loading
        sourceComponent: Processing { title: Ui.tr("loading") }
    }

    Flickable {
        anchors.fill: parent
        visible: !controller.loading
        contentHeight: column.implicitHeight + 48
        boundsBehavior: Flickable.StopAtBounds

        ColumnLayout {
            id: column
            width: Shell.isLargeScreen ? screen.width * 0.6 : screen.width * 0.9
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(24, (screen.height - implicitHeight) / 2)
            spacing: 12

            Image {
                Layout.alignment: Qt.AlignHCenter
                readonly property real side: (Shell.isLargeScreen ? screen.height : screen.width) * 0.15
                Layout.preferredWidth: side
                Layout.preferredHeight: side
                source: Ui.image("pos-logo")
                sourceSize: Qt.size(256, 256)
                fillMode: Image.PreserveAspectFit
            }

            Label {
                visible: controller.training
                text: "\t" + Ui.tr("training_mode")
                color: Ui.red
                font.pixelSize: Ui.base + 2
                font.bold: true
            }
            Label {
                visible: controller.offline
                text: "\tOffline Mode"
                color: Ui.red
                font.pixelSize: Ui.base + 2
                font.bold: true
            }

            TextField {
                id: emailField
                objectName: "email"
                Layout.fillWidth: true
                placeholderText: Ui.tr("email")
                font.pixelSize: Ui.base
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                text: controller.email
                onTextEdited: controller.email = text
                onAccepted: passwordField.forceActiveFocus()
            }
            TextField {
                id: passwordField
                objectName: "password"
                Layout.fillWidth: true
                placeholderText: Ui.tr("password")
                font.pixelSize: Ui.base
                echoMode: controller.passwordHidden ? TextInput.Password : TextInput.Normal
                passwordCharacter: "•"
                rightPadding: eye.width + 8
                text: controller.password
                onTextEdited: controller.password = text
                onAccepted: controller.signIn()
                ToolButton {
                    id: eye
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    icon.source: Ui.icon(controller.passwordHidden ? "eye" : "eye-off")
                    icon.color: Ui.grey
                    onClicked: controller.togglePasswordHidden()
                }
            }
            RowLayout {
                Layout.fillWidth: true
                CheckBox {
                    text: Ui.tr("remember_me")
                    font.pixelSize: Ui.base
                    checked: controller.remember
                    onToggled: controller.setRememberChecked(checked)
                }
                Item { Layout.fillWidth: true }
                Button {
                    flat: true
                    text: Ui.tr("register")
                    font.pixelSize: Ui.base
                    Material.foreground: Ui.blue
                    onClicked: controller.openRegister()
                }
            }
            CustomElevatedButton {
                objectName: "signIn"
                Layout.fillWidth: true
                label: Ui.tr("sign_in")
                color: Ui.primary
                enabled: controller.signInEnabled
                onClicked: controller.signIn()
            }

            Flow {
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 8
                Button {
                    flat: true
                    text: Ui.tr("forgot_password")
                    font.pixelSize: Ui.base
                    Material.foreground: Ui.blue
                    onClicked: controller.openForgotPassword()
                }
                Button {
                    flat: true
                    text: Ui.tr("staff_login")
                    font.pixelSize: Ui.base
                    icon.source: Ui.icon("qr")
                    icon.color: Ui.primary
                    Material.foreground: Ui.primary
                    onClicked: controller.staffLogin()
                }
                Button {
                    flat: true
                    text: " " + Ui.tr("this_lang")
                    font.pixelSize: Ui.base
                    icon.source: Ui.icon("dropdown")
                    icon.color: Ui.primary
                    LayoutMirroring.enabled: true
                    Material.foreground: Ui.primary
                    onClicked: languageDialog.open()
                }
            }
        }
    }

    // The mode switch, top right, while the on-screen keyboard is hidden.
    FilledButton {
        anchors.top: parent.top
        anchors.right: parent.right
        anchors.margins: 8
        visible: !screen.keyboardShown && !controller.loading
        text: " " + Ui.tr(controller.training ? "live_mode" : "training_mode")
        font.pixelSize: Ui.base
        color: controller.training ? Ui.primary : "transparent"
        Material.foreground: controller.training ? "white" : "black"
        onClicked: controller.toggleMode()
    }

    DialogOnDemand {
        id: languageDialog
        host: screen
        dialog: Component {
            LanguageDialog { onSaved: screen.loginController.languageChanged() }
        }
    }
    DialogOnDemand {
        id: cashShift
        host: screen
        dialog: Component {
            ShiftManageDialog { onFinished: opened => screen.loginController.cashShiftDialogClosed(opened) }
        }
    }
}
