import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common
import Qpos.Ordering

// The menu side of the order menu, by menu mode: the category grid, the items of a category,
// or the item sheet of the chosen cart line; the loading or error view while there is none.
Item {
    id: view
    required property OrderMenuController controller
    property real screenWidth: width
    // Item ids whose picture failed: they show the empty picture from then on.
    property var failedPictures: ({})

    readonly property bool showingCards: controller.state === 1 && controller.menuMode < 2
    readonly property bool itemsView: controller.menuMode === 1

    // One grid of cards; the categories and the item cards each have one.
    component CardGrid: GridView {
        id: grid
        required property bool itemCards
        Layout.fillWidth: true
        Layout.fillHeight: true
        clip: true
        cacheBuffer: 400
        readonly property real step: (Ui.large_screen && itemCards) ? 150 : 100
        readonly property int columns: Math.max(1, Math.floor(Math.max(width, view.screenWidth * 0.7) / step))
        cellWidth: width / columns
        cellHeight: itemCards ? cellWidth / 0.8 : cellWidth
        // Written as a Component: an inline component does not wrap a bare delegate item (Qt 6.4).
        delegate: Component {
            Item {
                id: cell
                required property int index
                required property string label
                required property string kind
                required property string type
                required property string picture
                required property string badge
                required property int couponMark
                required property var itemId
                required property bool soldOut
                objectName: "card_" + label
                width: grid.cellWidth
                height: grid.cellHeight

                Rectangle {
                    anchors.fill: parent
                    anchors.margins: 4
                    radius: Ui.radius
                    color: cell.kind === "category" ? (cell.type === "Dishes" ? Ui.dishTile : Ui.productTile) : "white"
                    border.color: Ui.divider
                    border.width: cell.kind === "item" ? 1 : 0
                    clip: true
                    opacity: cell.soldOut ? 0.55 : 1

                    Image {
                        // The category's picture behind its name; a category without one keeps
                        // its colour.
                        id: categoryPic
                        visible: cell.kind === "category" && status === Image.Ready
                        anchors.fill: parent
                        asynchronous: true
                        cache: true
                        fillMode: Image.PreserveAspectCrop
                        sourceSize.width: 300
                        source: cell.kind === "category" ? cell.picture : ""
                    }
                    Rectangle {
                        visible: categoryPic.visible
                        anchors.fill: parent
                        color: Ui.pictureShade
                    }
                    Label {
                        visible: cell.kind === "category"
                        anchors.fill: parent
                        anchors.margins: 6
                        text: cell.label
                        color: "white"
                        font.pixelSize: Ui.base + 1
                        font.bold: true
                        // Lines break between words only (Thai at its word ends), so a word too
                        // wide for the card, as "(Desserts)", shrinks rather than leaves its
                        // last letter on a line of its own; a long name (Thai with its English
                        // in brackets) shrinks to fit the card rather than lose its end.
                        wrapMode: Text.WordWrap
                        fontSizeMode: Text.Fit
                        minimumPixelSize: Ui.base - 5
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                    }
                    ColumnLayout {
                        visible: cell.kind === "item"
                        anchors.fill: parent
                        spacing: 2
                        Image {
                            id: pic
                            Layout.fillWidth: true
                            Layout.preferredHeight: parent.height * 0.5
                            asynchronous: true
                            cache: true
                            fillMode: Image.PreserveAspectCrop
                            sourceSize.width: 300
                            source: cell.kind !== "item" ? ""
                                  : (view.failedPictures[cell.itemId] || cell.picture === "") ? Ui.image("empty_pic")
                                  : cell.picture
                            onStatusChanged: if (status === Image.Error) {
                                const f = Object.assign({}, view.failedPictures)
                                f[cell.itemId] = true
                                view.failedPictures = f
                            }
                        }
                        Label {
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            Layout.leftMargin: 4
                            Layout.rightMargin: 4
                            text: cell.label
                            color: cell.couponMark !== 1 && cell.badge === "" ? Ui.noCoupon : Ui.saved
                            font.pixelSize: Ui.base
                            wrapMode: Text.Wrap
                            maximumLineCount: 4
                            elide: Text.ElideRight
                        }
                        Rectangle {
                            visible: cell.badge !== ""
                            Layout.alignment: Qt.AlignRight
                            Layout.margins: 4
                            implicitWidth: badgeText.implicitWidth + 12
                            implicitHeight: badgeText.implicitHeight + 4
                            radius: height / 2
                            color: cell.soldOut ? "#b91c1c" : cell.couponMark === 1 ? Ui.couponBadge : Ui.noCoupon
                            Label {
                                id: badgeText
                                anchors.centerIn: parent
                                text: cell.badge
                                color: "white"
                                font.pixelSize: Ui.base - 2
                                font.bold: true
                            }
                        }
                    }
                    TapHandler {
                        onTapped: view.controller.tapCard(cell.index, 1)
                        onLongPressed: view.controller.tapCard(cell.index, 2)
                    }
                }
            }
        }
        ScrollBar.vertical: ScrollBar { width: 8; policy: ScrollBar.AsNeeded }
        Label {
            anchors.centerIn: parent
            visible: grid.count === 0 && !view.controller.itemsFailed
            text: Ui.tr("empty")
            color: Ui.grey
            font.pixelSize: Ui.base + 2
        }
        StateView {
            anchors.fill: parent
            visible: view.controller.itemsFailed
            failed: true
            onRetry: view.controller.retryItems()
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0
        visible: view.showingCards

        // Header: categories, the chosen category, search.
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: Ui.touch + 8
            color: Ui.panel
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: Ui.spacing
                anchors.rightMargin: Ui.spacing
                spacing: Ui.spacing
                visible: !view.controller.searchOn
                Button {
                    objectName: "categoriesButton"
                    flat: true
                    text: Ui.tr("categories").toUpperCase()
                    font.pixelSize: Ui.base
                    onClicked: view.controller.showCategories()
                }
                Image {
                    visible: view.itemsView
                    width: 20; height: 20
                    source: Ui.icon("chevron")
                    sourceSize: Qt.size(40, 40)
                    layer.enabled: false
                    Rectangle { anchors.fill: parent; color: Ui.grey; z: -1; radius: 10 }
                }
                Label {
                    visible: view.itemsView
                    Layout.fillWidth: true
                    text: view.controller.categoryName
                    font.pixelSize: Ui.base + 2
                    font.bold: true
                    elide: Text.ElideRight
                }
                Item { visible: !view.itemsView; Layout.fillWidth: true }
                Button {
                    objectName: "searchButton"
                    flat: true
                    icon.source: Ui.icon("search")
                    icon.color: Ui.primary
                    text: Ui.tr("search")
                    font.pixelSize: Ui.base
                    onClicked: view.controller.searchOn = true
                }
            }
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: Ui.spacing
                anchors.rightMargin: Ui.spacing
                visible: view.controller.searchOn
                TextField {
                    id: searchField
                    objectName: "searchField"
                    Layout.fillWidth: true
                    placeholderText: Ui.tr("search")
                    font.pixelSize: Ui.base + 1
                    text: view.controller.searchText
                    onTextEdited: view.controller.searchText = text
                }
                ToolButton {
                    icon.source: Ui.icon("close")
                    icon.color: Ui.grey
                    onClicked: view.controller.searchOn = false
                }
            }
        }

        CardGrid {
            objectName: "categoryGrid"
            itemCards: false
            visible: view.controller.categoriesShown
            model: view.controller.categoryCards
        }
        CardGrid {
            objectName: "cardGrid"
            itemCards: true
            visible: !view.controller.categoriesShown
            model: view.controller.cards
        }
    }

    ItemSheet {
        anchors.fill: parent
        visible: view.controller.state === 1 && view.controller.menuMode === 2
        controller: view.controller
        failedPictures: view.failedPictures
    }

    StateView {
        anchors.fill: parent
        visible: view.controller.state !== 1
        failed: view.controller.state === 2
        onRetry: view.controller.retry()
    }
}
