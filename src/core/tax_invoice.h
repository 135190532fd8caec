#pragma once

#include <string>

namespace pos {

// One party of a full tax invoice.
struct AddressDetail {
    std::string name;
    std::string address;
    std::string taxId;

    bool operator==(const AddressDetail&) const = default;
};

// The seller and the buyer printed on a full tax invoice. It is typed in by the cashier and
// never stored or sent, so it has no JSON form.
struct FullTaxInvoice {
    AddressDetail seller;
    AddressDetail customer;

    // Address before name, as the form hands them over: seller first, then customer.
    static FullTaxInvoice fromData(std::string sellerAddress, std::string sellerName, std::string sellerTaxId,
                                   std::string customerAddress, std::string customerName,
                                   std::string customerTaxId);

    bool operator==(const FullTaxInvoice&) const = default;
};

}  // namespace pos
