import QtQuick
import Qpos.Common
import QtQuick.Controls
import QtQuick.Layouts

// Tells that a function needs a capability this device lacks; `capabilities` holds their
// names as the user reads them (translated by the caller).
Item {
    id: panel
    property var capabilities: []
    property var backAction: null
    signal back

    function runBack() {
        try {
            if (backAction)
                backAction()
            back()
        } catch (e) {
            console.debug("back failed:", e)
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
            text: Ui.tr("feature_not_support").toUpperCase()
            font.pixelSize: Ui.base + 4
            font.bold: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Label {
            Layout.fillWidth: true
            text: Ui.tr("this_function_is_not_support")
            font.pixelSize: Ui.base
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
        }
        Repeater {
            model: panel.capabilities
            Label {
                required property string modelData
                Layout.fillWidth: true
                text: "    - " + modelData
                font.pixelSize: Ui.base
            }
        }
        CustomElevatedButton {
            Layout.fillWidth: true
            Layout.topMargin: 8
            label: Ui.tr("back")
            onClicked: panel.runBack()
        }
    }
}
