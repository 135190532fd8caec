import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common

// The single and the multiple choice: a sheet at the bottom, at most half the screen high.
// Single: a tap on a row chooses its key. Multiple: rows toggle, "confirm" passes the keys in
// the order they were ticked.
Dialog {
    id: sheet
    property bool multiple: false
    property string heading
    property var labels: []
    property var keys: []
    property var ticked: []
    property bool answered: false
    signal chosen(var value)
    signal cancelled()

    parent: Overlay.overlay
    modal: true
    width: parent ? parent.width : 400
    height: Math.min(parent ? parent.height * 0.5 : 400, implicitHeight)
    y: parent ? parent.height - height : 0
    padding: 0
    topPadding: Ui.spacing
    onAboutToShow: { ticked = []; answered = false }
    onClosed: if (!answered) cancelled()

    function isTicked(key) { return ticked.indexOf(key) >= 0 }
    function toggle(key) {
        const t = ticked.slice()
        const at = t.indexOf(key)
        if (at >= 0) t.splice(at, 1); else t.push(key)
        ticked = t
    }
    // Single and Multi: {title, labels, keys}.
    function ask(args, dialog) {
        multiple = dialog === Dialogs.Multi
        heading = args.title || ""
        labels = args.labels || []
        keys = args.keys || []
        open()
    }
    function finish(value) { answered = true; close(); chosen(value) }

    header: Label {
        visible: sheet.heading !== ""
        text: sheet.heading
        padding: Ui.spacing * 1.5
        font.pixelSize: Ui.base + 2
        font.bold: true
        elide: Text.ElideRight
    }
    contentItem: ListView {
        id: list
        implicitHeight: contentHeight
        clip: true
        model: sheet.labels.length
        delegate: ItemDelegate {
            id: row
            required property int index
            objectName: "choice_" + index
            width: ListView.view.width
            height: Math.max(Ui.touch, rowText.implicitHeight + 16)
            contentItem: RowLayout {
                spacing: Ui.spacing
                CheckBox {
                    visible: sheet.multiple
                    checked: sheet.isTicked(sheet.keys[row.index])
                    onClicked: sheet.toggle(sheet.keys[row.index])
                }
                Label {
                    id: rowText
                    Layout.fillWidth: true
                    text: sheet.labels[row.index]
                    font.pixelSize: Ui.base + 1
                    wrapMode: Text.Wrap
                }
            }
            onClicked: sheet.multiple ? sheet.toggle(sheet.keys[index]) : sheet.finish(sheet.keys[index])
        }
    }
    footer: RowLayout {
        spacing: Ui.spacing
        Item { Layout.fillWidth: true }
        Button {
            objectName: "choiceCancel"
            flat: true
            text: Ui.tr("CANCEL").toUpperCase()
            Material.foreground: sheet.multiple ? Ui.red : Ui.primary
            onClicked: sheet.close()
        }
        FilledButton {
            objectName: "choiceConfirm"
            visible: sheet.multiple
            Layout.rightMargin: Ui.spacing * 2
            text: Ui.tr("confirm").toUpperCase()
            onClicked: sheet.finish(sheet.ticked)
        }
    }
}
