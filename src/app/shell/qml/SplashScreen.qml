import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qpos
import Qpos.BackOffice
import Qpos.Common

CustomScaffold {
    id: screen
    // For the dialog made on demand, whose own "controller" would hide the screen's.
    readonly property alias splashController: controller
    SplashController {
        id: controller
        backend: Backend
        session: SessionState
        shell: Shell
        onCashShiftRequired: cashShift.open()
    }
    Component.onCompleted: controller.start()

    ColumnLayout {
        anchors.centerIn: parent
        spacing: 12
        AppLogo { Layout.alignment: Qt.AlignHCenter }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: Shell.appTitle
            font.pixelSize: 25
            font.bold: true
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: Ui.tr("app_short_description")
            font.pixelSize: 18
            color: Ui.grey
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: Shell.versionText
            font.pixelSize: 14
            color: Ui.grey
        }
        // The waiting picture only once the start takes long enough to be noticed: most starts
        // leave the splash screen before then, and each turn of it is frames drawn for nothing.
        Item {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 12
            implicitWidth: 48
            implicitHeight: 48
            Loader {
                objectName: "splashWaiting"
                anchors.fill: parent
                active: false
                sourceComponent: LoadingPicture { size: 48 }
                Timer {
                    interval: 400
                    running: true
                    onTriggered: parent.active = true
                }
            }
        }
    }

    DialogOnDemand {
        id: cashShift
        host: screen
        dialog: Component {
            ShiftManageDialog { onFinished: opened => screen.splashController.cashShiftDialogClosed(opened) }
        }
    }
}
