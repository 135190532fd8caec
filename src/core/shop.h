#pragma once

#include <cstdint>
#include <string>

#include "core/json_read.h"

namespace pos {

struct ShopSetting {
    std::int64_t can_pickup = 1;
    std::int64_t can_deliver = 1;
    std::int64_t can_dinein = 1;
    std::int64_t vat_exclude = 0;  // prices exclude VAT when non-zero
    double vat = 7;                // percent
    std::int64_t services_charge_enable = 0;
    double services_charge = 10;  // percent
    std::int64_t manager_override = 0;
    std::int64_t remember_only_username = 0;
    std::string static_qr_data;
    std::int64_t report_lv = 2;
    std::int64_t force_cash_shift = 0;

    // Strict read: fails with pos::Error on a value of the wrong kind.
    static ShopSetting read(const Json& j);
    // Lenient read: the placeholder settings when the block cannot be read.
    static ShopSetting fromJson(const Json& j, std::string* error = nullptr);
    static ShopSetting placeholder();
    Json toJson() const;
};

struct Shop {
    std::int64_t id = -1;
    std::string name;
    std::string description;
    std::string address;
    std::string phone;
    std::string taxId;
    std::string currency;
    std::string currencySymbol;  // "฿" for THB, else ""
    std::string logo;
    std::string urlSocial;
    std::string dashboard_posqr_code;
    // The seller as registered with the Revenue Department, for full tax invoices. Empty
    // fields fall back to `name` and `address`; `branch` is "" or "00000" for the head office,
    // otherwise the five-digit branch number.
    std::string legalName;
    std::string legalAddress;
    std::string branch;
    // Lines the back office prints at the head and the foot of receipts, one per line.
    std::string receiptHeader;
    std::string receiptFooter;
    // Moves on with every change of the catalogue in the back office; a till that sees it move
    // loads its menu again.
    std::int64_t catalogStamp = 0;
    ShopSetting setting;

    // Strict read: fails with pos::Error when anything cannot be read.
    static Shop read(const Json& j);
    // Lenient read: the placeholder shop (id -1) when anything cannot be read; the reason
    // goes to `error` so the caller can log it.
    static Shop fromJson(const Json& j, std::string* error = nullptr);
    static Shop placeholder();
    bool isPlaceholder() const { return id == -1; }
    Json toJson() const;

    static std::string symbolFor(const std::string& currency);
};

// What reading an order-side record needs beyond its JSON: the uploads base address for
// bare image names, and the shop settings for the derived pre-VAT subtotal (defaults
// when no shop is known).
struct ReadContext {
    std::string uploadsBase = "http://127.0.0.1:8080/uploads/restorants/";
    const ShopSetting* shop = nullptr;
};

// The image rule: a value holding "https://" is an address; anything else is a file stem
// under the uploads base, large variant.
std::string expandImageUrl(const Json& value, const std::string& uploadsBase);
std::string readImageUrl(const Json& obj, const ReadContext& ctx);

}  // namespace pos
