import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qpos.Common
import Qpos.Ordering

// A choice among cards (staff names): as many columns as whole 106-pixel steps fit.
Dialog {
    id: dialog
    property string heading
    property var labels: []
    property var keys: []
    property bool answered: false
    signal chosen(var value)
    signal cancelled()

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: parent ? parent.width * 0.9 : 400
    height: Math.min(parent ? parent.height * 0.8 : 400, implicitHeight)
    title: heading
    onAboutToShow: answered = false
    // {title, labels, keys}
    function ask(args) {
        heading = args.title || ""
        labels = args.labels || []
        keys = args.keys || []
        open()
    }
    onClosed: if (!answered) cancelled()

    contentItem: GridView {
        id: grid
        implicitHeight: contentHeight
        clip: true
        readonly property int columns: Math.max(1, Math.floor(width / 106))
        cellWidth: width / columns
        cellHeight: 96
        model: dialog.labels.length
        delegate: Item {
            id: cell
            required property int index
            width: grid.cellWidth
            height: grid.cellHeight
            Rectangle {
                objectName: "card_" + cell.index
                anchors.fill: parent
                anchors.margins: 4
                radius: Ui.radius
                color: Ui.primary
                Label {
                    anchors.fill: parent
                    anchors.margins: 6
                    text: dialog.labels[cell.index]
                    color: "white"
                    font.pixelSize: Ui.base
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    wrapMode: Text.Wrap
                    elide: Text.ElideRight
                }
                TapHandler {
                    onTapped: { dialog.answered = true; dialog.close(); dialog.chosen(dialog.keys[cell.index]) }
                }
            }
        }
    }
    footer: DialogButtonBox {
        Button {
            flat: true
            text: Ui.tr("CANCEL").toUpperCase()
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
    }
}
