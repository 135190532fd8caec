import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common
import Qpos.Kitchen

CustomScaffold {
    id: screen
    property bool openedFromSettings: false
    readonly property bool wide: width > height
    readonly property real cardWidth: controller.cardWidthFor(width, Shell.isLargeScreen)

    KitchenController {
        id: controller
        service: KitchenServices
        session: SessionState
        shell: Shell
        openedFromSettings: screen.openedFromSettings
    }
    Component.onCompleted: controller.start()
    Component.onDestruction: controller.stop()
    StackView.onActivated: if (settingsVisited) { settingsVisited = false; controller.clearKitchen() }
    property bool settingsVisited: false

    header: AppBar {
        color: Ui.lightBar
        foreground: Ui.lightBarText
        height: 56
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 4
            anchors.rightMargin: 8
            spacing: 8
            ToolButton {
                visible: controller.canGoBack
                icon.source: Ui.icon("back")
                icon.color: Ui.primary
                onClicked: Shell.pop()
            }
            Label {
                visible: screen.wide
                text: controller.clockText
                font.pixelSize: Ui.base + 10
                font.bold: true
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: screen.wide ? Text.AlignHCenter : Text.AlignLeft
                text: Ui.tr(controller.showFinished ? "kdsFinished" : "kdsActive")
                color: controller.showFinished ? Ui.green : Ui.blue
                font.pixelSize: Ui.base + 4
                font.bold: true
                elide: Text.ElideRight
            }
            Label {
                visible: SessionState.training
                text: Ui.tr("training_mode")
                color: Ui.red
                font.pixelSize: Ui.base
            }
            FilledButton {
                objectName: "viewSwitch"
                text: Ui.tr(controller.showFinished ? "kds_show_active" : "kds_show_finished")
                font.pixelSize: Ui.base
                color: controller.showFinished ? Ui.blue : Ui.green
                onClicked: controller.toggleView()
            }
            ToolButton {
                visible: !screen.openedFromSettings
                icon.source: Ui.icon("settings")
                icon.color: Ui.primary
                onClicked: {
                    screen.settingsVisited = true
                    Shell.push(Screens.Settings, {})
                }
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Ui.pageBackground
    }

    Flickable {
        id: outer
        anchors.fill: parent
        contentWidth: width
        contentHeight: cardsFlow.implicitHeight + 24 + (Shell.isLargeScreen ? screen.height / 2 : 16)
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            id: vbar
            policy: ScrollBar.AsNeeded
            contentItem: Rectangle { implicitWidth: 8; radius: 4; color: Ui.scrollThumb; visible: vbar.size < 1.0 }
        }

        // Cards side by side as far as the screen is wide, then on the next row: none is cut off
        // at the right edge.
        Flow {
            id: cardsFlow
            objectName: "kitchenCards"
            x: Shell.isLargeScreen ? 12 : 20
            y: 12
            width: outer.width - 2 * x
            spacing: 12
            Repeater {
                model: controller.cards
                delegate: KitchenCardView {
                    width: screen.cardWidth
                    finishedView: controller.showFinished
                    onOrderTapped: position => controller.tapOrder(position)
                    onItemTapped: (card, position, item) => controller.tapOrderItem(card, position, item)
                }
            }
        }
    }

    // A finish taken back within a few seconds.
    Rectangle {
        objectName: "undoBar"
        visible: controller.undoShown
        anchors.bottom: parent.bottom
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottomMargin: 16
        width: Math.min(parent.width - 32, 480)
        height: 56
        radius: 8
        color: Ui.textDark
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 16
            anchors.rightMargin: 8
            Label {
                Layout.fillWidth: true
                text: Ui.tr("kdsFinished") + ": " + controller.undoText
                color: "white"
                font.pixelSize: Ui.base + 2
                elide: Text.ElideRight
            }
            FilledButton {
                objectName: "undoButton"
                text: Ui.tr("kds_undo")
                color: Ui.orange
                font.pixelSize: Ui.base + 2
                onClicked: controller.undo()
            }
        }
    }
}
