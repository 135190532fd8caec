#pragma once

// Tax invoices: full tax invoices issued for paid bills, and the output-tax report. The
// running numbers bills take at their close are in invoice_numbers.h.

#include "server/resources/resource.h"

namespace pos::server {

class Invoices : public Resource {
public:
    using Resource::Resource;

    void issueTaxInvoice(Ctx& c);
    void salesTaxReport(Ctx& c);
};

}  // namespace pos::server
