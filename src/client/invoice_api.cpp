/*
 * Two coroutines talk to the server about tax invoices and turn a missing answer or an unexpected
 * status into an Error, so their callers get either a parsed result or an exception. A third
 * function needs no server: it forms a number on the device from the session's POS id and the
 * local store's series.
 */
#include "client/invoice_api.h"

#include "client/client.h"
#include "core/sales_summary.h"

namespace pos {

namespace {

// `rest` brings its own leading slash: shop 7 with "/salesTax/dt/1/2" gives "7/salesTax/dt/1/2".
QString shopPath(Client& c, const QString& rest) {
    return QString::number(c.session().shopId()) + rest;
}

// The server's reason of a refusal, when it gave one.
std::string reasonOf(const Answer& a) {
    // A refusal's body may be something other than JSON. A parse failure ends as an empty reason
    // here, so the caller still throws its own error with the status.
    try {
        const Json j = a.json();
        if (j.is_object()) return jr::text(j, "error");
    } catch (const std::exception&) {
    }
    return {};
}

}  // namespace

QCoro::Task<IssuedTaxInvoice> issueTaxInvoice(Client& c, std::int64_t orderId, InvoiceParty buyer) {
    Json body = Json::object();
    body["name"] = buyer.name;
    body["address"] = buyer.address;
    body["taxId"] = buyer.taxId;
    body["branch"] = buyer.branch;
    Headers h = apiPostHeader(c.session().currentUser().value_or(User{}));
    h.emplace_back("Device-Serial", c.session().deviceSerialNumber().toUtf8());
    const QUrl url = c.api().url(shopPath(c, "/order/" + QString::number(orderId) + "/taxInvoice"));
    const QByteArray payload = QByteArray::fromStdString(body.dump());
    auto a = co_await c.api().request("POST", url, payload, h, c.session().apiTimeoutSeconds());
    if (!a) throw Error("Failed to issue tax invoice: no answer");
    if (a->status != 200 && a->status != 201) {
        const std::string reason = reasonOf(*a);
        throw Error("Failed to issue tax invoice " + std::to_string(a->status) +
                    (reason.empty() ? "" : ": " + reason));
    }
    co_return IssuedTaxInvoice::fromJson(a->json());
}

QCoro::Task<SalesTaxReport> fetchSalesTaxReport(Client& c, std::int64_t from, std::int64_t to) {
    const QUrl url =
        c.api().url(shopPath(c, "/salesTax/dt/" + QString::number(from) + "/" + QString::number(to)));
    // Named first: GCC 12 frees a temporary in a co_await call's arguments twice.
    const Headers h = apiGetHeader(c.session().currentUser().value_or(User{}));
    const QByteArray none;
    auto a = co_await c.api().request("GET", url, none, h, c.session().apiTimeoutSeconds());
    if (!a) throw Error("Failed to load sales tax report: no answer");
    if (a->status != 200) throw Error("Failed to load sales tax report " + std::to_string(a->status));
    co_return SalesTaxReport::fromJson(a->json());
}

std::optional<std::string> issueTillNumber(Client& c, const Order& order) {
    // The checks come before the number is taken, because nextInvoiceSeq() uses one up on disk
    // even if nobody prints it.
    if (!isPaidClose(order) || !order.invoiceNo.empty()) return std::nullopt;
    Session& s = c.session();
    if (s.revenuePosId().isEmpty()) return std::nullopt;
    bool ok = false;
    // Empty or non-numeric text leaves `ok` false, so no number is used up for it.
    const qint64 pos = s.currentPosId().toLongLong(&ok);
    if (!ok || pos <= 0) return std::nullopt;
    const bool training = s.appMode() == AppMode::develop;
    // The sequence comes from the store's mode in use and `training` from the session, so the two
    // have to be in the same mode here.
    return invoiceNumber(InvoiceKind::abbreviated, training, pos, c.store().nextInvoiceSeq());
}

}  // namespace pos
