/*
 * Turns requests from view models and QML into signals and keeps a little state for them, such as
 * the font scale, the failure text and the next alert number. Screens are looked up in the screen
 * table, so the navigation signals carry names instead of enum values. Nothing here waits for the
 * user: alertError() returns a number at once, and the caller compares it with the one a later
 * alertClosed() carries.
 */
#include "app/common/app_shell.h"

#include <QDesktopServices>
#include <QLoggingCategory>
#include <QUrl>

#include "app/common/app_localizations.h"
#include "core/config.h"

Q_LOGGING_CATEGORY(lcShell, "qpos.shell")

namespace pos {

AppShell::AppShell(AppLocalizations* localizations, QObject* parent)
    : QObject(parent),
      localizations_(localizations),
      launcher_([](const QString& address) { return QDesktopServices::openUrl(QUrl(address)); }) {}

QString AppShell::appTitle() const {
    return QString::fromUtf8(kAppTitle);
}

QString AppShell::versionText() const {
    return QString::fromUtf8(kVersionText);
}

void AppShell::setScreenSize(double width, double height) {
    const ScreenScale s = setGlobalVariable(width, height);
    // A resize that leaves all three values as they were emits nothing, so bindings on the scale
    // are not evaluated again.
    if (s.isLargeScreen == isLargeScreen_ && s.baseFontSize == baseFontSize_ &&
        s.largeFontSize == largeFontSize_)
        return;
    isLargeScreen_ = s.isLargeScreen;
    baseFontSize_ = s.baseFontSize;
    largeFontSize_ = s.largeFontSize;
    emit scaleChanged();
}

QString AppShell::tr(const QString& key) const {
    // A shell built without localizations gives an empty string for every key.
    return localizations_ ? localizations_->translate(key) : QString();
}

void AppShell::routePushAndRemoveUntil(Screens::Screen screen, const QVariantMap& properties) {
    const ScreenInfo& info = screenInfo(screen);
    // The replacement still goes out after the warning, but with an empty route name, so
    // routePopUntil() has no name to find that page by.
    if (!info.route)
        qCWarning(lcShell) << info.nameText() << "is no root screen; it replaces the stack unnamed";
    const QString routeName = info.route ? QStringLiteral("/%1").arg(int(*info.route)) : QString();
    emit replaceAllRequested(info.nameText(), routeName, properties);
}

void AppShell::routePopUntil() {
    // Built the same way as the name in routePushAndRemoveUntil(); the two have to stay alike for
    // the floor plan's page to be found.
    emit popUntilRequested(QStringLiteral("/%1").arg(int(RouteBook::floorPlan)));
}

QUrl AppShell::screenUrl(const QString& name) {
    const ScreenInfo* info = screenNamed(name);
    return info ? info->url() : QUrl();
}

QString AppShell::screenName(Screens::Screen screen) {
    return screenInfo(screen).nameText();
}

void AppShell::push(Screens::Screen screen, const QVariantMap& properties) {
    emit pushRequested(screenInfo(screen).nameText(), properties);
}

void AppShell::pop() {
    emit popRequested();
}

void AppShell::restartApp() {
    // Cleared before the restart is requested, so the failure text is already empty when the new
    // tree of screens starts.
    if (!failure_.isEmpty()) {
        failure_.clear();
        emit failureChanged();
    }
    emit restartRequested();
}

void AppShell::reportFailure(const QString& text) {
    qCWarning(lcShell) << "screen failed:" << text;
    // An empty failure_ means that nothing failed, so an empty text is replaced to keep the
    // failure visible.
    failure_ = text.isEmpty() ? QStringLiteral("error") : text;
    emit failureChanged();
}

void AppShell::showScaffoldMessage(const QColor& color, const QString& text, int ms) {
    emit messageRequested(color, text, ms);
}

int AppShell::alertError(const QString& message, const QString& title, const QString& buttonLabel) {
    // Numbers start at 1, which leaves 0 free to mean "no alert", as watchStorage() uses it.
    const int id = nextAlert_++;
    emit alertRequested(id, message, title, buttonLabel);
    return id;
}

void AppShell::closeAlert(int id) {
    emit alertClosed(id);
}

bool AppShell::openUrl(const QString& address) {
    // An empty address never reaches the launcher and counts as a failure, so openAppStore() shows
    // its red message when no download page is set.
    if (!address.isEmpty() && launcher_(address)) return true;
    qCWarning(lcShell) << "Could not launch" << address;
    return false;
}

void AppShell::openAppStore() {
    if (!openUrl(downloadPage_))
        showScaffoldMessage(red(), QStringLiteral("Could not launch url: ") + downloadPage_, 2000);
}

}  // namespace pos
