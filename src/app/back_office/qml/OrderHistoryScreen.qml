import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common
import Qpos.BackOffice

// The order history ("finance"): the filter summary or the number search, the list of orders
// and, on a large screen, the chosen order's detail beside it.
CustomScaffold {
    id: page

    OrderHistoryController {
        id: controller
        objectName: "historyController"
        service: BackOffice.service
        session: SessionState
        shell: Shell
        largeScreen: page.width + page.height > 1500
        onDetailRequested: Shell.push(Screens.OrderDetail, { detail: controller.detail })
    }
    Component.onCompleted: controller.start()

    header: AppBar {
        RowLayout {
            anchors.fill: parent
            ToolButton {
                icon.source: Ui.icon("back")
                icon.color: "white"
                onClicked: Shell.pop()
            }
            Label {
                Layout.fillWidth: true
                text: Ui.tr("finance")
                color: "white"
                font.pixelSize: Ui.base + 4
                font.bold: true
            }
        }
    }

    Label {
        anchors.centerIn: parent
        visible: !controller.allowed
        text: Ui.tr("no_permission")
        font.pixelSize: Ui.base + 2
        color: Ui.grey
    }
    StateView {
        anchors.fill: parent
        visible: controller.allowed && !controller.ready
    }

    ColumnLayout {
        anchors.fill: parent
        visible: controller.allowed && controller.ready
        spacing: 0
        RowLayout {
            Layout.fillWidth: true
            Layout.margins: Ui.spacing
            spacing: Ui.spacing
            Rectangle {
                objectName: "filterSummary"
                visible: !controller.searchMode
                Layout.fillWidth: true
                implicitHeight: Ui.touch
                radius: Ui.radius
                color: Ui.panel
                border.color: Ui.divider
                Flickable {
                    anchors.fill: parent
                    anchors.margins: Ui.spacing
                    contentWidth: summaryText.implicitWidth
                    flickableDirection: Flickable.HorizontalFlick
                    clip: true
                    Label {
                        id: summaryText
                        height: parent.height
                        verticalAlignment: Text.AlignVCenter
                        text: controller.summary
                        font.pixelSize: Ui.base
                    }
                    TapHandler { onTapped: page.openFilter() }
                }
            }
            RoundIconButton {
                objectName: "searchButton"
                visible: !controller.searchMode
                icon.source: Ui.icon("search")
                onClicked: { controller.openSearch(); searchField.forceActiveFocus() }
            }
            TextField {
                id: searchField
                objectName: "searchField"
                visible: controller.searchMode
                Layout.fillWidth: true
                placeholderText: Ui.tr("search")
                inputMethodHints: Qt.ImhDigitsOnly
                validator: RegularExpressionValidator { regularExpression: /[0-9]{0,5}/ }
                maximumLength: 5
                leftPadding: Ui.touch * 0.8
                font.pixelSize: Ui.base + 2
                onTextChanged: controller.setSearchText(text)
                Image {
                    anchors.left: parent.left
                    anchors.leftMargin: Ui.spacing
                    anchors.verticalCenter: parent.verticalCenter
                    source: Ui.icon("search")
                    sourceSize.width: Ui.base * 1.4
                    sourceSize.height: Ui.base * 1.4
                }
            }
            ToolButton {
                objectName: "searchClose"
                visible: controller.searchMode
                icon.source: Ui.icon("close")
                onClicked: { controller.closeSearch(); searchField.text = "" }
            }
        }
        StateView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: controller.reloading
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.fillHeight: true
            visible: !controller.reloading
            spacing: 0
            ListView {
                id: list
                objectName: "historyList"
                Layout.fillHeight: true
                Layout.preferredWidth: controller.largeScreen ? page.width / 4 : page.width
                Layout.fillWidth: !controller.largeScreen
                clip: true
                model: controller.rows
                spacing: 4
                ScrollBar.vertical: ScrollBar {}
                onContentYChanged: {
                    const extent = contentHeight - height
                    if (extent > 0)
                        controller.scrolled((contentY - originY) / extent)
                }
                delegate: Rectangle {
                    id: entry
                    required property int index
                    required property string title
                    required property string total
                    required property string names
                    required property bool active
                    required property bool selected
                    objectName: "historyRow_" + index
                    width: ListView.view.width
                    implicitHeight: rowColumn.implicitHeight + Ui.spacing * 2
                    color: active ? Qt.rgba(Ui.red.r, Ui.red.g, Ui.red.b, 0.12) : Qt.rgba(Ui.green.r, Ui.green.g, Ui.green.b, 0.14)
                    border.color: selected ? Ui.red : "transparent"
                    border.width: 2
                    ColumnLayout {
                        id: rowColumn
                        anchors.fill: parent
                        anchors.margins: Ui.spacing
                        spacing: 2
                        RowLayout {
                            Layout.fillWidth: true
                            Label { Layout.fillWidth: true; text: entry.title; elide: Text.ElideRight; font.pixelSize: Ui.base; font.bold: true }
                            Label { text: entry.total; font.pixelSize: Ui.base }
                        }
                        Label { Layout.fillWidth: true; text: entry.names; elide: Text.ElideRight; font.pixelSize: Ui.base - 1; color: Ui.grey }
                    }
                    TapHandler { onTapped: controller.tap(controller.rows.get(entry.index).index) }
                }
                footer: Item {
                    width: ListView.view ? ListView.view.width : 0
                    height: controller.loading ? Ui.large + 30 : 0
                    LoadingPicture {
                        anchors.centerIn: parent
                        visible: controller.loading
                        size: Ui.large + 30
                    }
                }
                ColumnLayout {
                    anchors.centerIn: parent
                    visible: list.count === 0 && !controller.loading
                    Image {
                        Layout.alignment: Qt.AlignHCenter
                        source: Ui.icon("search")
                        sourceSize.width: Ui.large * 3
                        sourceSize.height: Ui.large * 3
                        opacity: 0.4
                    }
                    Label {
                        objectName: "noOrderFound"
                        Layout.alignment: Qt.AlignHCenter
                        text: Ui.tr("no_order_found")
                        font.pixelSize: Ui.base + 2
                        color: Ui.grey
                    }
                }
            }
            Rectangle {
                visible: controller.largeScreen
                Layout.fillHeight: true
                width: 1
                color: Ui.divider
            }
            Item {
                visible: controller.largeScreen
                Layout.fillWidth: true
                Layout.fillHeight: true
                LoadingPicture {
                    anchors.centerIn: parent
                    visible: controller.detailLoading
                    size: 96
                }
                OrderDetailView {
                    objectName: "historyDetail"
                    anchors.fill: parent
                    visible: !controller.detailLoading && controller.detail.hasOrder && list.count > 0
                    detail: controller.detail
                }
            }
        }
    }

    function openFilter() {
        if (controller.requestFilter())
            filterDialog.open()
    }
    Dialog {
        id: filterDialog
        objectName: "historyFilterDialog"
        property bool saved: false
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: Math.min(page.width * 0.95, 640)
        height: Math.min(page.height * 0.9, implicitHeight)
        onAboutToShow: saved = false
        onClosed: saved ? controller.filterSaved() : controller.filterCancelled()
        contentItem: Flickable {
            implicitHeight: filterPanel.implicitHeight
            contentHeight: filterPanel.implicitHeight
            clip: true
            OrdersFilterPanel {
                id: filterPanel
                width: parent.width
                filter: controller.filter
                showStatus: true
            }
        }
        footer: RowLayout {
            spacing: Ui.spacing
            Item { Layout.fillWidth: true }
            Button {
                objectName: "filterCancel"
                flat: true
                text: Ui.tr("cancel").toUpperCase()
                Material.foreground: Ui.red
                onClicked: filterDialog.close()
            }
            FilledButton {
                objectName: "filterSave"
                Layout.rightMargin: Ui.spacingLarge
                Layout.bottomMargin: Ui.spacing
                text: Ui.tr("save").toUpperCase()
                color: Ui.blue
                onClicked: { filterDialog.saved = true; filterDialog.close() }
            }
        }
    }
}
