#pragma once

// The JSON form of a slip's inputs, as the command-line tool and the tests give them:
//   {"printer": PosPrinter, "shop": Shop, "posId": "", "revenuePosId": "", "serviceChargeEnabled": false,
//    "mode": "live" | "training", "now": ms, "timeZone": "Asia/Bangkok", "vendorDomain": "...",
//    "receipt": {"displayQr": false, "gateways": "...", "qrImage": "file.png",
//                "fullTaxInvoice": {"seller": {"name", "address", "taxId", "branch"}, "customer": {...},
//                                   "number": "", "replaces": "", "copy": false}}}
// and for the summary:
//   {"areaText": "all", "from": ms, "to": ms, "report": OrdersReport, "cashShiftBlock": false,
//    "itemsSoldBlock": false, "cashShift": CashShift, "labels": {"serviceCharge", "vat", ...}}

#include <string>

#include "core/slips.h"

namespace pos {

struct SlipJob {
    PosPrinter printer;
    SlipContext context;
    ReceiptOptions receipt;   // without its picture: see qrImagePath
    std::string qrImagePath;  // the payment QR picture, loaded by the caller
};

// Both fail with pos::Error naming what could not be read.
SlipJob slipJobFromJson(const Json& j);
SummaryInput summaryInputFromJson(const Json& j);

}  // namespace pos
