import QtQuick
import Qpos.Common
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts

// Asks to confirm the text of a translation key. finished(true) for "confirm",
// finished(false) for "CANCEL", finished(undefined) when dismissed otherwise; for a DialogHost
// also chosen(true) for "confirm" and cancelled() for the rest.
Dialog {
    id: dialog
    property string key
    property var answer: undefined
    signal finished(var result)
    signal chosen(var value)
    signal cancelled()

    anchors.centerIn: parent
    modal: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(parent ? parent.width * 0.9 : 420, Ui.base * 28)
    title: Ui.tr("confirm")
    font.pixelSize: Ui.base + 4
    onAboutToShow: answer = undefined
    onClosed: {
        finished(answer)
        if (answer === true) chosen(true); else cancelled()
    }
    // {key}
    function ask(args) { key = args.key || ""; open() }

    contentItem: Label {
        text: Ui.tr(dialog.key)
        font.pixelSize: Ui.base + 2
        wrapMode: Text.Wrap
    }
    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        Button {
            flat: true
            text: Ui.tr("CANCEL")
            Material.foreground: Ui.red
            onClicked: { dialog.answer = false; dialog.close() }
        }
        FilledButton {
            Layout.rightMargin: 16
            Layout.bottomMargin: 8
            text: Ui.tr("confirm").toUpperCase()
            color: Ui.blue
            onClicked: { dialog.answer = true; dialog.close() }
        }
    }
}
