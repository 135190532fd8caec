import QtQuick
import Qpos.Common
import Qpos.Kitchen
import QtQuick.Controls
import QtQuick.Layouts

// One order on the kitchen display: a header (table, time, comment) and its lines. Done
// lines are green and struck through.
Rectangle {
    id: card
    required property int index
    required property int position
    required property string tableLine
    required property string timeLine
    required property var items
    required property int waited
    required property bool late
    property bool finishedView: false
    signal orderTapped(int position)
    signal itemTapped(int card, int position, int item)

    height: content.implicitHeight
    radius: 10
    color: Ui.card
    border.color: Ui.rule
    clip: true

    Column {
        id: content
        width: parent.width

        Rectangle {
            width: parent.width
            height: headerColumn.implicitHeight + 16
            color: card.finishedView ? Ui.kitchenHeadDone : Ui.kitchenHead
            radius: 10
            Column {
                id: headerColumn
                x: 10
                y: 8
                width: parent.width - 20
                // Wrapped, never cut: on a narrow card the table's name is the part that matters.
                Label {
                    width: parent.width
                    text: card.tableLine
                    font.pixelSize: Ui.base + 6
                    font.bold: true
                    wrapMode: Text.Wrap
                }
                RowLayout {
                    width: parent.width
                    Label {
                        Layout.fillWidth: true
                        text: card.timeLine
                        font.pixelSize: Ui.base + 2
                        elide: Text.ElideRight
                    }
                    // Minutes the order has waited, red once it is late.
                    Label {
                        objectName: "waited"
                        text: card.waited + " " + Ui.tr("kds_minutes")
                        font.pixelSize: Ui.base + 2
                        font.bold: card.late
                        color: card.late ? Ui.red : Ui.textDark
                    }
                }
            }
            TapHandler { onTapped: card.orderTapped(card.position) }
        }

        Repeater {
            model: card.items
            delegate: Item {
                id: lineView
                required property var modelData
                readonly property bool done: modelData.done
                width: content.width
                height: lines.implicitHeight + 12
                Column {
                    id: lines
                    x: 10
                    y: 6
                    width: parent.width - 20
                    Label {
                        width: parent.width
                        text: modelData.text
                        wrapMode: Text.Wrap
                        font.pixelSize: Ui.base + 4
                        font.strikeout: modelData.done
                        color: modelData.done ? Ui.green : "black"
                    }
                    Repeater {
                        model: modelData.options
                        delegate: Label {
                            required property string modelData
                            x: 16
                            width: lines.width - 16
                            text: modelData
                            wrapMode: Text.Wrap
                            font.pixelSize: Ui.base + 2
                            font.strikeout: lineView.done
                            color: lineView.done ? Ui.green : "black"
                        }
                    }
                    Label {
                        x: 16
                        width: parent.width - 16
                        visible: modelData.note !== ""
                        text: modelData.note
                        wrapMode: Text.Wrap
                        font.pixelSize: Ui.base + 2
                        font.italic: true
                        font.strikeout: modelData.done
                        color: modelData.done ? Ui.green : Ui.red
                    }
                }
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: Ui.divider
                }
                TapHandler { onTapped: card.itemTapped(card.index, card.position, modelData.index) }
            }
        }
    }
}
