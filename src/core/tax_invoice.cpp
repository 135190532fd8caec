/*
 * Builds an invoice from six loose strings, moving each one into the name-first order of
 * AddressDetail.
 */
#include "core/tax_invoice.h"

#include <utility>

namespace pos {

FullTaxInvoice FullTaxInvoice::fromData(std::string sellerAddress, std::string sellerName,
                                        std::string sellerTaxId, std::string customerAddress,
                                        std::string customerName, std::string customerTaxId) {
    // The omitted members keep their defaults: both branches, number and replaces stay empty, copy
    // stays false.
    return FullTaxInvoice{
        AddressDetail{std::move(sellerName), std::move(sellerAddress), std::move(sellerTaxId)},
        AddressDetail{std::move(customerName), std::move(customerAddress), std::move(customerTaxId)}};
}

}  // namespace pos
