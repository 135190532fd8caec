#pragma once

// The application-wide shell: screen scale values, root navigation, the message bar and the
// error alerts. View models ask it for these things; the shell's Main.qml and AppNavigator
// (src/app/shell) carry them out. It lives at the bottom (common) so every family can ask, and
// keeps no screen of its own, so every request can be checked in a test with a signal spy.

#include <functional>

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include "app/common/screens.h"

namespace pos {

class AppLocalizations;

class AppShell : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool isLargeScreen READ isLargeScreen NOTIFY scaleChanged)
    Q_PROPERTY(double baseFontSize READ baseFontSize NOTIFY scaleChanged)
    Q_PROPERTY(double largeFontSize READ largeFontSize NOTIFY scaleChanged)
    Q_PROPERTY(QString appTitle READ appTitle CONSTANT)
    Q_PROPERTY(QString versionText READ versionText CONSTANT)
    // The text of the global error panel; empty while no screen has failed.
    Q_PROPERTY(QString failure READ failure NOTIFY failureChanged)
    // Immersive mode: the window starts full screen (off for development runs).
    Q_PROPERTY(bool immersive READ immersive CONSTANT)
    Q_PROPERTY(QString downloadPage READ downloadPage CONSTANT)

public:
    explicit AppShell(AppLocalizations* localizations, QObject* parent = nullptr);

    bool isLargeScreen() const { return isLargeScreen_; }
    double baseFontSize() const { return baseFontSize_; }
    double largeFontSize() const { return largeFontSize_; }
    QString appTitle() const;
    QString versionText() const;
    QString failure() const { return failure_; }
    bool immersive() const { return immersive_; }
    void setImmersive(bool on) { immersive_ = on; }
    QString downloadPage() const { return downloadPage_; }
    void setDownloadPage(const QString& address) { downloadPage_ = address; }

    // The screen scale rule, applied on every size change of the window.
    Q_INVOKABLE void setScreenSize(double width, double height);

    // The translation of a key, "" when the key is missing.
    QString tr(const QString& key) const;
    AppLocalizations* localizations() const { return localizations_; }

    // The file of the screen of that name (what the navigation signals carry, "LoginScreen"), from
    // the screen table; an empty URL for a name the table does not have.
    Q_INVOKABLE static QUrl screenUrl(const QString& name);
    Q_INVOKABLE static QString screenName(pos::Screens::Screen screen);

    // Navigation. The signals below carry the screen's name from the screen table (screens.h).
    // A root screen replaces the whole stack, its page named by its route ("/0" for the floor
    // plan, which routePopUntil() returns to); push() puts any screen on top.
    Q_INVOKABLE void routePushAndRemoveUntil(pos::Screens::Screen screen, const QVariantMap& properties = {});
    Q_INVOKABLE void routePopUntil();
    Q_INVOKABLE void push(pos::Screens::Screen screen, const QVariantMap& properties = {});
    Q_INVOKABLE void pop();
    // Throws away the whole tree of screens and starts again at the splash screen.
    Q_INVOKABLE void restartApp();
    // A screen could not be built: the error panel replaces everything until retry.
    Q_INVOKABLE void reportFailure(const QString& text);

    // Shows `text` in the message bar for `ms` milliseconds.
    Q_INVOKABLE void showScaffoldMessage(const QColor& color, const QString& text, int ms = 500);
    // An error alert with a title in red and an optional button; returns the alert's number,
    // which alertClosed() carries when the alert goes away.
    Q_INVOKABLE int alertError(const QString& message, const QString& title, const QString& buttonLabel = {});
    Q_INVOKABLE void closeAlert(int id);
    // Opens the address with the platform's URL launcher; false when it cannot.
    Q_INVOKABLE bool openUrl(const QString& address);
    // Opens the download page of newer builds; says so in red when it cannot.
    Q_INVOKABLE void openAppStore();

    // Tests replace the platform's URL launcher.
    void setUrlLauncher(std::function<bool(const QString&)> launcher) { launcher_ = std::move(launcher); }

    // Colours of the short messages.
    static QColor red() { return QColor(0xd3, 0x2f, 0x2f); }
    static QColor green() { return QColor(0x38, 0x8e, 0x3c); }
    static QColor orange() { return QColor(0xef, 0x6c, 0x00); }
    static QColor blue() { return QColor(0x19, 0x76, 0xd2); }

signals:
    void scaleChanged();
    void failureChanged();
    void replaceAllRequested(const QString& screen, const QString& routeName, const QVariantMap& properties);
    void pushRequested(const QString& screen, const QVariantMap& properties);
    void popRequested();
    void popUntilRequested(const QString& routeName);
    void restartRequested();
    void messageRequested(const QColor& color, const QString& text, int ms);
    void alertRequested(int id, const QString& message, const QString& title, const QString& buttonLabel);
    void alertClosed(int id);

private:
    AppLocalizations* localizations_;
    bool isLargeScreen_ = false;
    double baseFontSize_ = 16;
    double largeFontSize_ = 20;
    QString failure_;
    bool immersive_ = true;
    QString downloadPage_;
    int nextAlert_ = 1;
    std::function<bool(const QString&)> launcher_;
};

}  // namespace pos
