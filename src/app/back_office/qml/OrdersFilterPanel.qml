import QtQuick
import QtQuick.Controls
import QtQuick.Controls.Material
import QtQuick.Layouts
import Qpos.Common
import Qpos.BackOffice

// The range, area and (for the history) status rows over an OrdersFilter.
ColumnLayout {
    id: panel
    property var filter: null
    property bool showStatus: false
    property real labelWidth: Ui.large_screen ? (Window.window ? Window.window.height / 2 : 300)
                                              : (Window.window ? Window.window.width * 0.3 : 120)
    spacing: Ui.spacing

    component Box: Rectangle {
        id: box
        property string text
        signal tapped()
        Layout.fillWidth: true
        implicitHeight: Ui.touch
        radius: Ui.radius
        border.color: Ui.divider
        color: "white"
        Label {
            anchors.fill: parent
            anchors.leftMargin: Ui.spacing
            verticalAlignment: Text.AlignVCenter
            text: box.text
            elide: Text.ElideRight
            font.pixelSize: Ui.base
        }
        TapHandler { onTapped: box.tapped() }
    }
    component RowLabel: Label {
        Layout.preferredWidth: Math.min(panel.labelWidth, panel.width * 0.4)
        font.pixelSize: Ui.base
        elide: Text.ElideRight
    }

    RowLayout {
        Layout.fillWidth: true
        RowLabel { text: Ui.tr("from_date") + " :" }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Box { objectName: "fromDateBox"; text: panel.filter ? panel.filter.fromDate : ""; onTapped: panel.pickDate(true) }
            Box { objectName: "fromTimeBox"; text: panel.filter ? panel.filter.fromTime : ""; onTapped: panel.pickTime(true) }
        }
    }
    RowLayout {
        Layout.fillWidth: true
        RowLabel { text: Ui.tr("to_date") + " :" }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Box { objectName: "toDateBox"; text: panel.filter ? panel.filter.toDate : ""; onTapped: panel.pickDate(false) }
            Box { objectName: "toTimeBox"; text: panel.filter ? panel.filter.toTime : ""; onTapped: panel.pickTime(false) }
        }
    }
    RowLayout {
        Layout.fillWidth: true
        RowLabel { text: Ui.tr("area") + " :" }
        Box {
            objectName: "areaBox"
            text: panel.filter ? panel.filter.areaLabel : ""
            onTapped: if (!areaSheet.opened) areaSheet.open()
        }
    }
    RowLayout {
        Layout.fillWidth: true
        visible: panel.showStatus
        RowLabel { text: Ui.tr("status") + " :" }
        Repeater {
            model: panel.filter ? panel.filter.statusWords : []
            delegate: FilledButton {
                required property int index
                required property string modelData
                objectName: "status" + modelData
                Layout.fillWidth: true
                text: modelData
                color: panel.filter && panel.filter.statusIndex === index ? Ui.primary : Ui.blueGrey
                onClicked: panel.filter.chooseStatus(index)
            }
        }
    }

    property bool fromEnd: true
    function pickDate(isFrom) {
        fromEnd = isFrom
        const b = filter.dateBounds(isFrom)
        datePicker.first = b.first
        datePicker.last = b.last
        datePicker.current = b.current
        datePicker.open()
    }
    function pickTime(isFrom) {
        fromEnd = isFrom
        timePicker.hour = filter.hourOf(isFrom)
        timePicker.minute = filter.minuteOf(isFrom)
        timePicker.open()
    }
    Connections {
        target: panel.filter
        function onTimeRequested(isFrom) { panel.pickTime(isFrom) }
    }
    DatePickerDialog {
        id: datePicker
        objectName: "datePicker"
        onPicked: (y, m, d) => panel.filter.pickDate(panel.fromEnd, y, m, d)
        onDismissed: panel.filter.dateCancelled(panel.fromEnd)
    }
    TimePickerDialog {
        id: timePicker
        objectName: "timePicker"
        accept: function(h, m) { return panel.filter.pickTime(panel.fromEnd, h, m) }
    }
    ChoiceSheet {
        id: areaSheet
        objectName: "areaSheet"
        heading: Ui.tr("area")
        labels: panel.filter ? panel.filter.areaOptions : []
        keys: panel.filter ? panel.filter.areaOptions.map((l, i) => String(i - 1)) : []
        onChosen: value => panel.filter.chooseArea(Number(value))
    }
}
