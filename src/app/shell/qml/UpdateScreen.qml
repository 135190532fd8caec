import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qpos
import Qpos.Common

// A newer build is published; the only way on is to install it.
CustomScaffold {
    id: screen
    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(screen.width - 32, Ui.base * 36)
        spacing: 12
        AppLogo { Layout.alignment: Qt.AlignHCenter }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: Shell.appTitle
            font.pixelSize: Ui.base + 8
            font.bold: true
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: Ui.tr("app_new_version")
            color: Ui.primary
            font.pixelSize: Ui.base + 4
            font.bold: true
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: Ui.tr("please_install_it_now")
            font.pixelSize: Ui.base
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: Ui.tr("don_worry_your_data_will_not_be_lost")
            font.pixelSize: Ui.base
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: Ui.tr("click_this_button_to_install")
            font.pixelSize: Ui.base
            wrapMode: Text.Wrap
        }
        Image {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredHeight: Math.max(30, screen.height / 10)
            Layout.preferredWidth: Layout.preferredHeight * 320 / 96
            source: Ui.image("windows-download")
            sourceSize: Qt.size(640, 192)
            fillMode: Image.PreserveAspectFit
            TapHandler { onTapped: Shell.openAppStore() }
        }
    }
}
