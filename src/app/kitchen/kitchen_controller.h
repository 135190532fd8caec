#pragma once

// The kitchen display: the shop's kitchen record as order cards, polled every 3 seconds,
// with taps that finish (or reopen) whole orders and single lines. Each finish of an order or
// a line that the server accepted is announced to the waiters once, by order id and table;
// undoing that finish recalls the notice.

#include <map>
#include <optional>
#include <utility>

#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QAbstractListModel>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QVariantList>

#include "app/common/app_shell.h"
#include "app/common/screen_controller.h"
#include "app/common/session_state.h"
#include "app/kitchen/kitchen_service.h"

namespace pos {

struct KitchenCard {
    int position = 0;  // the order's place in the kitchen record
    QString tableLine;
    QString timeLine;
    // Minutes since the kitchen got the order, and whether that is past kLateMinutes.
    int waited = 0;
    bool late = false;
    // One map per shown line: index (in the order's items), text, options (one text each),
    // note ("" for none), done.
    QVariantList items;

    bool operator==(const KitchenCard&) const = default;
};

class KitchenCardModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        PositionRole = Qt::UserRole + 1,
        TableLineRole,
        TimeLineRole,
        ItemsRole,
        WaitedRole,
        LateRole
    };
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setCards(std::vector<KitchenCard> cards);
    void setCard(int row, KitchenCard card);
    const std::vector<KitchenCard>& cards() const { return cards_; }

private:
    std::vector<KitchenCard> cards_;
};

class KitchenController : public pos::ScreenController {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pos::KitchenService* service MEMBER service_ NOTIFY wiringChanged)
    Q_PROPERTY(pos::SessionState* session MEMBER session_ NOTIFY wiringChanged)
    Q_PROPERTY(pos::AppShell* shell MEMBER shell_ NOTIFY wiringChanged)
    Q_PROPERTY(bool openedFromSettings MEMBER openedFromSettings_ NOTIFY wiringChanged)
    Q_PROPERTY(QAbstractItemModel* cards READ cards CONSTANT)
    Q_PROPERTY(bool showFinished READ showFinished NOTIFY viewChanged)
    Q_PROPERTY(bool refreshEnabled READ refreshEnabled NOTIFY viewChanged)
    Q_PROPERTY(QString clockText READ clockText NOTIFY clockChanged)
    // Kitchen users and managers may change statuses; cashiers and waiters only look.
    Q_PROPERTY(bool canTap READ canTap NOTIFY wiringChanged)
    // Users below the kitchen level came from the settings screen and may go back.
    Q_PROPERTY(bool canGoBack READ canGoBack NOTIFY wiringChanged)
    // A finish can be taken back for kUndoMs: the undo bar shows this text meanwhile.
    Q_PROPERTY(bool undoShown READ undoShown NOTIFY undoChanged)
    Q_PROPERTY(QString undoText READ undoText NOTIFY undoChanged)

public:
    static constexpr int kLateMinutes = 15;
    static constexpr int kUndoMs = 6000;

    explicit KitchenController(QObject* parent = nullptr);
    ~KitchenController() override;

    // A fifth of the width clamped to 200..400 on a large screen, else the width less 40.
    Q_INVOKABLE static double cardWidthFor(double screenWidth, bool largeScreen);

    QAbstractItemModel* cards() { return &cards_; }
    const std::vector<KitchenCard>& cardList() const { return cards_.cards(); }
    bool showFinished() const { return showFinished_; }
    bool refreshEnabled() const { return refreshEnabled_; }
    QString clockText() const { return clockText_; }
    bool canTap() const;
    bool canGoBack() const;
    bool undoShown() const { return undo_.has_value(); }
    QString undoText() const;
    const Kitchen& kitchen() const { return kitchen_; }

    // First load, then the poll and the clock.
    void start() override;
    Q_INVOKABLE void toggleView();
    Q_INVOKABLE void tapOrder(int position);
    Q_INVOKABLE void tapOrderItem(int cardNumber, int position, int itemIndex);
    // Back from the settings screen: an empty record until the next poll fills it.
    Q_INVOKABLE void clearKitchen();
    // Puts the last finished order or line back as it was before the tap, and writes it.
    Q_INVOKABLE void undo();
    // The undo time is over (the bar's timer; tests call it).
    Q_INVOKABLE void undoExpired();
    void stop() override;

    QCoro::Task<> initResource();
    QCoro::Task<> pollTick();
    QCoro::Task<> runTapOrder(int position);
    QCoro::Task<> runTapOrderItem(int cardNumber, int position, int itemIndex);
    QCoro::Task<> runUndo();
    void clockTick();
    // Replaces the record as an accepted poll does.
    void setKitchen(Kitchen kitchen);

signals:
    void wiringChanged();
    void viewChanged();
    void clockChanged();
    void undoChanged();

private:
    // The server told that the record changed.
    void onKitchenChanged();
    void kitchenFilter();
    std::vector<KitchenCard> renderKitchenOrders(const std::vector<std::size_t>& positions) const;
    std::optional<KitchenCard> renderKitchenOrder(std::size_t position) const;
    void showCards();
    void setRefreshEnabled(bool on);
    void sendNotification(std::size_t position, int itemIndex = -1);
    static void moveTo(std::vector<std::size_t>& from, std::vector<std::size_t>& to, std::size_t position);

    QPointer<KitchenService> service_;
    QPointer<SessionState> session_;
    QPointer<AppShell> shell_;
    bool openedFromSettings_ = false;
    Kitchen kitchen_;
    std::vector<std::size_t> activeOrders_, finishedOrders_;
    KitchenCardModel cards_;
    bool showFinished_ = false;
    bool running_ = true;
    bool refreshEnabled_ = true;
    bool started_ = false;
    // Bumped by every tap, so a poll answer that left before a write is dropped even when it
    // arrives after the write ended.
    int writes_ = 0;
    // When the record was last read from the service, and whether the server told of a
    // change since (push: the poll reads only then, or as a safety net).
    std::int64_t lastReadMs_ = 0;
    bool toldOfChange_ = false;
    // Finishes already announced, by (order id, item index), -1 for the whole order: a second
    // finish is no news, and an undo recalls what was sent.
    std::map<std::pair<std::int64_t, int>, ReadyNotice> announced_;
    void recallUndone(const KitchenOrder& restored);
    QString clockText_;
    QTimer poll_, clock_, undoTimer_;
    // The order as it was before the last finishing tap.
    struct Undo {
        std::int64_t orderId = 0;
        KitchenOrder before;
        QString what;
    };
    std::optional<Undo> undo_;
    void offerUndo(const KitchenOrder& before, QString what);
    std::int64_t lastMinute_ = -1;
};

}  // namespace pos
