import QtQuick

// A dialog made the first time it is opened, inside `host`: most starts never open a screen's
// dialogs, and each one made with its screen costs start-up time (the cash shift and language
// dialogs of the splash and login screens were a sixth of the self-test's CPU).
QtObject {
    required property Component dialog
    required property Item host
    property var item: null

    // The dialog, made now if it was not yet (to set its properties before it opens).
    function made() {
        if (!item)
            item = dialog.createObject(host)
        return item
    }
    function open() {
        made().open()
    }
}
