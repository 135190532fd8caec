import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common
import Qpos.Ordering
import Qpos.Printers

// Where one order is edited and sent: the catalogue and the cart side by side in landscape,
// one at a time in portrait.
CustomScaffold {
    id: screen
    property string tableComment
    readonly property bool landscape: width > height

    OrderMenuController {
        id: controller
        objectName: "orderMenuController"
        backend: Backend
        session: SessionState
        shell: Shell
        cart: Services.cart
        catalog: Services.catalog
        sender: Services.sender
        printers: Services.printers
        landscape: screen.landscape
    }
    Component.onCompleted: controller.start()
    Component.onDestruction: controller.stop()

    header: AppBar {
        height: Ui.large_screen ? Math.max(Ui.touch, logo.height + 12) : Math.max(Ui.touch, logo.height + 12) * 2
        ColumnLayout {
            anchors.fill: parent
            spacing: 0
            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: Math.max(Ui.touch, logo.height + 12)
                Layout.leftMargin: Ui.spacing
                Layout.rightMargin: 4
                spacing: Ui.spacing
                Image {
                    id: logo
                    objectName: "menuLogo"
                    Layout.preferredHeight: Math.max(10, Math.min(screen.height * 0.08, 48))
                    Layout.preferredWidth: Layout.preferredHeight
                    source: Ui.image("pos-logo")
                    sourceSize: Qt.size(128, 128)
                    TapHandler { onTapped: controller.leave() }
                }
                Label {
                    Layout.fillWidth: true
                    text: controller.title
                    color: "white"
                    font.pixelSize: Ui.base + 2
                    font.bold: true
                    elide: Text.ElideRight
                }
                LoadingPicture { visible: controller.busy && Ui.large_screen; size: 28 }
                ConnectionDot {}
                ToolButton {
                    objectName: "moveTable"
                    visible: Ui.large_screen
                    text: Ui.tr("move_table").toUpperCase()
                    font.pixelSize: Ui.base
                    onClicked: controller.moveTable()
                }
                ToolButton {
                    objectName: "floorPlanButton"
                    visible: Ui.large_screen
                    text: Ui.tr("floor_plan").toUpperCase()
                    font.pixelSize: Ui.base
                    onClicked: controller.leave()
                }
                ToolButton {
                    visible: Ui.large_screen
                    text: Ui.tr("this_lang")
                    font.pixelSize: Ui.base
                    icon.source: Ui.icon("language")
                    icon.color: "white"
                    onClicked: languageDialog.open()
                }
                ToolButton {
                    icon.source: Ui.icon("settings")
                    icon.color: "white"
                    onClicked: Shell.push(Screens.Settings, {})
                }
            }
            RowLayout {
                visible: !Ui.large_screen
                Layout.fillWidth: true
                Layout.preferredHeight: Ui.touch
                spacing: Ui.spacing
                ToolButton {
                    objectName: "menuBack"
                    icon.source: Ui.icon("back")
                    icon.color: "white"
                    onClicked: controller.back()
                }
                Item { Layout.fillWidth: true }
                ToolButton {
                    objectName: "moveTableSmall"
                    text: Ui.tr("move_table").toUpperCase()
                    font.pixelSize: Ui.base
                    onClicked: controller.moveTable()
                }
                ReloadButton {
                    size: 28
                    busy: controller.busy
                    onClicked: controller.reload()
                }
            }
        }
    }

    LanguageDialog { id: languageDialog }

    // Above the menu on large screens: the staff and comment box, and reload in landscape.
    component CommentBar: RowLayout {
        spacing: Ui.spacing
        RoundIconButton {
            implicitWidth: Ui.touch; implicitHeight: Ui.touch
            icon.source: Ui.icon("person"); icon.color: "white"
            color: Ui.primary
            onClicked: controller.chooseStaff()
        }
        Rectangle {
            objectName: "commentBox"
            Layout.preferredWidth: Math.max(145, screen.width * 0.1)
            Layout.fillWidth: true
            Layout.preferredHeight: Ui.touch - 8
            radius: Ui.radius
            border.color: Ui.divider
            Label {
                anchors.fill: parent
                anchors.margins: Ui.spacing
                text: controller.comment
                verticalAlignment: Text.AlignVCenter
                font.pixelSize: Ui.base
                elide: Text.ElideRight
            }
            TapHandler { onTapped: controller.chooseStaff() }
        }
        ToolButton {
            visible: controller.comment.length > 3
            icon.source: Ui.icon("close"); icon.color: Ui.grey
            onClicked: controller.clearComment()
        }
        Button {
            visible: screen.landscape
            flat: true
            text: Ui.tr("reload").toUpperCase()
            font.pixelSize: Ui.base
            onClicked: controller.reload()
        }
    }

    RowLayout {
        anchors.fill: parent
        spacing: 0
        CartPanel {
            objectName: "cartPanel"
            controller: controller
            visible: screen.landscape || controller.cartShown
            Layout.fillHeight: true
            Layout.preferredWidth: screen.landscape ? screen.width * 0.3 : screen.width
            Layout.fillWidth: !screen.landscape
        }
        Rectangle { visible: screen.landscape; Layout.fillHeight: true; width: 1; color: Ui.divider }
        ColumnLayout {
            visible: screen.landscape || !controller.cartShown
            Layout.fillWidth: true
            Layout.fillHeight: true
            spacing: 0
            CommentBar {
                visible: Ui.large_screen && controller.menuMode !== 2 && controller.state === 1
                Layout.fillWidth: true
                Layout.margins: Ui.spacing
            }
            CatalogView {
                objectName: "catalogView"
                controller: controller
                screenWidth: screen.width
                Layout.fillWidth: true
                Layout.fillHeight: true
            }
        }
    }

    // Swipes between the cart and the menu (portrait), and back through the menu (landscape).
    DragHandler {
        target: null
        xAxis.enabled: true
        yAxis.enabled: false
        onActiveChanged: if (!active) controller.swipe(centroid.velocity.x / 20)
    }

    floatingAction: RoundIconButton {
        objectName: "cartFab"
        visible: !screen.landscape && !controller.cartShown
        implicitWidth: 64; implicitHeight: 64
        icon.source: Ui.icon("cart"); icon.color: "white"
        color: Ui.primary
        onClicked: controller.showCart()
        Rectangle {
            visible: controller.totalQty > 0
            anchors.right: parent.right
            anchors.top: parent.top
            width: Math.max(22, qty.implicitWidth + 10); height: 22; radius: 11
            color: Ui.red
            Label { id: qty; anchors.centerIn: parent; text: controller.totalQty; color: "white"; font.pixelSize: 12; font.bold: true }
        }
    }

    // The dialogs the controller asks for; each answers once or is dismissed.
    DialogHost {
        controller: controller
        dialogs: ({
            [Dialogs.Single]: choiceSheet, [Dialogs.Multi]: choiceSheet, [Dialogs.Cards]: cardChoice,
            [Dialogs.Reason]: reasonDialog, [Dialogs.Confirm]: confirmDialog, [Dialogs.Note]: noteDialog,
            [Dialogs.Number]: numberDialog, [Dialogs.ChangeTable]: changeTable,
            [Dialogs.NoPrinter]: noPrinter, [Dialogs.OrderList]: orderList,
            [Dialogs.PrinterError]: printerError
        })
    }
    Component { id: choiceSheet; ChoiceSheet { objectName: "choiceSheet" } }
    Component { id: cardChoice; CardChoiceDialog { objectName: "cardChoice" } }
    Component { id: reasonDialog; RemoveReasonDialog { objectName: "reasonDialog" } }
    Component { id: confirmDialog; ConfirmDialog { objectName: "confirmDialog" } }
    Component { id: noteDialog; NoteInputDialog { objectName: "noteDialog" } }
    Component { id: numberDialog; NumberInputDialog { objectName: "numberDialog" } }
    Component { id: changeTable; ChangeTableDialog { objectName: "changeTableDialog" } }
    Component { id: noPrinter; PrinterDialog { objectName: "noPrinterDialog" } }
    Component {
        id: orderList
        OrderListDialog {
            objectName: "orderListDialog"
            lines: controller.lines
            report: controller.report
            onPrintRequested: controller.print()
        }
    }
    Component { id: printerError; PrinterErrorDialog { objectName: "printerErrorDialog" } }
}
