import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common
import Qpos.Printers

// A printer added by hand: a name and, for a network printer, its address and port.
Dialog {
    id: dialog
    property bool network: true
    property bool answered: false
    signal chosen(var value)
    signal cancelled()

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min(parent ? parent.width * 0.9 : 400, 460)
    title: Ui.tr("add_printer")
    onAboutToShow: {
        name.text = network ? "Printer" : ""
        ip.text = ""
        port.text = "9100"
        answered = false
    }
    onClosed: if (!answered) cancelled()

    contentItem: GridLayout {
        columns: 2
        columnSpacing: Ui.spacing
        Label { text: "Name:"; font.pixelSize: Ui.base }
        TextField { id: name; Layout.fillWidth: true }
        Label { visible: dialog.network; text: "IP:"; font.pixelSize: Ui.base }
        TextField { id: ip; visible: dialog.network; Layout.fillWidth: true }
        Label { visible: dialog.network; text: "Port:"; font.pixelSize: Ui.base }
        TextField {
            id: port
            visible: dialog.network
            Layout.fillWidth: true
            inputMethodHints: Qt.ImhDigitsOnly
        }
    }
    footer: RowLayout {
        spacing: Ui.spacing
        Item { Layout.fillWidth: true }
        Button {
            flat: true
            text: Ui.tr("CANCEL").toUpperCase()
            Material.foreground: Ui.red
            onClicked: dialog.close()
        }
        FilledButton {
            Layout.rightMargin: Ui.spacing * 2
            Layout.bottomMargin: Ui.spacing
            text: Ui.tr("save").toUpperCase()
            onClicked: {
                dialog.answered = true
                dialog.close()
                dialog.chosen({ name: name.text, ip: ip.text, port: parseInt(port.text) || 0 })
            }
        }
    }
}
