import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common

// The choice of language. "save" appears once a language was picked here; it loads the
// language, stores it and reports saved().
Dialog {
    id: dialog
    signal saved

    anchors.centerIn: parent
    modal: true
    width: Math.min(parent ? parent.width * 0.9 : 360, Ui.base * 24)
    padding: 16
    onAboutToShow: controller.localizations = Loc

    LanguageController {
        id: controller
        backend: Backend
        onSaved: {
            dialog.close()
            dialog.saved()
        }
    }

    header: RowLayout {
        spacing: 8
        Button {
            Layout.leftMargin: 16
            Layout.topMargin: 12
            flat: true
            enabled: false
            icon.source: Ui.icon("language")
            icon.color: Ui.primary
            Material.foreground: Ui.primary
        }
        Label {
            Layout.topMargin: 12
            text: Ui.tr("language")
            font.pixelSize: Ui.base + 4
            font.bold: true
        }
    }
    contentItem: ColumnLayout {
        spacing: 4
        Repeater {
            model: controller.names
            RadioDelegate {
                required property string modelData
                required property int index
                Layout.fillWidth: true
                text: modelData
                font.pixelSize: Ui.base + 2
                checked: controller.selected === index
                onClicked: controller.choose(index)
            }
        }
    }
    footer: RowLayout {
        spacing: 8
        Item { Layout.fillWidth: true }
        Button {
            flat: true
            text: Ui.tr("CANCEL").toUpperCase()
            Material.foreground: Ui.red
            onClicked: dialog.close()
        }
        FilledButton {
            Layout.rightMargin: 16
            visible: controller.chosen
            text: Ui.tr("save").toUpperCase()
            onClicked: controller.save()
        }
    }
}
