import QtQuick
import Qpos.Common
import QtQuick.Controls
import QtQuick.Layouts

// The panel shown when the server cannot be reached or a screen could not be built.
Item {
    id: panel
    // Called by "retry"; an error it throws is logged and the panel stays.
    property var retryAction: null
    signal retry

    function runRetry() {
        try {
            if (retryAction)
                retryAction()
            retry()
        } catch (e) {
            console.debug("retry failed:", e)
        }
    }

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
            text: Ui.tr("cannot_connect_to_api_server")
            font.pixelSize: Ui.base + 4
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            text: Ui.tr("some_error_might_occured_please_try_again")
            font.pixelSize: Ui.base
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            text: " - " + Ui.tr("please_check_your_internet_connection")
            font.pixelSize: Ui.base
            color: Ui.grey
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            text: " - " + Ui.tr("please_check_your_api_server")
            font.pixelSize: Ui.base
            color: Ui.grey
            wrapMode: Text.Wrap
        }
        CustomElevatedButton {
            Layout.fillWidth: true
            Layout.topMargin: 8
            label: Ui.tr("retry")
            onClicked: panel.runRetry()
        }
    }
}
