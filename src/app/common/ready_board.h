#pragma once

// The kitchen's "ready" notices on a waiter's screen: a banner naming the table and the dishes
// of the newest notice, the number of notices not looked at yet (the count on the floor plan's
// notice button), and the tables whose tiles stay marked until the waiter opens them. Fed by
// the notification poll, which leaves out what this device posted itself. A notice the
// kitchen recalls (a finish undone) leaves the count, the marks and the banner again.
//
// The notices still counted or marked are kept as text (saved()/restore()) so that the count
// and the marks outlive a restart of the app; the banner is a moment's alert and is not kept.

#include <vector>

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QStringList>

#include "app/common/singletons.h"
#include "core/notification.h"

namespace pos {

class ReadyBoard : public QObject, public SingleInstance<ReadyBoard> {
    Q_OBJECT
    // "" while no banner is shown.
    Q_PROPERTY(QString bannerTable READ bannerTable NOTIFY changed)
    Q_PROPERTY(QString bannerDishes READ bannerDishes NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QStringList markedTables READ markedTables NOTIFY changed)

public:
    using QObject::QObject;

    QString bannerTable() const { return bannerTable_; }
    QString bannerDishes() const { return bannerDishes_; }
    int count() const;
    QStringList markedTables() const;

    // A notice from the kitchen: shown in the banner, counted, its table marked.
    void add(const ReadyNotice& notice);
    // The kitchen took that notice back: the newest one of the same order and dishes leaves
    // the count and its table's mark (unless another notice marks it), and the banner when it
    // shows it. Nothing for a notice not held.
    void recall(const ReadyNotice& notice);
    Q_INVOKABLE void dismissBanner();
    // The notice list was opened: nothing is new any more.
    Q_INVOKABLE void seen();
    // The waiter opened the table: its mark goes.
    Q_INVOKABLE void tableOpened(const QString& tableName);
    Q_INVOKABLE bool isMarked(const QString& tableName) const { return markedTables().contains(tableName); }

    // The notices still counted or marked, as JSON text; restore() takes that text back
    // (anything unreadable reads as none) and replaces what the board holds.
    QString saved() const;
    void restore(const QString& text);

    // The instance QML reaches as the singleton "Ready".
    static ReadyBoard* instance();

signals:
    void changed();

private:
    struct Held {
        std::int64_t orderId = 0;
        QString table, dishes;  // the table as its tile writes it
        bool counted = true;    // not yet seen in the notice list
        bool marked = true;     // its table not opened since
    };
    // Drops what is neither counted nor marked, so the list stays as short as the screen's use.
    void prune();

    QString bannerTable_, bannerDishes_;
    std::int64_t bannerOrder_ = 0;
    std::vector<Held> held_;
};

struct ReadyBoardForeign : QmlSingleton<ReadyBoard> {
    Q_GADGET
    QML_FOREIGN(pos::ReadyBoard)
    QML_NAMED_ELEMENT(Ready)
    QML_SINGLETON
};

}  // namespace pos
