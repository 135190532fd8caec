#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json_read.h"

namespace pos {

// A payment method offered by the shop.
struct Payment {
    std::string method;
    std::int64_t deliveryMethod = 0;  // required on read
    std::string name;                 // the label shown
    std::string gateway;              // "scb_prompt_pay", "qvl_wallet_qr" or ""
    bool keypadEnable = true;

    // Fails with pos::Error when "deliveryMethod" is not an integer or a text key holds
    // another kind. keypadEnable is true when its key is absent or equals 1.
    static Payment fromJson(const Json& j);
    // keypadEnable is written as 1 or 0, the form the reader understands.
    Json toJson() const;

    // "Cash" and "onlinepayments", used when the shop defines no method.
    static std::vector<Payment> builtIn();
    // The placeholder selected when the payment screen opens.
    static Payment initEmpty();

    bool operator==(const Payment&) const = default;
};

// Every entry must read.
std::vector<Payment> paymentsFromJson(const Json& arr);
Json paymentsToJson(const std::vector<Payment>& payments);

}  // namespace pos
