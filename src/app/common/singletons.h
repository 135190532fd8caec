#pragma once

// The app-wide managers reach QML as singletons. They are built before the QML engine (in
// main, or in a test's main) and handed over here; QML never creates or owns them.

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <QJSEngine>
#include <QObject>

#include "app/common/app_localizations.h"
#include "app/common/app_shell.h"
#include "app/common/session.h"

class QQmlEngine;

namespace pos {

class AppSingletons {
public:
    static void set(Backend* backend, AppShell* shell, AppLocalizations* localizations);
    static Backend* backend();
    static AppShell* shell();
    static AppLocalizations* localizations();
};

template <class T>
T* cppOwned(T* object) {
    QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    return object;
}

struct BackendForeign {
    Q_GADGET
    QML_FOREIGN(pos::Backend)
    QML_NAMED_ELEMENT(Backend)
    QML_SINGLETON
public:
    static Backend* create(QQmlEngine*, QJSEngine*) { return cppOwned(AppSingletons::backend()); }
};

struct ShellForeign {
    Q_GADGET
    QML_FOREIGN(pos::AppShell)
    QML_NAMED_ELEMENT(Shell)
    QML_SINGLETON
public:
    static AppShell* create(QQmlEngine*, QJSEngine*) { return cppOwned(AppSingletons::shell()); }
};

struct LocalizationsForeign {
    Q_GADGET
    QML_FOREIGN(pos::AppLocalizations)
    QML_NAMED_ELEMENT(Loc)
    QML_SINGLETON
public:
    static AppLocalizations* create(QQmlEngine*, QJSEngine*) {
        return cppOwned(AppSingletons::localizations());
    }
};

}  // namespace pos
