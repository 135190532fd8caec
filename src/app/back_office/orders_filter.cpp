/*
 * Holds the date range, area choice and status choice of a filter panel and turns them into
 * display text and query values. An accepted pick stores its value first, then emits changed so
 * that bound properties are read again, then filterChanged so that the screen applies it; a date
 * pick ends by asking for a time. reset, setAreas and setRange emit changed alone. The day that
 * counts as today comes from now_, which reset sets, so it does not move on at midnight by itself.
 */
#include "app/back_office/orders_filter.h"

#include "app/common/app_shell.h"
#include "core/format.h"

namespace pos {

OrdersFilter::OrdersFilter(QObject* parent) : QObject(parent) {
    reset(QDateTime::currentMSecsSinceEpoch());
}

void OrdersFilter::reset(std::int64_t nowMs) {
    now_ = nowMs;
    const QDate today = QDateTime::fromMSecsSinceEpoch(nowMs).date();
    from_ = QDateTime(today, QTime(0, 0, 0));
    to_ = QDateTime(today, QTime(23, 59, 59));
    areaOption_ = 0;
    statusIndex_ = 0;
    emit changed();
}

void OrdersFilter::setAreas(std::vector<Area> areas, QString allLabel) {
    areas_ = std::move(areas);
    allLabel_ = std::move(allLabel);
    // The choice is kept by position, not by area id. With option 3 chosen, a new list of two
    // areas falls back to 0, all areas, so areaId cannot index past the end.
    if (areaOption_ > int(areas_.size())) areaOption_ = 0;
    emit changed();
}

void OrdersFilter::setRange(QDateTime from, QDateTime to) {
    from_ = std::move(from);
    to_ = std::move(to);
    emit changed();
}

std::int64_t OrdersFilter::areaId() const {
    // Option 0 stands for all areas, so the list index is one less: option 2 reads areas_[1].
    return areaOption_ == 0 ? -1 : areas_[std::size_t(areaOption_ - 1)].id;
}

QString OrdersFilter::areaText() const {
    return areaOption_ == 0 ? QStringLiteral("all") : QString::number(areaId());
}

QString OrdersFilter::localeCode() const {
    const QString code = shell_ ? shell_->tr(QStringLiteral("material_code")) : QString();
    return code.isEmpty() ? QStringLiteral("en") : code;
}

QString OrdersFilter::dateText(const QDateTime& t) const {
    return QString::fromStdString(
        formatSkeleton(t.toMSecsSinceEpoch(), "yMMMMd", localeCode().toStdString()));
}

QString OrdersFilter::timeText(const QDateTime& t) const {
    return QString::fromStdString(formatSkeleton(t.toMSecsSinceEpoch(), "jm", localeCode().toStdString()));
}

QString OrdersFilter::rangeText() const {
    const std::string loc = localeCode().toStdString();
    return QString::fromStdString(formatDate(from_.toMSecsSinceEpoch(), kDateFormat, loc)) +
           QStringLiteral(" - ") +
           QString::fromStdString(formatDate(to_.toMSecsSinceEpoch(), kDateFormat, loc));
}

QString OrdersFilter::areaLabel() const {
    if (areaOption_ == 0 || areaOption_ > int(areas_.size())) return allLabel_;
    return QString::fromStdString(areas_[std::size_t(areaOption_ - 1)].name);
}

QStringList OrdersFilter::areaOptions() const {
    QStringList out{allLabel_};
    for (const Area& a : areas_) out << QString::fromStdString(a.name);
    return out;
}

QVariantMap OrdersFilter::dateBounds(bool fromEnd) const {
    const QDate today = QDateTime::fromMSecsSinceEpoch(now_).date();
    // Must match the limits in pickDate, or the picker would offer days that are then refused.
    const QDate first = fromEnd ? QDate(2000, 1, 1) : from_.date();
    const QDate current = (fromEnd ? from_ : to_).date();
    const auto iso = [](const QDate& d) { return d.toString(Qt::ISODate); };
    return {{QStringLiteral("first"), iso(first)},
            {QStringLiteral("last"), iso(today)},
            {QStringLiteral("current"), iso(current)}};
}

bool OrdersFilter::pickDate(bool fromEnd, int year, int month, int day) {
    const QDate date(year, month, day);
    const QDate today = QDateTime::fromMSecsSinceEpoch(now_).date();
    const QDate first = fromEnd ? QDate(2000, 1, 1) : from_.date();
    if (!date.isValid() || date < first || date > today) {
        // The picker has closed even though the date was refused, so the screen still gets its
        // signal; changed is left out because no value moved.
        emit filterChanged();
        return false;
    }
    (fromEnd ? from_ : to_) = QDateTime(date, QTime(0, 0, 0));
    // A start after the end takes the end along to the close of its day.
    if (to_ < from_) to_ = QDateTime(date, QTime(23, 59, 59));
    emit changed();
    emit filterChanged();
    emit timeRequested(fromEnd);
    return true;
}

void OrdersFilter::dateCancelled(bool) {
    emit filterChanged();
}

bool OrdersFilter::pickTime(bool fromEnd, const QString& hour, const QString& minute) {
    bool hOk = false, mOk = false;
    const int h = hour.trimmed().toInt(&hOk);
    const int m = minute.trimmed().toInt(&mOk);
    // Blank or non-numeric text fails the conversion and is refused here, as are 24 and 60.
    if (!hOk || !mOk || h < 0 || h > 23 || m < 0 || m > 59) return false;
    // Works on copies so that a refused time leaves both stored ends as they were. Equal ends
    // pass: only an end before the start is refused.
    QDateTime from = from_, to = to_;
    QDateTime& end = fromEnd ? from : to;
    end = QDateTime(end.date(), QTime(h, m, 0));
    if (to < from) return false;
    from_ = from;
    to_ = to;
    emit changed();
    emit filterChanged();
    return true;
}

void OrdersFilter::chooseArea(int key) {
    if (key < -1 || key >= int(areas_.size())) return;
    // Shifts the key to the option numbering: -1 becomes 0 for all areas, and 0 becomes 1 for the
    // first area.
    areaOption_ = key + 1;
    emit changed();
    emit filterChanged();
}

void OrdersFilter::chooseStatus(int index) {
    if (index < 0 || index > 2) return;
    statusIndex_ = index;
    emit changed();
    emit filterChanged();
}

}  // namespace pos
