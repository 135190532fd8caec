#pragma once

// The app-wide managers reach QML as singletons. They are built before the QML engine (in
// main, or in a test's main) and handed over here; QML never creates or owns them. A class
// that QML reaches this way derives from SingleInstance<itself> (its set() and instance()),
// and its foreign type from QmlSingleton<itself> (the factory QML calls):
//     class PrinterSetup : public QObject, public SingleInstance<PrinterSetup> { ... };
//     struct PrinterSetupForeign : QmlSingleton<PrinterSetup> {
//         Q_GADGET
//         QML_FOREIGN(pos::PrinterSetup)
//         QML_NAMED_ELEMENT(PrinterSetup)
//         QML_SINGLETON
//     };

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <QJSEngine>
#include <QObject>
#include <QPointer>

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

// The one instance of T that QML reaches: set before the engine loads (and cleared after it is
// gone); nullptr until then, and once the object is destroyed.
template <class T>
class SingleInstance {
public:
    static void set(T* object) { slot() = object; }
    static T* instance() { return slot().data(); }

private:
    static QPointer<T>& slot() {
        static QPointer<T> object;
        return object;
    }
};

// The factory QML's singleton registration calls: what `instance` gives, owned by C++.
template <class T, T* (*instance)() = &T::instance>
struct QmlSingleton {
    static T* create(QQmlEngine*, QJSEngine*) { return cppOwned(instance()); }
};

struct BackendForeign : QmlSingleton<Backend, &AppSingletons::backend> {
    Q_GADGET
    QML_FOREIGN(pos::Backend)
    QML_NAMED_ELEMENT(Backend)
    QML_SINGLETON
};

struct ShellForeign : QmlSingleton<AppShell, &AppSingletons::shell> {
    Q_GADGET
    QML_FOREIGN(pos::AppShell)
    QML_NAMED_ELEMENT(Shell)
    QML_SINGLETON
};

struct LocalizationsForeign : QmlSingleton<AppLocalizations, &AppSingletons::localizations> {
    Q_GADGET
    QML_FOREIGN(pos::AppLocalizations)
    QML_NAMED_ELEMENT(Loc)
    QML_SINGLETON
};

}  // namespace pos
