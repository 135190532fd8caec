import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Qpos.Common
import Qpos.Ordering

// The order as a receipt preview, and its print. Until the on-screen receipt exists it shows the
// lines and the total the cart panel shows.
Dialog {
    id: dialog
    property var lines: null
    property var report: ({})
    signal printRequested()
    signal chosen(var value)
    signal cancelled()

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min(parent ? parent.width * 0.9 : 400, 460)
    height: Math.min(parent ? parent.height * 0.85 : 600, implicitHeight)
    title: Ui.tr("orderlist")
    function ask() { open() }
    onClosed: cancelled()

    contentItem: ColumnLayout {
        spacing: 4
        ListView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            implicitHeight: contentHeight
            clip: true
            model: dialog.lines
            delegate: RowLayout {
                required property string name
                required property int qty
                required property string price
                width: ListView.view.width
                Label { text: qty + "x"; font.pixelSize: Ui.base }
                Label { Layout.fillWidth: true; text: name; wrapMode: Text.Wrap; font.pixelSize: Ui.base }
                Label { text: price; font.pixelSize: Ui.base }
            }
        }
        RowLayout {
            Label { Layout.fillWidth: true; text: Ui.tr("total"); font.bold: true; font.pixelSize: Ui.base + 2 }
            Label { text: dialog.report.total || ""; font.bold: true; font.pixelSize: Ui.base + 2 }
        }
    }
    footer: RowLayout {
        spacing: Ui.spacing
        Item { Layout.fillWidth: true }
        Button {
            flat: true
            text: "Cancel"
            onClicked: dialog.close()
        }
        FilledButton {
            objectName: "orderListPrint"
            Layout.rightMargin: Ui.spacing * 2
            Layout.bottomMargin: Ui.spacing
            text: "Print"
            icon.source: Ui.icon("print")
            onClicked: { dialog.printRequested(); dialog.close() }
        }
    }
}
