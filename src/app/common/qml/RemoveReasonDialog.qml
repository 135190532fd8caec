import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common

// Why an item goes (kind 1) or why an order closes without payment (kind 0). The confirm
// button stays inactive until a reason is chosen.
Dialog {
    id: dialog
    property int kind: 1
    property string titleKey: "delete_item"
    property var reasons: []
    property string picked
    property bool answered: false
    signal chosen(var value)
    signal cancelled()

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min(parent ? parent.width * 0.9 : 400, 480)
    onAboutToShow: { picked = ""; answered = false }
    // {titleKey, reasons}
    function ask(args) {
        kind = args.titleKey === "close_without_payment" ? 0 : 1
        titleKey = args.titleKey || "delete_item"
        reasons = args.reasons || []
        open()
    }
    onClosed: if (!answered) cancelled()

    header: RowLayout {
        spacing: Ui.spacing
        Rectangle {
            Layout.leftMargin: Ui.spacingLarge
            Layout.topMargin: Ui.spacingLarge
            width: 32; height: 32; radius: 16
            color: Ui.red
            Image {
                anchors.centerIn: parent
                width: 22; height: 22
                source: Ui.icon(dialog.kind === 1 ? "delete" : "money-off")
                sourceSize: Qt.size(44, 44)
            }
        }
        Label {
            Layout.fillWidth: true
            Layout.topMargin: Ui.spacingLarge
            text: Ui.tr(dialog.kind === 1 ? dialog.titleKey : "close_without_payment")
            font.pixelSize: Ui.base + 4
            font.bold: true
            wrapMode: Text.Wrap
        }
    }
    contentItem: ListView {
        implicitHeight: Math.min(contentHeight, 320)
        clip: true
        model: dialog.reasons
        delegate: RadioDelegate {
            required property string modelData
            required property int index
            objectName: "reason_" + index
            width: ListView.view.width
            text: modelData
            font.pixelSize: Ui.base + 1
            checked: dialog.picked === modelData
            onClicked: dialog.picked = modelData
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
            objectName: "reasonConfirm"
            Layout.rightMargin: Ui.spacing * 2
            Layout.bottomMargin: Ui.spacing
            enabled: dialog.picked !== ""
            color: Ui.red
            text: Ui.tr(dialog.kind === 1 ? "delete" : "close").toUpperCase()
            onClicked: { dialog.answered = true; dialog.close(); dialog.chosen(dialog.picked) }
        }
    }
}
