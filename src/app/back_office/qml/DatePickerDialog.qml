import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common
import Qpos.BackOffice

// A month grid between a first and a last date (ISO texts). picked(year, month, day) on a tap
// inside the bounds; dismissed() when it closes without one.
Dialog {
    id: dialog
    property string first: "2000-01-01"
    property string last: "2100-01-01"
    property string current: ""
    property bool picked_: false
    property int shownYear: 2000
    property int shownMonth: 0  // 0-based, as Date and MonthGrid count
    signal picked(int year, int month, int day)
    signal dismissed()

    parent: Overlay.overlay
    anchors.centerIn: parent
    modal: true
    width: Math.min(parent ? parent.width * 0.9 : 360, 380)
    padding: Ui.spacing

    function dateOf(iso) {
        const p = iso.split("-")
        return new Date(Number(p[0]), Number(p[1]) - 1, Number(p[2]))
    }
    function inBounds(d) {
        const x = new Date(d.getFullYear(), d.getMonth(), d.getDate())
        return x >= dateOf(first) && x <= dateOf(last)
    }
    function step(n) {
        let m = shownMonth + n, y = shownYear
        while (m < 0) { m += 12; y -= 1 }
        while (m > 11) { m -= 12; y += 1 }
        shownMonth = m
        shownYear = y
    }
    onAboutToShow: {
        picked_ = false
        const c = current !== "" ? dateOf(current) : new Date()
        shownYear = c.getFullYear()
        shownMonth = c.getMonth()
    }
    onClosed: if (!picked_) dismissed()

    contentItem: ColumnLayout {
        spacing: Ui.spacing
        RowLayout {
            Layout.fillWidth: true
            ToolButton {
                objectName: "previousMonth"
                icon.source: Ui.icon("back")
                onClicked: dialog.step(-1)
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: grid.title
                font.pixelSize: Ui.base + 2
                font.bold: true
            }
            ToolButton {
                objectName: "nextMonth"
                icon.source: Ui.icon("chevron")
                onClicked: dialog.step(1)
            }
        }
        DayOfWeekRow {
            Layout.fillWidth: true
            locale: grid.locale
        }
        MonthGrid {
            id: grid
            objectName: "monthGrid"
            Layout.fillWidth: true
            month: dialog.shownMonth
            year: dialog.shownYear
            locale: Qt.locale(Ui.tr("material_code"))
            delegate: Label {
                required property var model
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                opacity: model.month === grid.month && dialog.inBounds(model.date) ? 1 : 0.3
                text: model.day
                font.pixelSize: Ui.base
                font.bold: dialog.current !== "" && model.date.getTime() === dialog.dateOf(dialog.current).getTime()
            }
            onClicked: date => {
                if (!dialog.inBounds(date))
                    return
                dialog.picked_ = true
                dialog.close()
                dialog.picked(date.getFullYear(), date.getMonth() + 1, date.getDate())
            }
        }
    }
    footer: RowLayout {
        Item { Layout.fillWidth: true }
        Button {
            flat: true
            text: Ui.tr("CANCEL")
            onClicked: dialog.close()
        }
    }
}
