#pragma once

// The kitchen's "ready" notices on a waiter's screen: a banner naming the table and the dishes
// of the newest notice, the number of notices not looked at yet (the count on the floor plan's
// notice button), and the tables whose tiles stay marked until the waiter opens them. Fed by
// the notification poll, which leaves out what this device posted itself.

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QStringList>

#include "app/common/singletons.h"
#include "core/notification.h"

namespace pos {

class ReadyBoard : public QObject {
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
    int count() const { return count_; }
    QStringList markedTables() const { return marked_; }

    // A notice from the kitchen: shown in the banner, counted, its table marked.
    void add(const ReadyNotice& notice);
    Q_INVOKABLE void dismissBanner();
    // The notice list was opened: nothing is new any more.
    Q_INVOKABLE void seen();
    // The waiter opened the table: its mark goes.
    Q_INVOKABLE void tableOpened(const QString& tableName);
    Q_INVOKABLE bool isMarked(const QString& tableName) const { return marked_.contains(tableName); }

    // The instance QML reaches as the singleton "Ready".
    static void set(ReadyBoard* board);
    static ReadyBoard* instance();

signals:
    void changed();

private:
    QString bannerTable_, bannerDishes_;
    int count_ = 0;
    QStringList marked_;
};

struct ReadyBoardForeign {
    Q_GADGET
    QML_FOREIGN(pos::ReadyBoard)
    QML_NAMED_ELEMENT(Ready)
    QML_SINGLETON
public:
    static ReadyBoard* create(QQmlEngine*, QJSEngine*) { return cppOwned(ReadyBoard::instance()); }
};

}  // namespace pos
