#include "app/common/connection_watch.h"

#include <QPointer>

namespace pos {

ConnectionNews watchConnection(Backend& backend, AppShell& shell, const QString& titleKey,
                               const QString& textKey) {
    const ConnectionNews news = backend.applyConnectionWatch();
    if (news == ConnectionNews::cameOnline) {
        shell.showScaffoldMessage(AppShell::green(), shell.tr(QStringLiteral("your_connection_is_online")),
                                  2000);
    } else if (news == ConnectionNews::wentOffline) {
        const int id =
            shell.alertError(shell.tr(textKey), shell.tr(titleKey), shell.tr(QStringLiteral("OK")));
        QPointer<Backend> watched(&backend);
        auto* connection = new QMetaObject::Connection;
        *connection =
            QObject::connect(&shell, &AppShell::alertClosed, &shell, [id, watched, connection](int closed) {
                if (closed != id) return;
                if (watched) watched->offlineAlertClosed();
                QObject::disconnect(*connection);
                delete connection;
            });
    }
    return news;
}

}  // namespace pos
