import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qpos.Common
import Qpos.BackOffice

// A past order on a screen of its own (phones): `detail` is the history's detail controller.
CustomScaffold {
    id: page
    property var detail: null

    header: AppBar {
        RowLayout {
            anchors.fill: parent
            ToolButton {
                icon.source: Ui.icon("back")
                icon.color: "white"
                onClicked: Shell.pop()
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: page.detail ? page.detail.orderNumber : ""
                color: "white"
                font.pixelSize: Ui.base + 4
                font.bold: true
            }
            ToolButton {
                objectName: "detailSettings"
                icon.source: Ui.icon("settings")
                icon.color: "white"
                onClicked: Shell.push(Screens.Settings, {})
            }
        }
    }
    OrderDetailView {
        anchors.fill: parent
        detail: page.detail
    }
}
