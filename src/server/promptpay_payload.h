#pragma once

#include <string>

namespace pos::server {

// A dynamic PromptPay bill-payment payload (EMVCo, merchant account tag 30: biller id and
// references), as the bank's QR service returns it. The core's builder covers the id-based
// form (tag 29) the shop's static QR uses; bill payments are only the bank's business.
std::string promptPayBillPayment(const std::string& billerId, const std::string& ref1,
                                 const std::string& ref2, double amount);

}  // namespace pos::server
