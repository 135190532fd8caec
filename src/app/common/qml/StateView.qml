import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qpos.Common

// What a part of a screen shows while its content is not there: the loading view, or the
// error view with retry.
Item {
    id: view
    property bool failed: false
    signal retry()

    ColumnLayout {
        anchors.centerIn: parent
        visible: !view.failed
        spacing: Ui.spacing
        LoadingPicture { Layout.alignment: Qt.AlignHCenter; size: 96 }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: Ui.tr("loading")
            font.pixelSize: Ui.base + 2
            color: Ui.grey
        }
    }
    ErrorPanel {
        anchors.fill: parent
        visible: view.failed
        onActed: view.retry()
    }
}
