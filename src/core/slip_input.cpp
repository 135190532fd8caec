/*
 * Builds the inputs of the slip functions from parsed JSON. Each block is checked to be an object
 * before its keys are read, and a failure throws Error, so the caller never receives a half-filled
 * result. Optional blocks that are absent leave the struct defaults in place. Nothing is loaded
 * from disk: the payment QR picture is passed on only as a path.
 */
#include "core/slip_input.h"

namespace pos {

namespace {

AddressDetail addressFromJson(const Json& j) {
    if (!j.is_object()) throw Error("an invoice party is not an object");
    // Filled by position, so the order must match the members of AddressDetail; swapped texts
    // would still compile.
    return {jr::text(j, "name"), jr::text(j, "address"), jr::text(j, "taxId"), jr::text(j, "branch")};
}

}  // namespace

SlipJob slipJobFromJson(const Json& j) {
    if (!j.is_object()) throw Error("the context is not an object");
    SlipJob job;
    // The inner messages do not say which block they came from, so a prefix is added: a bad
    // setting block reads "shop: setting is not an object".
    try {
        job.printer = PosPrinter::fromJson(jr::required(j, "printer"));
    } catch (const Error& e) {
        throw Error(std::string("printer: ") + e.what());
    }
    try {
        // The strict read, so a faulty shop stops the job instead of printing placeholder texts on
        // a slip.
        job.context.shop = Shop::read(jr::required(j, "shop"));
    } catch (const Error& e) {
        throw Error(std::string("shop: ") + e.what());
    }
    SlipContext& c = job.context;
    c.posId = jr::text(j, "posId");
    c.revenuePosId = jr::text(j, "revenuePosId");
    c.serviceChargeEnabled = jr::boolean(j, "serviceChargeEnabled", false);
    // A missing mode means live, and "training" and "develop" are the same mode. Other words are
    // refused, so a misspelt "trainng" cannot print as a live slip.
    const std::string mode = jr::text(j, "mode", "live");
    if (mode == "training" || mode == "develop")
        c.mode = AppMode::develop;
    else if (mode != "live")
        throw Error("mode must be \"live\" or \"training\"");
    c.now = jr::integer(j, "now", 0);
    c.timeZone = jr::text(j, "timeZone");
    c.vendorDomain = jr::text(j, "vendorDomain", kVendorDomain);
    if (const Json* r = jr::field(j, "receipt")) {
        if (!r->is_object()) throw Error("receipt is not an object");
        job.receipt.displayQr = jr::boolean(*r, "displayQr", false);
        // Assigned only when the key is found, so that the optional stays empty otherwise.
        if (jr::field(*r, "gateways")) job.receipt.gateways = jr::text(*r, "gateways");
        job.qrImagePath = jr::text(*r, "qrImage");
        if (const Json* f = jr::field(*r, "fullTaxInvoice")) {
            if (!f->is_object()) throw Error("fullTaxInvoice is not an object");
            // Once this block is given, both parties are required; the seller is read first, so
            // its error is the one reported if both are missing.
            FullTaxInvoice inv{addressFromJson(jr::required(*f, "seller")),
                               addressFromJson(jr::required(*f, "customer"))};
            inv.number = jr::text(*f, "number");
            inv.replaces = jr::text(*f, "replaces");
            // Marks the invoice's own copy flag; ReceiptOptions::copy is not read from the JSON
            // and stays false.
            inv.copy = jr::boolean(*f, "copy", false);
            job.receipt.fullTaxInvoiceDetail = std::move(inv);
        }
    }
    return job;
}

SummaryInput summaryInputFromJson(const Json& j) {
    if (!j.is_object()) throw Error("the summary is not an object");
    SummaryInput in;
    in.areaText = jr::text(j, "areaText", "all");
    in.from = jr::integer(j, "from", 0);
    in.to = jr::integer(j, "to", 0);
    in.report = OrdersReport::fromJson(jr::required(j, "report"));
    in.cashShiftBlock = jr::boolean(j, "cashShiftBlock", false);
    in.itemsSoldBlock = jr::boolean(j, "itemsSoldBlock", false);
    // Read separately from the cashShiftBlock flag: the flag without a shift leaves this empty,
    // and then no block is printed.
    if (const Json* s = jr::field(j, "cashShift")) in.cashShift = CashShift::fromJson(*s);
    if (const Json* l = jr::field(j, "labels")) {
        if (!l->is_object()) throw Error("labels is not an object");
        // Each label's current text is its own fallback, so {"vat": "Tax"} changes that one and
        // leaves "Total" and the others as they are.
        in.labels.serviceCharge = jr::text(*l, "serviceCharge", in.labels.serviceCharge);
        in.labels.vat = jr::text(*l, "vat", in.labels.vat);
        in.labels.discount = jr::text(*l, "discount", in.labels.discount);
        in.labels.total = jr::text(*l, "total", in.labels.total);
        in.labels.totalOrder = jr::text(*l, "totalOrder", in.labels.totalOrder);
    }
    return in;
}

}  // namespace pos
