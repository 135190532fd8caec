import QtQuick
import Qpos.Common

// The one host of a screen's dialogs. The controller asks for a dialog by its value in Dialogs
// (ScreenController::ask); the host makes the dialog `dialogs` lists for that value the first
// time it is asked for (most visits open none), hands it the arguments through its
// ask(args, dialog), and answers the controller once: chosen(value) answers, cancelled()
// dismisses. A dialog the controller no longer waits for (it stopped) is closed.
//     DialogHost {
//         controller: controller
//         dialogs: ({ [Dialogs.Single]: choiceSheet, [Dialogs.Reason]: reasonDialog })
//     }
Item {
    id: host
    required property ScreenController controller
    // Dialog value -> the Component of the dialog that serves it.
    property var dialogs: ({})
    // The dialogs made so far, by value, and the one open with the id it answers.
    property var made: ({})
    property int current: 0
    property var opened: null

    anchors.fill: parent

    function show(id, dialog, args) {
        let item = made[dialog]
        if (!item) {
            const component = dialogs[dialog]
            if (!component) {
                console.warn("DialogHost: no dialog for", dialog)
                controller.dismiss(id)
                return
            }
            item = component.createObject(host)
            item.chosen.connect(value => host.controller.answer(host.current, value))
            item.cancelled.connect(() => host.controller.dismiss(host.current))
            made[dialog] = item
        }
        current = id
        opened = item
        item.ask(args || ({}), dialog)
    }

    Connections {
        target: host.controller
        function onDialogRequested(id, dialog, args) { host.show(id, dialog, args) }
        function onDialogClosed(id) { if (id === host.current && host.opened) host.opened.close() }
    }
}
