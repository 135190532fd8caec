import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common
import Qpos.Ordering

// The chosen cart line: picture, name and total (the price can be edited by a manager when
// the shop allows it), description, quantity, options and the note for the kitchen.
Flickable {
    id: sheetView
    required property OrderMenuController controller
    property var failedPictures: ({})
    readonly property var sheet: controller.sheet

    contentHeight: column.implicitHeight + Ui.spacingLarge
    clip: true
    ScrollBar.vertical: ScrollBar { width: 8 }

    ColumnLayout {
        id: column
        width: sheetView.width
        spacing: Ui.spacing

        Item {
            Layout.fillWidth: true
            Layout.preferredHeight: noteField.activeFocus ? 0 : sheetView.height * 0.3
            visible: !noteField.activeFocus
            Image {
                anchors.fill: parent
                asynchronous: true
                fillMode: Image.PreserveAspectCrop
                sourceSize.width: 600
                source: (sheetView.sheet.picture || "") === "" ? Ui.image("empty_pic") : sheetView.sheet.picture
                onStatusChanged: if (status === Image.Error) source = Ui.image("empty_pic")
            }
            RoundIconButton {
                objectName: "sheetBack"
                visible: Ui.large_screen
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.margins: Ui.spacing
                icon.source: Ui.icon("back")
                icon.color: "white"
                color: Ui.shade
                onClicked: sheetView.controller.setMenuMode(sheetView.controller.categoryName !== "" ? 1 : 0)
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.leftMargin: Ui.spacingLarge
            Layout.rightMargin: Ui.spacingLarge
            Label {
                Layout.fillWidth: true
                text: sheetView.sheet.name || ""
                font.pixelSize: Ui.large
                font.bold: true
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
            Label {
                objectName: "sheetTotal"
                text: sheetView.sheet.total || ""
                font.pixelSize: Ui.large
                color: Ui.total
                TapHandler {
                    enabled: sheetView.sheet.priceEditable === true
                    onTapped: sheetView.controller.editSheetPrice()
                }
            }
            Image {
                visible: sheetView.sheet.priceEditable === true
                width: 20; height: 20
                source: Ui.icon("edit")
                sourceSize: Qt.size(40, 40)
                Rectangle { anchors.fill: parent; z: -1; radius: 10; color: Ui.grey }
            }
        }
        Label {
            Layout.leftMargin: Ui.spacingLarge
            text: Ui.tr("description")
            font.bold: true
            font.pixelSize: Ui.base
        }
        Label {
            Layout.fillWidth: true
            Layout.leftMargin: Ui.spacingLarge
            Layout.rightMargin: Ui.spacingLarge
            text: sheetView.sheet.desc || "-"
            color: Ui.grey
            font.pixelSize: Ui.base
            wrapMode: Text.Wrap
        }
        RowLayout {
            visible: (sheetView.sheet.unitPrice || "") !== ""
            Layout.leftMargin: Ui.spacingLarge
            Label { text: Ui.tr("price"); font.bold: true; font.pixelSize: Ui.base }
            Label { text: sheetView.sheet.unitPrice || ""; font.pixelSize: Ui.base }
        }
        RowLayout {
            Layout.leftMargin: Ui.spacingLarge
            spacing: Ui.spacingLarge
            Label { text: Ui.tr("quantity"); font.bold: true; font.pixelSize: Ui.base }
            RoundIconButton {
                objectName: "sheetMinus"
                implicitWidth: Ui.touch
                implicitHeight: Ui.touch
                icon.source: Ui.icon("minus")
                icon.color: "white"
                color: Ui.primary
                onClicked: sheetView.controller.sheetStep(false)
            }
            Label {
                objectName: "sheetQty"
                text: sheetView.sheet.qty || ""
                font.pixelSize: Ui.large + 2
                font.bold: true
            }
            RoundIconButton {
                objectName: "sheetPlus"
                implicitWidth: Ui.touch
                implicitHeight: Ui.touch
                icon.source: Ui.icon("plus")
                icon.color: "white"
                color: Ui.primary
                onClicked: sheetView.controller.sheetStep(true)
            }
        }
        Label {
            visible: (sheetView.sheet.options || []).length > 0
            Layout.leftMargin: Ui.spacingLarge
            text: Ui.tr("options")
            font.bold: true
            font.pixelSize: Ui.base
        }
        Repeater {
            model: sheetView.sheet.options || []
            delegate: ColumnLayout {
                id: optionRow
                required property var modelData
                required property int index
                Layout.fillWidth: true
                Layout.leftMargin: Ui.spacing
                Layout.rightMargin: Ui.spacingLarge
                spacing: 0
                Label {
                    // The name of a set of options, above its first option.
                    visible: optionRow.modelData.header !== ""
                    Layout.leftMargin: Ui.spacing
                    Layout.topMargin: Ui.spacing
                    text: optionRow.modelData.header
                    color: Ui.textMuted
                    font.pixelSize: Ui.base
                }
                RowLayout {
                    Layout.fillWidth: true
                    CheckBox {
                        visible: optionRow.modelData.multi === true
                        checked: optionRow.modelData.checked
                        onClicked: sheetView.controller.setSheetOption(optionRow.index, checked)
                    }
                    RadioButton {
                        visible: optionRow.modelData.multi !== true
                        checked: optionRow.modelData.checked
                        autoExclusive: false
                        onClicked: sheetView.controller.setSheetOption(optionRow.index, true)
                    }
                    Label {
                        Layout.fillWidth: true
                        text: optionRow.modelData.name + " " + optionRow.modelData.price
                        font.pixelSize: Ui.base
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        TapHandler {
                            onTapped: sheetView.controller.setSheetOption(optionRow.index,
                                          optionRow.modelData.multi === true ? !optionRow.modelData.chosen : true)
                        }
                    }
                }
            }
        }
        Label {
            Layout.leftMargin: Ui.spacingLarge
            text: Ui.tr("note")
            font.bold: true
            font.pixelSize: Ui.base
        }
        TextArea {
            id: noteField
            objectName: "sheetNote"
            Layout.fillWidth: true
            Layout.leftMargin: Ui.spacingLarge
            Layout.rightMargin: Ui.spacingLarge
            Layout.preferredHeight: 96
            placeholderText: Ui.tr("write_a_note")
            wrapMode: TextEdit.Wrap
            font.pixelSize: Ui.base
            text: sheetView.sheet.note || ""
            onTextChanged: if (activeFocus) sheetView.controller.setSheetNote(text)
        }
        FilledButton {
            objectName: "sheetDelete"
            visible: sheetView.controller.markedZero
            Layout.fillWidth: true
            Layout.leftMargin: Ui.spacingLarge
            Layout.rightMargin: Ui.spacingLarge
            Layout.preferredHeight: Ui.touch
            color: Ui.red
            text: Ui.tr("delete").toUpperCase()
            onClicked: sheetView.controller.removeSelected()
        }
    }
}
