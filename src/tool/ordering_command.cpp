// Ordering arithmetic from the command line, so support staff can reproduce what a till
// computed: `price`, `diff`, `change` and `promptpay`.
#include <chrono>
#include <optional>

#include "core/change_suggestion.h"
#include "core/order.h"
#include "core/promptpay.h"
#include "tool/command.h"

namespace pos::tool {
namespace {

// Writes compact JSON on one line. Bytes that are not valid UTF-8 become the replacement
// character, where the default handler would throw.
void print(const Json& j) {
    std::cout << j.dump(-1, ' ', false, Json::error_handler_t::replace) << '\n';
}

Json readJson(const std::string& text, const std::string& what) {
    try {
        return jr::parse(text);
    } catch (const Error& e) {
        throw Error("cannot read " + what + ": " + e.what());
    }
}

double readNumber(const std::string& text, const std::string& what) {
    double v = 0;
    if (!jr::parseDecimal(text, v)) throw Error(what + " is not a number: " + text);
    return v;
}

// A shop as the server sends it, or only its settings block.
ShopSetting readShopSetting(const std::string& path) {
    const Json j = readJson(readFile(path), path);
    try {
        // The "setting" key tells a whole shop from a bare settings block. A settings object
        // holding a key of that name would be read as a shop.
        if (j.is_object() && j.contains("setting")) return Shop::read(j).setting;
        if (!j.is_object()) throw Error("expected a shop or its settings object");
        return ShopSetting::read(j);
    } catch (const Error& e) {
        // Reading and parsing the file happen before the try, so their messages, which already
        // name the path, are not wrapped a second time.
        throw Error("cannot read the shop in " + path + ": " + e.what());
    }
}

// An order's lines, from an order or from a plain array of lines.
std::vector<CartItem> readLines(const std::string& path) {
    const Json j = readJson(readFile(path), path);
    try {
        if (j.is_array())
            return jr::arrayStrict<CartItem>(j, [](const Json& e) {
                // Checked before the line is read, so that one stray value fails the whole file
                // with a clear reason.
                if (!e.is_object()) throw Error("a line is not an object");
                return CartItem::fromJson(e);
            });
        if (!j.is_object()) throw Error("expected an order or an array of lines");
        // Only the lines are used; the rest of the order plays no part in the comparison.
        return Order::fromJson(j).items;
    } catch (const Error& e) {
        throw Error("cannot read the lines in " + path + ": " + e.what());
    }
}

std::int64_t wallClockMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

Command setupPrice(CLI::App& app) {
    auto* sub = app.add_subcommand("price", "Price the order on standard input with a shop's settings");
    // The parser keeps a reference to this and fills it during parsing, after this function has
    // returned, and the action reads it later still. A plain local would be gone by then. The same
    // holds for the static variables of the other setups.
    static std::string shopPath;
    sub->add_option("--shop", shopPath, "the shop (or only its \"setting\" object) as JSON")->required();
    return {sub, [] {
                // The shop is read first, so a bad shop file is reported without waiting for
                // standard input.
                const ShopSetting setting = readShopSetting(shopPath);
                const Json j = readJson(readStdin(), "the order");
                if (!j.is_object()) throw Error("cannot read the order: expected an object");
                ReadContext ctx;
                // Only a pointer is stored, so setting must stay alive while the order is read.
                ctx.shop = &setting;
                Order order;
                try {
                    order = Order::fromJson(j, ctx);
                } catch (const Error& e) {
                    throw Error(std::string("cannot read the order: ") + e.what());
                }
                // Must come before the pricing fields are copied out, as the figures shown are to
                // follow the given settings.
                order.updateTotal(setting);
                Json out = Json::object();
                out["subTotal"] = order.pricing.subTotal;
                out["discount"] = order.getDiscountAmount();
                out["subTotalBeforeVat"] = order.pricing.subTotalBeforeVat;
                out["services_charge"] = order.pricing.services_charge;
                out["vat"] = order.pricing.vat;
                out["total"] = order.pricing.total;
                print(out);
                return 0;
            }};
}

Command setupDiff(CLI::App& app) {
    auto* sub = app.add_subcommand("diff", "The lines changed since the previous copy of an order");
    static std::string previousPath, currentPath;
    static bool food = false, printOrderTicket = false;
    static std::int64_t now = 0;
    // Kept so that the action can ask whether --now was given at all.
    static CLI::Option* nowOption = nullptr;
    sub->add_option("--previous", previousPath, "the order (or its lines) as last saved")->required();
    sub->add_option("--current", currentPath, "the order (or its lines) now")->required();
    sub->add_flag("--food", food, "the kitchen display's lines instead of the kitchen ticket's");
    sub->add_flag("--print-order-ticket", printOrderTicket,
                  "the shop prints every line on the kitchen ticket");
    nowOption =
        sub->add_option("--now", now, "the time stamped on the lines, ms since the epoch (default: now)");
    return {sub, [] {
                const std::vector<CartItem> previous = readLines(previousPath);
                const std::vector<CartItem> current = readLines(currentPath);
                // The test is on the option's presence and not on its value, so --now 0 counts as
                // a real time.
                const std::int64_t at = nowOption->count() > 0 ? now : wallClockMs();
                // Both functions take the current lines first and the previous ones second;
                // swapped, the types would still match and the result would be wrong.
                // --print-order-ticket reaches only the kitchen ticket's lines and has no effect
                // together with --food.
                const auto lines =
                    food ? CartItemToJson::getDiffFoodItems(current, previous, at)
                         : CartItemToJson::getDiffItems(current, previous, printOrderTicket, at);
                print(cartItemsToJson(lines));
                return 0;
            }};
}

Command setupChange(CLI::App& app) {
    auto* sub = app.add_subcommand("change", "Amounts a customer is likely to hand over for a total");
    // Taken as text and converted in the action by readNumber, so a malformed total ends as the
    // tool's own message with status 1 and not as a usage error with status 2.
    static std::string total;
    sub->add_option("TOTAL", total, "the bill total")->required();
    return {sub, [] {
                Json out = Json::array();
                // An array is printed even when there is nothing to suggest, as [].
                for (double amount : changeSuggestion(readNumber(total, "the total"))) out.push_back(amount);
                print(out);
                return 0;
            }};
}

Command setupPromptPay(CLI::App& app) {
    auto* sub = app.add_subcommand("promptpay", "The PromptPay QR text for an id and an optional amount");
    static std::string id;
    static std::string amount;
    static CLI::Option* amountOption = nullptr;
    sub->add_option("--id", id, "mobile number, national or tax id, or e-wallet id")->required();
    amountOption = sub->add_option("--amount", amount, "the amount in baht");
    return {sub, [] {
                std::optional<double> value;
                // Without --amount the optional stays empty, which is not the same as an amount of
                // 0.
                if (amountOption->count() > 0) value = readNumber(amount, "the amount");
                // Printed as bare text, not as JSON, so the line can go straight into a QR
                // encoder.
                std::cout << promptPayPayload(id, value) << '\n';
                return 0;
            }};
}

// Each line defines a static object whose constructor registers the setup before main runs. Its
// name is made from the line number, so two registrations cannot share one line. Within this file
// the order here is the order in which the subcommands are added.
QPOS_TOOL_COMMAND(setupPrice);
QPOS_TOOL_COMMAND(setupDiff);
QPOS_TOOL_COMMAND(setupChange);
QPOS_TOOL_COMMAND(setupPromptPay);

}  // namespace
}  // namespace pos::tool
