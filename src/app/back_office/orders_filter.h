#pragma once

// The range, area and status panel of the sales report and the order history. The range ends
// are local date-times; a picked date sets its end to midnight and asks for the time at once.
// Time rules: hours 0-23 and minutes 0-59 as typed digits, and the range may not end before it
// begins; a time that breaks them is refused ("invalid_time") and changes nothing. Dates run
// from 1 January 2000 (the end: from the start's date) to today.

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QObject>
#include <QStringList>
#include <QVariantMap>

#include "core/catalog.h"

namespace pos {

class AppShell;

class OrdersFilter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("part of a screen controller")
    Q_PROPERTY(QString fromDate READ fromDate NOTIFY changed)
    Q_PROPERTY(QString fromTime READ fromTime NOTIFY changed)
    Q_PROPERTY(QString toDate READ toDate NOTIFY changed)
    Q_PROPERTY(QString toTime READ toTime NOTIFY changed)
    // "MMM d, y HH:mm - MMM d, y HH:mm" for the history's summary line.
    Q_PROPERTY(QString rangeText READ rangeText NOTIFY changed)
    Q_PROPERTY(QString areaLabel READ areaLabel NOTIFY changed)
    Q_PROPERTY(QStringList areaOptions READ areaOptions NOTIFY changed)
    // 0 for all areas, i+1 for the i-th area.
    Q_PROPERTY(int areaOption READ areaOption NOTIFY changed)
    Q_PROPERTY(int statusIndex READ statusIndex NOTIFY changed)
    Q_PROPERTY(QStringList statusWords READ statusWords CONSTANT)

public:
    explicit OrdersFilter(QObject* parent = nullptr);

    // Today 00:00:00 to 23:59:59 around `nowMs`, all areas, status "All".
    void reset(std::int64_t nowMs);
    void setAreas(std::vector<Area> areas, QString allLabel);
    void setShell(AppShell* shell) { shell_ = shell; }

    QDateTime from() const { return from_; }
    QDateTime to() const { return to_; }
    void setRange(QDateTime from, QDateTime to);
    // -1 for all areas.
    std::int64_t areaId() const;
    // "all" or the area's id in decimal, as the server paths take it.
    QString areaText() const;
    QString fromDate() const { return dateText(from_); }
    QString fromTime() const { return timeText(from_); }
    QString toDate() const { return dateText(to_); }
    QString toTime() const { return timeText(to_); }
    QString rangeText() const;
    QString areaLabel() const;
    QStringList areaOptions() const;
    int areaOption() const { return areaOption_; }
    int statusIndex() const { return statusIndex_; }
    QStringList statusWords() const {
        return {QStringLiteral("All"), QStringLiteral("Active"), QStringLiteral("Close")};
    }

    // The date picker's bounds for an end: {first, last, current} as "yyyy-MM-dd".
    Q_INVOKABLE QVariantMap dateBounds(bool fromEnd) const;
    // A picked date (within the bounds): that end at midnight, then timeRequested(fromEnd).
    Q_INVOKABLE bool pickDate(bool fromEnd, int year, int month, int day);
    // A closed date picker with no pick still reports the filter.
    Q_INVOKABLE void dateCancelled(bool fromEnd);
    // Hour and minute as typed; false (nothing changes) when they break the time rules.
    Q_INVOKABLE bool pickTime(bool fromEnd, const QString& hour, const QString& minute);
    Q_INVOKABLE int hourOf(bool fromEnd) const { return (fromEnd ? from_ : to_).time().hour(); }
    Q_INVOKABLE int minuteOf(bool fromEnd) const { return (fromEnd ? from_ : to_).time().minute(); }
    // A key of the area choice: -1 for all areas, else the index into the shop's areas.
    Q_INVOKABLE void chooseArea(int key);
    Q_INVOKABLE void chooseStatus(int index);

signals:
    void changed();
    // Something was picked (or a picker closed): the screen applies the panel.
    void filterChanged();
    void timeRequested(bool fromEnd);

private:
    QString dateText(const QDateTime& t) const;
    QString timeText(const QDateTime& t) const;
    QString localeCode() const;

    AppShell* shell_ = nullptr;
    QDateTime from_, to_;
    std::vector<Area> areas_;
    QString allLabel_;
    int areaOption_ = 0;
    int statusIndex_ = 0;
    std::int64_t now_ = 0;
};

}  // namespace pos
