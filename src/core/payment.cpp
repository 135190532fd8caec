/*
 * Reads and writes payment methods as JSON and supplies the built-in ones and the placeholder
 * choice.
 */
#include "core/payment.h"

namespace pos {

Payment Payment::fromJson(const Json& j) {
    Payment p;
    p.method = jr::text(j, "method");
    p.deliveryMethod = jr::requiredInteger(j, "deliveryMethod");
    p.name = jr::text(j, "name");
    p.gateway = jr::text(j, "gateway");
    const Json* k = jr::field(j, "keypadEnable");
    // Only a number equal to 1 enables the keypad when the key is present; a JSON true or the text
    // "1" gives false. That is why toJson writes 1 or 0.
    p.keypadEnable = !k || (k->is_number() && k->get<double>() == 1.0);
    return p;
}

Json Payment::toJson() const {
    Json j = Json::object();
    j["method"] = method;
    j["deliveryMethod"] = deliveryMethod;
    j["name"] = name;
    j["gateway"] = gateway;
    j["keypadEnable"] = keypadEnable ? 1 : 0;
    return j;
}

std::vector<Payment> Payment::builtIn() {
    return {Payment{"Cash", 3, "Cash", "", true}, Payment{"onlinepayments", 3, "OnlinePayments", "", false}};
}

// OrderPayments::containsMethod looks for this exact "Empty", so the two texts must change
// together.
Payment Payment::initEmpty() {
    return Payment{"Empty", 0, "Please Select", "", false};
}

std::vector<Payment> paymentsFromJson(const Json& arr) {
    return jr::arrayStrict<Payment>(arr, Payment::fromJson);
}

Json paymentsToJson(const std::vector<Payment>& payments) {
    Json a = Json::array();
    for (const auto& p : payments) a.push_back(p.toJson());
    return a;
}

}  // namespace pos
