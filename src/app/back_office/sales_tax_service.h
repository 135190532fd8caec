#pragma once

// What the output-tax report screen needs besides the session values
// (app/common/session_state.h): the server's report of a period, the receipt printers, and the
// folder an export goes to by default. The application builds one over libposclient;
// view-model tests use their own.

#include <cstdint>
#include <optional>

#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>
#include <QObject>
#include <QPointer>
#include <QString>

#include "app/common/session_state.h"
#include "app/common/singletons.h"
#include "core/sales_tax_report.h"
#include "core/shop.h"
#include "core/user.h"

namespace pos {

class SalesTaxService : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("provided by the application")

public:
    using QObject::QObject;

    virtual std::int64_t nowMs() const = 0;
    // The server's report of [from, to] (seconds since the epoch). Throws pos::Error.
    virtual QCoro::Task<SalesTaxReport> fetchReport(std::int64_t from, std::int64_t to) = 0;
    // At least one receipt printer is saved.
    virtual bool hasPrinter() const = 0;
    // The report on every receipt printer; true when a printer took it.
    virtual QCoro::Task<bool> print(SalesTaxReport report, QString period, int utcOffsetMinutes) = 0;
    // The documents folder exports go to unless the user names another file.
    virtual QString documentsDir() const = 0;

signals:
    // The saved printers changed.
    void printersChanged();
};

// The service as QML reaches it: the singleton "SalesTax" (its service is null until the
// application sets one).
class SalesTax : public QObject, public SingleInstance<SalesTax> {
    Q_OBJECT
    Q_PROPERTY(pos::SalesTaxService* service READ service CONSTANT)
    // The report is for managers and owners: the settings page shows its button to them only.
    Q_PROPERTY(bool allowed READ allowed NOTIFY changed)

public:
    SalesTax(SalesTaxService* service, SessionState* session, QObject* parent = nullptr);
    SalesTaxService* service() const { return service_; }
    bool allowed() const;

    // The one set, or an empty stand-in for screens loaded without the application.
    static SalesTax* instance();

signals:
    void changed();

private:
    QPointer<SalesTaxService> service_;
    QPointer<SessionState> session_;
};

struct SalesTaxForeign : QmlSingleton<SalesTax> {
    Q_GADGET
    QML_FOREIGN(pos::SalesTax)
    QML_NAMED_ELEMENT(SalesTax)
    QML_SINGLETON
};

}  // namespace pos
