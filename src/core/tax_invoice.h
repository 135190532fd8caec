#pragma once

#include <cstdint>
#include <string>

namespace pos {

// One party of a full tax invoice.
struct AddressDetail {
    std::string name;
    std::string address;
    std::string taxId;
    // "" or "00000" for the head office, else the five-digit branch number.
    std::string branch;

    bool operator==(const AddressDetail&) const = default;
};

// The seller and the buyer printed on a full tax invoice: the seller from the shop record, the
// buyer as the cashier typed it; with the number the server gave the stored invoice.
struct FullTaxInvoice {
    AddressDetail seller;
    AddressDetail customer;
    std::string number;         // the invoice's own running number; empty until the server issued it
    std::string replaces;       // the abbreviated invoice number it takes the place of
    bool copy = false;          // a reprint of an invoice issued before
    std::int64_t issuedAt = 0;  // ms since the epoch: the day the invoice was issued; 0 unknown

    // Address before name, as the form hands them over: seller first, then customer.
    static FullTaxInvoice fromData(std::string sellerAddress, std::string sellerName, std::string sellerTaxId,
                                   std::string customerAddress, std::string customerName,
                                   std::string customerTaxId);

    bool operator==(const FullTaxInvoice&) const = default;
};

}  // namespace pos
