import QtQuick
import Qpos
import Qpos.Common

// Holds the application's tree of screens; restart() throws the whole tree away and builds it
// afresh, which starts again at the splash screen.
Item {
    id: host
    property Component content
    property int generation: 0

    function restart() {
        loader.active = false
        generation++
        loader.active = true
    }

    Loader {
        id: loader
        anchors.fill: parent
        sourceComponent: host.content
    }

    Connections {
        target: Shell
        function onRestartRequested() { host.restart() }
    }
}
