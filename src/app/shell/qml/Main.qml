import QtQuick
import Qpos
import Qpos.Common
import QtQuick.Controls
import QtQuick.Controls.Material

ApplicationWindow {
    id: window
    width: 1280
    height: 800
    visible: true
    title: Shell.appTitle
    color: "black"
    Material.theme: Material.Light
    Material.primary: Ui.primary
    Material.accent: Ui.blue

    onWidthChanged: Shell.setScreenSize(width, height)
    onHeightChanged: Shell.setScreenSize(width, height)
    Component.onCompleted: {
        Shell.setScreenSize(width, height)
        if (Shell.immersive)
            window.visibility = Window.FullScreen
    }

    RestartHost {
        id: host
        anchors.fill: parent
        visible: Shell.failure === ""
        content: AppNavigator {}
    }

    // The global error panel: a screen that could not be built is replaced by it, and its
    // retry starts the application again from the splash screen.
    Rectangle {
        anchors.fill: parent
        visible: Shell.failure !== ""
        color: "white"
        ErrorPanel {
            anchors.fill: parent
            onActed: Shell.restartApp()
        }
    }

    MessageBar {}

    // The kitchen's "ready" notice, over every screen until the waiter taps it away or opens
    // the table.
    Rectangle {
        objectName: "readyBanner"
        visible: Ready.bannerTable !== "" || Ready.bannerDishes !== ""
        anchors.top: parent.top
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.topMargin: 8
        width: Math.min(parent.width - 16, 560)
        height: bannerText.implicitHeight + 20
        radius: 10
        color: Ui.orange
        z: 100
        Label {
            id: bannerText
            objectName: "readyBannerText"
            x: 12
            y: 10
            width: parent.width - 24
            wrapMode: Text.Wrap
            color: "white"
            font.pixelSize: Ui.base + 2
            font.bold: true
            text: Ui.tr("order_ready") + ": " + Ready.bannerTable + "\n" + Ready.bannerDishes
        }
        TapHandler { onTapped: Ready.dismissBanner() }
    }

    Component {
        id: alertComponent
        AlertErrorDialog {}
    }
    Connections {
        target: Shell
        function onAlertRequested(id, message, title, buttonLabel) {
            const dialog = alertComponent.createObject(window.contentItem, {
                alertId: id, message: message, heading: title, buttonLabel: buttonLabel
            })
            dialog.open()
        }
    }
}
