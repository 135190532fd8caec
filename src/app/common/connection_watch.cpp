/*
 * Turns the backend's reports into messages and alerts of the shell. watchStorage() sets up
 * lasting connections; a second call for the same pair would add its own counter and so a second
 * alert. watchConnection() is called again and again and acts on the news of that one call. Both
 * recognise their alert by the number alertError() returned.
 */
#include "app/common/connection_watch.h"

#include <memory>

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcStorageWatch, "qpos.storage")

namespace pos {

void watchStorage(Backend& backend, AppShell& shell) {
    // The open alert's number (0: none): a full disk fails every write, and one alert says it.
    auto open = std::make_shared<int>(0);
    QObject::connect(&backend, &Backend::storageNotWritable, &shell, [&shell, open](const QString& what) {
        qCWarning(lcStorageWatch) << "not kept on this device:" << what;
        // Later failures are still logged, but raise no alert while one is open.
        if (*open) return;
        *open = shell.alertError(shell.tr(QStringLiteral("storage_not_writable")),
                                 shell.tr(QStringLiteral("storage_not_writable_title")),
                                 shell.tr(QStringLiteral("OK")));
    });
    QObject::connect(&shell, &AppShell::alertClosed, &shell, [open](int id) {
        if (id == *open) *open = 0;
    });
}

ConnectionNews watchConnection(Backend& backend, AppShell& shell, const QString& titleKey,
                               const QString& textKey) {
    const ConnectionNews news = backend.applyConnectionWatch();
    if (news == ConnectionNews::cameOnline) {
        shell.showScaffoldMessage(AppShell::green(), shell.tr(QStringLiteral("your_connection_is_online")),
                                  2000);
    } else if (news == ConnectionNews::wentOffline) {
        const int id =
            shell.alertError(shell.tr(textKey), shell.tr(titleKey), shell.tr(QStringLiteral("OK")));
        // Becomes null if the backend is destroyed while the alert is still open.
        QPointer<Backend> watched(&backend);
        // On the heap because the lambda needs the handle to disconnect itself, and connect() only
        // returns it after the lambda has been made.
        auto* connection = new QMetaObject::Connection;
        *connection =
            QObject::connect(&shell, &AppShell::alertClosed, &shell, [id, watched, connection](int closed) {
                // The signal comes for every alert: when alert 3 closes, a connection waiting for
                // 4 stays.
                if (closed != id) return;
                if (watched) watched->offlineAlertClosed();
                QObject::disconnect(*connection);
                delete connection;
            });
    }
    return news;
}

}  // namespace pos
