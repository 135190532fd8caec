import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common
import Qpos.Printers

// The cash drawer pulse of a printer: the connector pin, and how long the pulse is on and off
// (in steps of 2 ms, as the printer counts them).
Dialog {
    id: dialog
    property int pin: 0
    property int pulseOn: 51
    property int pulseOff: 48
    property bool answered: false
    signal chosen(var value)
    signal cancelled()

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min(parent ? parent.width * 0.9 : 400, 460)
    title: Ui.tr("drawer_pulse")
    onAboutToShow: {
        pin5.checked = pin === 1
        pin2.checked = pin !== 1
        onField.text = String(pulseOn)
        offField.text = String(pulseOff)
        answered = false
    }
    onClosed: if (!answered) cancelled()

    contentItem: GridLayout {
        columns: 2
        columnSpacing: Ui.spacing
        Label { text: Ui.tr("drawer_pin"); font.pixelSize: Ui.base }
        RowLayout {
            RadioButton { id: pin2; objectName: "drawerPin2"; text: "2"; implicitHeight: Ui.touch }
            RadioButton { id: pin5; objectName: "drawerPin5"; text: "5"; implicitHeight: Ui.touch }
        }
        Label { text: Ui.tr("drawer_on_time"); font.pixelSize: Ui.base }
        TextField {
            id: onField
            objectName: "drawerOnTime"
            Layout.fillWidth: true
            Layout.minimumHeight: Ui.touch
            inputMethodHints: Qt.ImhDigitsOnly
            validator: IntValidator { bottom: 0; top: 255 }
        }
        Label { text: Ui.tr("drawer_off_time"); font.pixelSize: Ui.base }
        TextField {
            id: offField
            objectName: "drawerOffTime"
            Layout.fillWidth: true
            Layout.minimumHeight: Ui.touch
            inputMethodHints: Qt.ImhDigitsOnly
            validator: IntValidator { bottom: 0; top: 255 }
        }
    }
    footer: RowLayout {
        spacing: Ui.spacing
        Item { Layout.fillWidth: true }
        Button {
            flat: true
            Layout.minimumHeight: Ui.touch
            text: Ui.tr("CANCEL").toUpperCase()
            Material.foreground: Ui.red
            onClicked: dialog.close()
        }
        FilledButton {
            Layout.rightMargin: Ui.spacing * 2
            Layout.bottomMargin: Ui.spacing
            Layout.minimumHeight: Ui.touch
            text: Ui.tr("save").toUpperCase()
            onClicked: {
                dialog.answered = true
                dialog.close()
                dialog.chosen({ pin: pin5.checked ? 1 : 0, onTime: parseInt(onField.text) || 0,
                               offTime: parseInt(offField.text) || 0 })
            }
        }
    }
}
