import QtQuick
import Qpos.Common
import QtQuick.Controls
import QtQuick.Layouts

// Centred: the waiting picture, a title ("processing" unless given) and "please_wait".
Item {
    id: processing
    property string title: Ui.tr("processing")
    ColumnLayout {
        anchors.centerIn: parent
        spacing: 12
        LoadingPicture {
            Layout.alignment: Qt.AlignHCenter
            size: 150
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: processing.title
            font.pixelSize: Ui.base + 6
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: Ui.tr("please_wait")
            font.pixelSize: Ui.base
            color: Ui.grey
        }
    }
}
