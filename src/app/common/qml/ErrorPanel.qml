import QtQuick
import Qpos.Common
import QtQuick.Controls
import QtQuick.Layouts

// What a screen shows in place of what it could not give: by default that the server cannot
// be reached (or a screen could not be built), with "retry"; with `unsupported` set, that a
// function needs capabilities this device lacks (their names as the user reads them), with
// "back". The button says acted().
Item {
    id: panel
    property var unsupported: []
    readonly property bool isUnsupported: unsupported.length > 0
    signal acted

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(panel.width - 32, Ui.base * 34)
        spacing: 10
        ErrorIcon {
            Layout.alignment: Qt.AlignHCenter
            size: Ui.large * 2
        }
        Label {
            Layout.fillWidth: true
            text: panel.isUnsupported ? Ui.tr("feature_not_support").toUpperCase()
                                      : Ui.tr("cannot_connect_to_api_server")
            font.pixelSize: Ui.base + 4
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            text: panel.isUnsupported ? Ui.tr("this_function_is_not_support")
                                      : Ui.tr("some_error_might_occured_please_try_again")
            font.pixelSize: Ui.base
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        // Fixed rows, not a model of translated texts: a language change then only changes
        // texts and never makes and drops rows inside the layout.
        Label {
            Layout.fillWidth: true
            visible: !panel.isUnsupported
            text: " - " + Ui.tr("please_check_your_internet_connection")
            font.pixelSize: Ui.base
            color: Ui.grey
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            visible: !panel.isUnsupported
            text: " - " + Ui.tr("please_check_your_api_server")
            font.pixelSize: Ui.base
            color: Ui.grey
            wrapMode: Text.Wrap
        }
        Repeater {
            model: panel.unsupported
            Label {
                required property string modelData
                Layout.fillWidth: true
                text: "    - " + modelData
                font.pixelSize: Ui.base
                wrapMode: Text.Wrap
            }
        }
        CustomElevatedButton {
            Layout.fillWidth: true
            Layout.topMargin: 8
            label: Ui.tr(panel.isUnsupported ? "back" : "retry")
            onClicked: panel.acted()
        }
    }
}
