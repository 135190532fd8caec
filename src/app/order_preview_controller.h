#pragma once

// The page that stands for the order menu until it exists: it shows the order taken from the
// floor plan (its table and lines) and leads back to the floor plan.

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QStringList>

#include "app/app_shell.h"
#include "app/backend.h"

namespace pos {

class OrderPreviewController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(pos::Backend* backend MEMBER backend_ NOTIFY changed)
    Q_PROPERTY(pos::AppShell* shell MEMBER shell_ NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QStringList lines READ lines NOTIFY changed)
    Q_PROPERTY(QString total READ total NOTIFY changed)

public:
    using QObject::QObject;

    // "<area> - <table>  #<id>" ("new" for an order the server does not know yet).
    QString title() const;
    // One line per cart line: quantity, name, and the note when there is one.
    QStringList lines() const;
    QString total() const;

    // Back to the floor plan: the order is let go, as the order menu does.
    Q_INVOKABLE void back();

signals:
    void changed();

private:
    QPointer<Backend> backend_;
    QPointer<AppShell> shell_;
};

}  // namespace pos
