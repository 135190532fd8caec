import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common
import Qpos.BackOffice

// Hour and minute typed as digits. `accept` decides (true: the dialog closes); a refused time
// shows "invalid_time" and the dialog stays.
Dialog {
    id: dialog
    property int hour: 0
    property int minute: 0
    property var accept: function(h, m) { return true }
    property bool invalid: false

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min(parent ? parent.width * 0.9 : 360, 360)
    title: Ui.tr("select_time")
    font.pixelSize: Ui.base * 1.5

    onAboutToShow: {
        invalid = false
        hourField.text = String(hour).padStart(2, "0")
        minuteField.text = String(minute).padStart(2, "0")
    }

    contentItem: ColumnLayout {
        spacing: Ui.spacing
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: Ui.spacing
            ColumnLayout {
                TextField {
                    id: hourField
                    objectName: "hourField"
                    Layout.preferredWidth: Ui.base * 4
                    horizontalAlignment: Text.AlignHCenter
                    inputMethodHints: Qt.ImhDigitsOnly
                    maximumLength: 2
                    font.pixelSize: Ui.base * 1.5
                }
                Label { Layout.alignment: Qt.AlignHCenter; text: Ui.tr("hour"); font.pixelSize: Ui.base }
            }
            Label { text: ":"; font.pixelSize: Ui.base * 1.5 }
            ColumnLayout {
                TextField {
                    id: minuteField
                    objectName: "minuteField"
                    Layout.preferredWidth: Ui.base * 4
                    horizontalAlignment: Text.AlignHCenter
                    inputMethodHints: Qt.ImhDigitsOnly
                    maximumLength: 2
                    font.pixelSize: Ui.base * 1.5
                }
                Label { Layout.alignment: Qt.AlignHCenter; text: Ui.tr("minute"); font.pixelSize: Ui.base }
            }
        }
        Label {
            objectName: "invalidTime"
            Layout.alignment: Qt.AlignHCenter
            visible: dialog.invalid
            text: Ui.tr("invalid_time")
            color: Ui.red
            font.pixelSize: Ui.base
        }
    }
    footer: RowLayout {
        Item { Layout.fillWidth: true }
        Button {
            flat: true
            text: Ui.tr("CANCEL")
            onClicked: dialog.close()
        }
        Button {
            objectName: "timeOk"
            flat: true
            text: Ui.tr("OK")
            onClicked: {
                if (dialog.accept(hourField.text, minuteField.text))
                    dialog.close()
                else
                    dialog.invalid = true
            }
        }
    }
}
