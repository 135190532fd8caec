/*
 * Keeps a list of kitchen notices, oldest first, each with two flags that are cleared separately:
 * seen() clears counted, tableOpened() clears marked. Once both are off, prune() drops the entry.
 * count() and markedTables() are worked out from the list at each call, while the banner is a
 * separate copy of the newest notice and can be cleared on its own. The public methods that alter
 * this state emit changed() last, so bindings read the finished state.
 */
#include "app/common/ready_board.h"

#include <algorithm>

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>

namespace pos {

namespace {
// A waiter who never opens the notice list still keeps a short list: the oldest go first.
constexpr std::size_t kMostHeld = 100;

// As the floor plan's tiles write a table's name.
QString tileLabel(const std::string& table) {
    std::string label = table;
    // Only the first underscore goes: A_1_2 becomes A1_2.
    if (const auto p = label.find('_'); p != std::string::npos) label.erase(p, 1);
    return QString::fromStdString(label);
}
}  // namespace

ReadyBoard* ReadyBoard::instance() {
    // QML asks even where nothing feeds the board (a kitchen display, a test): an empty one.
    if (!SingleInstance::instance()) set(new ReadyBoard(qApp));
    return SingleInstance::instance();
}

int ReadyBoard::count() const {
    return int(std::count_if(held_.begin(), held_.end(), [](const Held& h) { return h.counted; }));
}

QStringList ReadyBoard::markedTables() const {
    QStringList out;
    for (const Held& h : held_)
        if (h.marked && !h.table.isEmpty() && !out.contains(h.table)) out << h.table;
    return out;
}

void ReadyBoard::add(const ReadyNotice& notice) {
    Held h;
    h.orderId = notice.orderId;
    h.table = tileLabel(notice.table);
    h.dishes = QString::fromStdString(notice.dishes);
    // Copied before h is moved into the list below, since its strings are not to be relied on
    // after that.
    bannerTable_ = h.table;
    bannerDishes_ = h.dishes;
    bannerOrder_ = h.orderId;
    held_.push_back(std::move(h));
    prune();
    emit changed();
}

void ReadyBoard::recall(const ReadyNotice& notice) {
    const QString dishes = QString::fromStdString(notice.dishes);
    // Searched from the back, so of two equal notices the newer one goes and the older keeps its
    // count and mark.
    const auto it = std::find_if(held_.rbegin(), held_.rend(), [&](const Held& h) {
        return h.orderId == notice.orderId && h.dishes == dishes;
    });
    const bool inBanner = bannerOrder_ == notice.orderId && bannerDishes_ == dishes;
    if (it == held_.rend() && !inBanner) return;
    // erase() needs a forward iterator, and base() points one past the element, hence the step by
    // next() first.
    if (it != held_.rend()) held_.erase(std::next(it).base());
    if (inBanner) {
        bannerTable_.clear();
        bannerDishes_.clear();
        bannerOrder_ = 0;
    }
    emit changed();
}

void ReadyBoard::dismissBanner() {
    if (bannerTable_.isEmpty() && bannerDishes_.isEmpty()) return;
    bannerTable_.clear();
    bannerDishes_.clear();
    bannerOrder_ = 0;
    emit changed();
}

void ReadyBoard::seen() {
    if (count() == 0) return;
    for (Held& h : held_) h.counted = false;
    prune();
    emit changed();
}

void ReadyBoard::tableOpened(const QString& tableName) {
    bool found = false;
    // Compares with the label stored by add(), so the caller passes the name without its first
    // underscore, A1 for A_1.
    for (Held& h : held_)
        if (h.marked && h.table == tableName) {
            h.marked = false;
            found = true;
        }
    if (!found) return;
    if (bannerTable_ == tableName) {
        bannerTable_.clear();
        bannerDishes_.clear();
        bannerOrder_ = 0;
    }
    prune();
    emit changed();
}

void ReadyBoard::prune() {
    std::erase_if(held_, [](const Held& h) { return !h.counted && !h.marked; });
    // The oldest stand in front: with 103 held, the first 3 go, even if still counted or marked.
    if (held_.size() > kMostHeld) held_.erase(held_.begin(), held_.end() - std::ptrdiff_t(kMostHeld));
}

QString ReadyBoard::saved() const {
    QJsonArray list;
    for (const Held& h : held_)
        list.append(QJsonObject{{QStringLiteral("orderId"), qint64(h.orderId)},
                                {QStringLiteral("table"), h.table},
                                {QStringLiteral("dishes"), h.dishes},
                                {QStringLiteral("counted"), h.counted},
                                {QStringLiteral("marked"), h.marked}});
    return QString::fromUtf8(QJsonDocument(list).toJson(QJsonDocument::Compact));
}

void ReadyBoard::restore(const QString& text) {
    held_.clear();
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8());
    for (const QJsonValue& v : doc.array()) {
        const QJsonObject o = v.toObject();
        Held h;
        h.orderId = o.value(QStringLiteral("orderId")).toInteger();
        // Already the tile's label when saved; passing it through tileLabel() again would remove a
        // second underscore.
        h.table = o.value(QStringLiteral("table")).toString();
        h.dishes = o.value(QStringLiteral("dishes")).toString();
        // A missing flag reads as false, so an entry with neither flag is dropped by prune()
        // below.
        h.counted = o.value(QStringLiteral("counted")).toBool();
        h.marked = o.value(QStringLiteral("marked")).toBool();
        held_.push_back(std::move(h));
    }
    prune();
    bannerTable_.clear();
    bannerDishes_.clear();
    bannerOrder_ = 0;
    emit changed();
}

}  // namespace pos
