import QtQuick
import Qpos.BackOffice
import Qpos.Common
import Qpos.Settings

// The back-office screens and dialogs the hub opens (cash shift, pay-in/out, report, history,
// notifications), through the application's back office; their results come back here.
Item {
    id: host
    signal cashShiftChanged
    signal transactionAdded

    function open(screen) {
        BackOffice.open(screen)
    }

    Connections {
        target: BackOffice
        function onFinished(screen, saved) {
            if (!saved)
                return
            if (screen === "CashShift")
                host.cashShiftChanged()
            else if (screen === "Transaction")
                host.transactionAdded()
        }
    }
}
