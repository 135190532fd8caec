// The user is told when this device cannot keep what it writes (its storage full or failing):
// the local store's report reaches the shell as an alert in the user's language, one at a time.
#include <gtest/gtest.h>

#include <QSet>
#include <QTemporaryDir>

#include "app/backend/client_session.h"
#include "app/common/app_localizations.h"
#include "app/common/connection_watch.h"
#include "client/client.h"
#include "support/fixture.h"

namespace pos::test {
namespace {

TEST(StorageAlertTest, AStoreThatCannotWriteIsToldOnceUntilTheAlertCloses) {
    QSet<QString> titles;
    for (const char* lang : {"en", "th", "kh"}) {
        SCOPED_TRACE(lang);
        AppLocalizations loc(QStringLiteral(QPOS_APP_SOURCE_DIR "/common/assets/lang"));
        loc.setlang(QString::fromLatin1(lang));
        AppShell shell(&loc);
        ShellSpies spies(shell);
        QTemporaryDir dir;
        ClientOptions o;
        o.dataDir = dir.path();
        o.secrets = SecretBackend::file;
        Client client(std::move(o));
        ClientSession backend(client);
        watchStorage(backend, shell);

        // Every write fails on a full disk: the second report finds the alert still open.
        emit client.store().notWritable(QStringLiteral("No space left on device"));
        emit client.store().notWritable(QStringLiteral("No space left on device"));
        ASSERT_EQ(spies.alerts.size(), 1);
        const QList<QVariant> alert = spies.alerts.at(0);
        const QString message = alert.at(1).toString(), title = alert.at(2).toString();
        EXPECT_EQ(message, shell.tr(QStringLiteral("storage_not_writable")));
        EXPECT_EQ(title, shell.tr(QStringLiteral("storage_not_writable_title")));
        EXPECT_FALSE(message.isEmpty());
        EXPECT_FALSE(title.isEmpty());
        EXPECT_EQ(alert.at(3).toString(), shell.tr(QStringLiteral("OK")));
        titles.insert(title);

        // Another alert closing leaves it open; once it is closed, the next failure is told again.
        shell.closeAlert(alert.at(0).toInt() + 100);
        emit client.store().notWritable(QStringLiteral("I/O error"));
        EXPECT_EQ(spies.alerts.size(), 1);
        shell.closeAlert(alert.at(0).toInt());
        emit client.store().notWritable(QStringLiteral("I/O error"));
        EXPECT_EQ(spies.alerts.size(), 2);
    }
    EXPECT_EQ(titles.size(), 3) << "each language has its own text";
}

}  // namespace
}  // namespace pos::test
