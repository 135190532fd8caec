import QtQuick
import Qpos
import Qpos.BackOffice
import Qpos.Common
import QtQuick.Controls

// The root navigation: every route request of the shell lands here. A root screen's route
// name ("/0" for the floor plan) is kept in the page's objectName.
StackView {
    id: stack
    property string firstScreen: Shell.screenName(Screens.Splash)
    property bool leftSplash: false

    function component(screen) {
        const c = Qt.createComponent(Shell.screenUrl(screen))
        if (c.status !== Component.Ready) {
            Shell.reportFailure(c.errorString())
            return null
        }
        return c
    }
    function checked(item, screen) {
        if (!item)
            Shell.reportFailure(screen)
        return item
    }

    Component.onCompleted: {
        const c = component(firstScreen)
        if (c)
            checked(push(c, {}, StackView.Immediate), firstScreen)
    }

    // The back-office screens and dialogs, opened by name from any screen; the dialogs are made
    // the first time they are asked for (most starts never open them).
    DialogOnDemand {
        id: shiftDialog
        host: stack
        dialog: Component {
            ShiftManageDialog {
                objectName: "navigatorShiftDialog"
                onFinished: saved => BackOffice.reportFinished("CashShift", saved)
            }
        }
    }
    DialogOnDemand {
        id: transactionDialog
        host: stack
        dialog: Component {
            AddTransactionDialog {
                objectName: "navigatorTransactionDialog"
                onFinished: added => BackOffice.reportFinished("Transaction", added)
            }
        }
    }
    Connections {
        target: BackOffice
        function onOpenRequested(screen, closing) {
            if (screen === "CashShift") {
                shiftDialog.made().closing = closing
                shiftDialog.open()
            } else if (screen === "Transaction") {
                transactionDialog.open()
            } else if (screen === "Report") {
                Shell.push(Screens.Report, {})
            } else if (screen === "History") {
                Shell.push(Screens.OrderHistory, {})
            } else if (screen === "Notifications") {
                Shell.push(Screens.Notifications, {})
            }
        }
    }

    Connections {
        target: Shell
        function onReplaceAllRequested(screen, routeName, properties) {
            const c = stack.component(screen)
            if (!c)
                return
            // The splash screen goes at once: it is a wait, and a transition from it would
            // only draw frames before the first screen a person can use.
            const operation = stack.leftSplash ? StackView.Transition : StackView.Immediate
            stack.leftSplash = true
            const item = stack.checked(stack.replace(null, c, properties, operation), screen)
            if (item)
                item.objectName = routeName
        }
        function onPushRequested(screen, properties) {
            const c = stack.component(screen)
            if (c)
                stack.checked(stack.push(c, properties), screen)
        }
        function onPopRequested() {
            if (stack.depth > 1)
                stack.pop()
        }
        function onPopUntilRequested(routeName) {
            const target = stack.find(item => item.objectName === routeName)
            if (target)
                stack.pop(target)
        }
    }
}
