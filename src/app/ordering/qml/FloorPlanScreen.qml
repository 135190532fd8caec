import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common
import Qpos.Ordering

CustomScaffold {
    id: screen

    FloorPlanController {
        id: controller
        backend: Backend
        session: SessionState
        service: FloorServices
        shell: Shell
        onOrderChoiceRequested: labels => {
            choice.labels = labels
            choice.open()
        }
        onNewBillConfirmRequested: newBill.open()
    }
    Component.onCompleted: controller.start()
    Component.onDestruction: controller.stop()
    StackView.onActivated: controller.refreshTiles()

    header: AppBar {
        height: Math.max(48, logo.height + 12)
        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 4
            spacing: 8
            Image {
                id: logo
                Layout.preferredHeight: Math.max(10, Math.min(screen.height * 0.08, 56))
                Layout.preferredWidth: Layout.preferredHeight
                source: Ui.image("pos-logo")
                sourceSize: Qt.size(128, 128)
            }
            LoadingPicture {
                visible: controller.fetching
                size: 28
            }
            ConnectionDot {}
            Item { Layout.fillWidth: true }
            ToolButton {
                objectName: "quickBill"
                visible: Shell.isLargeScreen
                text: Ui.tr("quick_bill").toUpperCase()
                font.pixelSize: Ui.base
                onClicked: controller.tapQuickBill()
                onPressAndHold: controller.longPressQuickBill()
            }
            ToolButton {
                visible: Shell.isLargeScreen
                text: Ui.tr("reload").toUpperCase()
                font.pixelSize: Ui.base
                onClicked: controller.reload()
            }
            ToolButton {
                visible: Shell.isLargeScreen
                text: Ui.tr("this_lang")
                font.pixelSize: Ui.base
                icon.source: Ui.icon("language")
                icon.color: "white"
                onClicked: languageDialog.open()
            }
            ToolButton {
                objectName: "readyNotices"
                icon.source: Ui.icon("bell")
                icon.color: "white"
                text: Ready.count > 0 ? String(Ready.count) : ""
                font.pixelSize: Ui.base
                font.bold: true
                Accessible.name: Ui.tr("ready_notices")
                onClicked: {
                    Ready.seen()
                    Shell.push("NotificationScreen", {})
                }
            }
            ToolButton {
                icon.source: Ui.icon("settings")
                icon.color: "white"
                onClicked: Shell.push(Screens.Settings, {})
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        // Areas.
        ListView {
            id: areaBar
            Layout.fillWidth: true
            Layout.preferredHeight: 52
            orientation: ListView.Horizontal
            boundsBehavior: Flickable.StopAtBounds
            clip: true
            model: controller.areaNames
            currentIndex: controller.selectedArea
            delegate: ItemDelegate {
                required property string modelData
                required property int index
                readonly property bool selected: index === controller.selectedArea
                width: Math.max(implicitWidth, Shell.isLargeScreen ? 60 : screen.width * 0.3)
                height: areaBar.height
                text: modelData
                font.pixelSize: Ui.base + 2
                font.bold: selected
                Material.foreground: selected ? Ui.primary : Ui.textMuted
                background: Rectangle {
                    color: parent.selected ? Ui.selectedTab : "transparent"
                    Rectangle {
                        anchors.bottom: parent.bottom
                        width: parent.width
                        height: 3
                        visible: parent.parent.selected
                        color: Ui.primary
                    }
                }
                onClicked: controller.selectArea(index)
            }
            footer: ItemDelegate {
                visible: controller.moving
                height: areaBar.height
                text: controller.movingTableName
                icon.source: Ui.icon("swap")
                icon.color: Ui.orange
                font.pixelSize: Ui.base + 2
                onClicked: controller.refreshTiles()
            }
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: Ui.rule
        }

        // The tiles are only as fresh as the last poll the server answered.
        Rectangle {
            objectName: "serverUnreachableBanner"
            Layout.fillWidth: true
            Layout.preferredHeight: bannerText.implicitHeight + 16
            visible: controller.serverUnreachable
            color: Ui.red
            Label {
                id: bannerText
                anchors.fill: parent
                anchors.margins: 8
                verticalAlignment: Text.AlignVCenter
                text: Ui.tr("server_unreachable_tables_as_of").arg(controller.tablesAsOf)
                color: "white"
                font.pixelSize: Ui.base + 2
                font.bold: true
                wrapMode: Text.Wrap
            }
        }

        // Heading.
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: 12
            Label {
                text: Ui.tr("plese_select_table")
                font.pixelSize: Ui.base + 4
                font.bold: true
            }
            Label {
                visible: SessionState.training
                text: "(" + Ui.tr("training_mode") + ")"
                color: Ui.red
                font.pixelSize: Ui.base + 2
            }
            Item { Layout.fillWidth: true }
            ReloadButton {
                visible: !Shell.isLargeScreen
                busy: controller.fetching
                size: Ui.base + 6
                onClicked: controller.reload()
            }
        }

        // Tables.
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            GridView {
                id: grid
                objectName: "tableGrid"
                anchors.fill: parent
                anchors.leftMargin: (width - Math.max(1, Math.floor(width / 86)) * 86) / 2
                visible: count > 0
                cellWidth: 86
                cellHeight: 86
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                model: controller.tiles
                reuseItems: true
                delegate: TableTile {
                    onTapped: {
                        Ready.tableOpened(label)
                        controller.tapTable(index)
                    }
                    onLongPressed: controller.longPressTable(index)
                }
            }
            Label {
                anchors.centerIn: parent
                visible: controller.tableListShown && grid.count === 0
                text: Ui.tr("empty")
                font.pixelSize: Ui.base + 4
                color: Ui.grey
            }
            Processing {
                anchors.fill: parent
                visible: !controller.tableListShown && !controller.loaded
                title: Ui.tr("loading")
            }
            ErrorPanel {
                anchors.fill: parent
                visible: !controller.tableListShown && controller.loaded
                onActed: controller.reload()
            }
        }

        Label {
            Layout.alignment: Qt.AlignRight
            Layout.margins: 6
            text: Shell.versionText
            color: Ui.grey
            font.pixelSize: 12
        }
    }

    LanguageDialog { id: languageDialog }

    // The server cannot be reached and this device holds no copy of an occupied table's bill.
    // Made when first asked for: built while the screen has no size yet, its long wrapped text
    // made a binding loop on the dialog's height.
    Loader {
        id: newBill
        anchors.fill: parent  // the dialog centres on its parent
        active: false
        sourceComponent: ConfirmDialog {
            key: "table_occupied_no_copy"
            onFinished: result => controller.confirmNewBill(result === true)
        }
        function open() {
            active = true
            item.open()
        }
    }

    // Several open orders on one table: which one, or a new one.
    Dialog {
        id: choice
        property var labels: []
        anchors.centerIn: parent
        modal: true
        width: Math.min(screen.width * 0.9, Ui.base * 30)
        height: Math.min(screen.height * 0.8, implicitHeight)
        title: Ui.tr("orderlist")
        onRejected: controller.cancelChoice()
        contentItem: ListView {
            implicitHeight: contentHeight
            clip: true
            model: choice.labels
            delegate: ItemDelegate {
                required property string modelData
                required property int index
                width: ListView.view.width
                text: modelData
                font.pixelSize: Ui.base + 2
                onClicked: {
                    choice.close()
                    controller.chooseOrder(index)
                }
            }
        }
        footer: RowLayout {
            FilledButton {
                Layout.fillWidth: true
                Layout.margins: 12
                text: Ui.tr("new_order").toUpperCase()
                onClicked: {
                    choice.close()
                    controller.chooseNewOrder()
                }
            }
        }
    }
}
