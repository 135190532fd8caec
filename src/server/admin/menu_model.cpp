/*
 * Converts a menu item between the text a person edits, the MenuItemInput struct and the stored
 * JSON document. Text goes through parseOptions and parseGroups into the struct, and checkItem
 * should accept it before itemDoc builds the document, because itemDoc checks nothing itself.
 * itemFromDoc, optionsText and groupsText lead the other way. Sets of options are numbered
 * throughout: 0 is the first set, kept in `options`, and set n is more[n - 1]. endOfDay and
 * soldOut deal with the time until which an item is off sale.
 */
#include "server/admin/menu_model.h"

#include <cmath>
#include <ctime>

#include "server/admin/html.h"

namespace pos::server::admin {

namespace {

// Also strips carriage returns: a browser sends form text with CRLF, and splitting it at the line
// feed leaves a CR on each part.
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == s.npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

constexpr double kMaxPrice = 1'000'000;

}  // namespace

// With ';' as separator, "Small = 40; Large = 55.5" gives two options. The first bad entry throws,
// so a partial list is never returned.
std::vector<MenuOption> parseOptions(const std::string& text, char sep, const char* fieldName) {
    std::vector<MenuOption> out;
    size_t i = 0;
    // When no separator is left, j becomes the text's size and i goes one past it, which ends the
    // loop. A trailing separator gives one more, empty part, which is skipped.
    while (i <= text.size()) {
        size_t j = text.find(sep, i);
        if (j == text.npos) j = text.size();
        const std::string part = trim(text.substr(i, j - i));
        i = j + 1;
        if (part.empty()) continue;
        // The last '=' divides name from price. "a=b = 5" therefore gives the name "a=b", which is
        // refused below for holding '='.
        const auto eq = part.rfind('=');
        if (eq == part.npos) throw FieldError(fieldName, "an option is written \"name = price\": " + part);
        MenuOption o{trim(part.substr(0, eq)), 0};
        if (o.name.empty()) throw FieldError(fieldName, "an option has no name: " + part);
        if (o.name.size() > 100) throw FieldError(fieldName, "an option's name is too long: " + o.name);
        // These characters separate entries in the text form, so a name holding one could not be
        // read back after optionsText has written it.
        if (o.name.find_first_of("=;\n") != o.name.npos)
            throw FieldError(fieldName, "an option's name may not hold = or ;: " + o.name);
        // Written as a negated range so that NaN, which fails every comparison, is refused too.
        if (!jr::parseDecimal(trim(part.substr(eq + 1)), o.price) || !(o.price >= 0 && o.price <= kMaxPrice))
            throw FieldError(fieldName, "an option's price is not a price: " + part);
        // Prices are kept to two decimals: 12.346 becomes 1235 hundredths, then 12.35. number()
        // also prints two at most, so the text form loses nothing.
        o.price = std::round(o.price * 100) / 100;
        out.push_back(std::move(o));
        if (out.size() > 50) throw FieldError(fieldName, "more than 50 options");
    }
    return out;
}

std::string optionsText(const std::vector<MenuOption>& options, const char* sep) {
    std::string s;
    for (const auto& o : options) {
        if (!s.empty()) s += sep;
        s += o.name + " = " + number(o.price);
    }
    return s;
}

// "Heat | single | Mild = 0; Hot = 5" becomes the set "Heat" with the choice "single" and two
// options. Name and choice are only split off here; checkItem decides whether they are acceptable.
std::vector<MenuGroup> parseGroups(const std::string& text, const char* fieldName) {
    std::vector<MenuGroup> out;
    size_t i = 0;
    while (i <= text.size()) {
        size_t j = text.find('\n', i);
        if (j == text.npos) j = text.size();
        const std::string line = trim(text.substr(i, j - i));
        i = j + 1;
        if (line.empty()) continue;
        // Only the first two bars split the line; whatever follows goes to parseOptions whole.
        const auto a = line.find('|');
        const auto b = a == line.npos ? line.npos : line.find('|', a + 1);
        if (b == line.npos)
            throw FieldError(fieldName, "a set of options is written \"name | single or multiple | name = price; ...\": " + line);
        MenuGroup g{trim(line.substr(0, a)), trim(line.substr(a + 1, b - a - 1)),
                    parseOptions(line.substr(b + 1), ';', fieldName)};
        out.push_back(std::move(g));
    }
    return out;
}

std::string groupsText(const std::vector<MenuGroup>& groups) {
    std::string s;
    for (const auto& g : groups) {
        if (!s.empty()) s += "\n";
        s += g.name + " | " + g.choice + " | " + optionsText(g.options, "; ");
    }
    return s;
}

// Throws at the first value that fails, so one call reports one problem. Lengths are counted in
// bytes: a Thai letter takes three in UTF-8, so 200 bytes hold about 66 letters.
void checkItem(const MenuItemInput& in) {
    if (in.name.empty()) throw FieldError("name_th", "the Thai name is needed");
    if (in.name.size() > 200) throw FieldError("name_th", "too long");
    if (in.labelname.size() > 200) throw FieldError("name_en", "too long");
    if (in.desc.size() > 500) throw FieldError("description", "too long");
    if (!(in.price >= 0 && in.price <= kMaxPrice)) throw FieldError("price", "not a price");
    if (in.station != "kitchen" && in.station != "bar") throw FieldError("station", "kitchen or bar");
    if (in.choice != "single" && in.choice != "multiple") throw FieldError("choice", "single or multiple");
    // productTypeOf gives every bar item type 1 whatever its choice, so a multiple choice could
    // not be expressed there.
    if (in.station == "bar" && in.choice == "multiple" && !in.options.empty())
        throw FieldError("choice", "a bar item's options are a single choice");
    if (in.groupName.size() > 100 || in.groupName.find('|') != in.groupName.npos)
        throw FieldError("group_name", "too long, or holds |");
    if (!in.more.empty() && in.options.empty())
        throw FieldError("more_options", "the first set of options is filled in first");
    // Four further sets and the first one make five.
    if (in.more.size() > 4) throw FieldError("more_options", "at most 5 sets of options");
    // parseOptions limits each set by itself, while this limit covers the whole item: sets of 30
    // and 25 options both pass there, but their 55 together are refused here.
    size_t count = in.options.size();
    for (const auto& g : in.more) {
        if (g.name.empty() || g.name.size() > 100) throw FieldError("more_options", "a set of options needs a short name");
        if (g.choice != "single" && g.choice != "multiple")
            throw FieldError("more_options", "a set of options is single or multiple: " + g.name);
        if (g.options.empty()) throw FieldError("more_options", "a set of options has no options: " + g.name);
        count += g.options.size();
    }
    if (count > 50) throw FieldError("more_options", "more than 50 options");
    // An empty name passes and means no picture. Only the form is checked, not whether the picture
    // exists.
    if (in.picture.size() > 80 ||
        in.picture.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") != in.picture.npos)
        throw FieldError("picture", "not a picture name of this menu");
}

// The bar is tested first, so a bar item is type 1 even without options. Only the first set
// counts; further sets do not change the type.
int productTypeOf(const MenuItemInput& in) {
    if (in.station == "bar") return 1;
    if (in.options.empty()) return 0;
    return in.choice == "multiple" ? 3 : 2;
}

Json itemDoc(const MenuItemInput& in, std::int64_t id, std::int64_t categoryId, const Json& previous,
             std::int64_t& nextOptionId) {
    Json options = Json::array();
    const Json prevOptions = previous.is_object() ? previous.value("options", Json::array()) : Json::array();
    // Keeps an option's id across edits. If "Large" of set 0 had id 17, it keeps 17 when its price
    // changes, but renaming it or moving it to another set gives it a new id. New ids advance the
    // caller's counter, so the same counter can serve several items in turn.
    auto add = [&](const MenuOption& o, std::int64_t group) {
        // Zero means no earlier id was found, so real ids have to start at 1.
        std::int64_t oid = 0;
        for (const auto& p : prevOptions)
            if (p.is_object() && p.value("name", "") == o.name && p.value("group", std::int64_t(0)) == group &&
                p.value("id", Json()).is_number_integer())
                oid = p["id"].get<std::int64_t>();
        if (!oid) oid = nextOptionId++;
        Json j = {{"id", oid}, {"name", o.name}, {"price", o.price}};
        // The first set's options carry no group number, and itemFromDoc reads a missing one as 0.
        if (group) j["group"] = group;
        options.push_back(std::move(j));
    };
    for (const auto& o : in.options) add(o, 0);
    for (size_t g = 0; g < in.more.size(); ++g)
        for (const auto& o : in.more[g].options) add(o, std::int64_t(g + 1));
    Json d = {{"id", id},
              {"categoryId", categoryId},
              {"name", in.name},
              {"labelname", in.labelname},
              {"desc", in.desc},
              {"imageUrl", in.picture},
              {"price", std::round(in.price * 100) / 100},
              {"chkcoupon", in.coupon ? 1 : 0},
              {"productType", productTypeOf(in)},
              {"options", options}};
    // The first set's name is stored only here, so an item with no further sets loses its
    // groupName. Entry 0 describes the first set, which makes an option's group number its index
    // in this list.
    if (!in.more.empty()) {
        Json groups = Json::array();
        groups.push_back({{"name", in.groupName}, {"multiple", in.choice == "multiple" ? 1 : 0}});
        for (const auto& g : in.more) groups.push_back({{"name", g.name}, {"multiple", g.choice == "multiple" ? 1 : 0}});
        d["optionGroups"] = std::move(groups);
    }
    d["station"] = in.station;
    d["choice"] = in.choice;
    d["spicy"] = in.spicy ? 1 : 0;
    // The editor's struct does not hold this time, so without the copy, saving an edit would put a
    // sold-out item back on sale.
    if (previous.is_object() && previous.contains("soldOutUntil")) d["soldOutUntil"] = previous["soldOutUntil"];
    return d;
}

MenuItemInput itemFromDoc(const Json& d) {
    MenuItemInput in;
    in.name = d.value("name", "");
    in.labelname = d.value("labelname", "");
    in.desc = d.value("desc", "");
    in.price = d.value("price", 0.0);
    // Documents without "station" or "choice" get them from the product type: 1 means bar, 3 means
    // multiple, and the rest fall back to a kitchen item with a single choice.
    const int type = d.value("productType", 0);
    in.station = d.value("station", type == 1 ? "bar" : "kitchen");
    in.choice = d.value("choice", type == 3 ? "multiple" : "single");
    in.spicy = d.value("spicy", 0) != 0;
    in.coupon = d.value("chkcoupon", 0) != 0;
    const Json groups = d.value("optionGroups", Json::array());
    // The further sets are created before the options are read, so that each option finds its set
    // in place. Entry 0 belongs to the first set and is read separately.
    for (size_t g = 1; g < groups.size(); ++g)
        if (groups[g].is_object())
            in.more.push_back({groups[g].value("name", ""), groups[g].value("multiple", 0) ? "multiple" : "single", {}});
    if (!groups.empty() && groups[0].is_object()) in.groupName = groups[0].value("name", "");
    for (const auto& o : d.value("options", Json::array())) {
        if (!o.is_object()) continue;
        const std::int64_t g = o.value("group", std::int64_t(0));
        MenuOption opt{o.value("name", ""), o.value("price", 0.0)};
        // Group 2 goes to more[1]. An option whose number fits no set joins the first one instead
        // of being dropped.
        if (g > 0 && size_t(g) <= in.more.size()) in.more[size_t(g - 1)].options.push_back(std::move(opt));
        else in.options.push_back(std::move(opt));
    }
    const std::string url = d.value("imageUrl", "");
    // Only names of this server's pictures travel: a full address is not a picture of the menu.
    if (url.find_first_not_of("abcdefghijklmnopqrstuvwxyz0123456789-") == url.npos) in.picture = url;
    return in;
}

// Returns the first second of the next local day. mktime normalizes the raised day, so 32 January
// becomes 1 February, and tm_isdst = -1 makes it work out summer time itself, which keeps the
// result at midnight on days of 23 or 25 hours.
std::int64_t endOfDay(std::int64_t now) {
    std::time_t t = std::time_t(now);
    std::tm tm{};
    localtime_r(&t, &tm);
    tm.tm_hour = 0;
    tm.tm_min = 0;
    tm.tm_sec = 0;
    tm.tm_mday += 1;
    tm.tm_isdst = -1;
    return std::int64_t(std::mktime(&tm));
}

// The item is on sale again from the exact second stored. A missing or non-integer time counts as
// not sold out.
bool soldOut(const Json& doc, std::int64_t now) {
    const Json* v = doc.is_object() ? jr::field(doc, "soldOutUntil") : nullptr;
    return v && v->is_number_integer() && v->get<std::int64_t>() > now;
}

}  // namespace pos::server::admin
