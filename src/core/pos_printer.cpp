/*
 * Turns saved printer records into PosPrinter values and back, and searches and edits the list
 * they form. Text goes through fromPrefText, which reads each entry with PosPrinter::fromJson, and
 * toPrefText writes the list out again. Edits find their record by PrinterAddress through indexOf,
 * so samePrinter alone decides which records count as the same printer. The list functions keep no
 * state: they work on the vector the caller passes in.
 */
#include "core/pos_printer.h"

#include <algorithm>

namespace pos {

// The fallbacks here must equal the member defaults in the struct. toJson leaves out a drawer
// setting that is at its default, so a drawerOnTime of 51 comes back only because 51 is also the
// fallback here.
PosPrinter PosPrinter::fromJson(const Json& j) {
    if (!j.is_object()) throw Error("a printer is not an object");
    PosPrinter p;
    p.name = jr::text(j, "name");
    p.ip = jr::text(j, "ip");
    p.port = jr::int32(j, "port", 9100);
    p.status = jr::int32(j, "status", -1);
    p.printReceipt = jr::boolean(j, "printReceipt", false);
    p.printTicket = jr::boolean(j, "printTicket", false);
    p.openDrawer = jr::boolean(j, "openDrawer", false);
    p.connect = jr::boolean(j, "connect", false);
    p.type = jr::int32(j, "type", kPrinterNetwork);
    p.paperSize = jr::int32(j, "paperSize", 2);
    p.codeTable = jr::int32(j, "codeTable", 26);
    p.posFont = jr::int32(j, "posFont", 0);
    p.charLen = jr::int32(j, "charLen", 48);
    p.textAsPicture = jr::boolean(j, "textAsPicture", false);
    p.drawerPin = jr::int32(j, "drawerPin", 0);
    p.drawerOnTime = jr::int32(j, "drawerOnTime", 51);
    p.drawerOffTime = jr::int32(j, "drawerOffTime", 48);
    return p;
}

Json PosPrinter::toJson() const {
    Json j = Json::object();
    j["name"] = name;
    j["ip"] = ip;
    j["port"] = port;
    j["status"] = status;
    j["printReceipt"] = printReceipt;
    j["printTicket"] = printTicket;
    j["openDrawer"] = openDrawer;
    j["connect"] = connect;
    j["type"] = type;
    // Any size other than 2 is written as 1, so a record holding 3 reads back as 1: paper() still
    // gives 58 mm, but operator== sees a difference.
    j["paperSize"] = paperSize == 2 ? 2 : 1;
    j["codeTable"] = codeTable;
    j["posFont"] = posFont;
    j["charLen"] = charLen;
    // Written only when set, so a printer saved before these settings existed is written as
    // it always was (thirteen keys).
    const PosPrinter defaults;
    if (textAsPicture) j["textAsPicture"] = true;
    if (drawerPin != defaults.drawerPin) j["drawerPin"] = drawerPin;
    if (drawerOnTime != defaults.drawerOnTime) j["drawerOnTime"] = drawerOnTime;
    if (drawerOffTime != defaults.drawerOffTime) j["drawerOffTime"] = drawerOffTime;
    return j;
}

std::string PosPrinter::toString() const {
    return name + " | " + ip + ":" + std::to_string(port);
}

Bytes PosPrinter::drawerPulseBytes() const {
    // Clamped before narrowing, since a plain cast would wrap: 300 would become 44 instead of 255.
    const auto clampByte = [](int v) { return std::uint8_t(std::clamp(v, 0, 255)); };
    // A pin other than 1 falls back to pin 0. The default settings give 1B 70 30 33 30.
    return {0x1B, 0x70, std::uint8_t(drawerPin == 1 ? 0x31 : 0x30), clampByte(drawerOnTime),
            clampByte(drawerOffTime)};
}

// Leaves `connect` alone; these are the same three flags that isAllBool tests.
void PosPrinter::allBool(bool value) {
    printTicket = printReceipt = openDrawer = value;
}

std::vector<PosPrinter> PosPrinters::fromPrefText(const std::string& text, std::string* error) {
    std::vector<PosPrinter> out;
    if (text.empty()) return out;
    try {
        const Json arr = jr::parse(text);
        if (!arr.is_array()) throw Error("the printer list is not an array");
        // Entries are added one by one, so if the third of five fails, the first two are returned
        // and the last three are dropped. Saving that result would lose them from the preference.
        for (const auto& e : arr) out.push_back(PosPrinter::fromJson(e));
    } catch (const Error& e) {
        if (error) *error = e.what();
    }
    return out;
}

std::string PosPrinters::toPrefText(const std::vector<PosPrinter>& list) {
    Json arr = Json::array();
    for (const auto& p : list) arr.push_back(p.toJson());
    return arr.dump();
}

bool PrinterAddress::samePrinter(const PrinterAddress& other) const {
    if (type != other.type || ip != other.ip) return false;
    // Ports 9100 and 9101 at one address are two network printers, but for the other types the
    // port is ignored.
    return type != kPrinterNetwork || port == other.port;
}

bool PosPrinters::editKey(std::vector<PosPrinter>& list, const PrinterAddress& at, const std::string& key,
                          int value) {
    const int i = indexOf(list, at);
    if (i < 0) return false;
    // A reference into the list, so the edit is made in place. Changing "type", or "port" on a
    // network printer, changes its address too, and later lookups need the new one.
    PosPrinter& p = list[std::size_t(i)];
    if (key == "port")
        p.port = value;
    else if (key == "status")
        p.status = value;
    else if (key == "type")
        p.type = value;
    else if (key == "codeTable")
        p.codeTable = value;
    else if (key == "posFont")
        p.posFont = value;
    else if (key == "charLen")
        p.charLen = value;
    else
        return false;
    return true;
}

int PosPrinters::indexOf(const std::vector<PosPrinter>& list, const PrinterAddress& at) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].address().samePrinter(at)) return int(i);
    return -1;
}

bool PosPrinters::contains(const std::vector<PosPrinter>& list, const PrinterAddress& at) {
    return indexOf(list, at) >= 0;
}

int PosPrinters::getIndexByName(const std::vector<PosPrinter>& list) {
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].isVantorUsb()) return int(i);
    return -1;
}

bool PosPrinters::containsName(const std::vector<PosPrinter>& list) {
    return getIndexByName(list) >= 0;
}

void PosPrinters::allStatus(std::vector<PosPrinter>& list, int value) {
    for (auto& p : list) p.status = value;
}

void PosPrinters::notFound(std::vector<PosPrinter>& list) {
    // Only unknown entries change; a printer already marked 1 keeps its status.
    for (auto& p : list)
        if (p.status == -1) p.status = 0;
}

// True when all three flags are off on every printer, so an empty list gives true as well.
bool PosPrinters::isAllBool(const std::vector<PosPrinter>& list) {
    for (const auto& p : list)
        if (p.printTicket || p.printReceipt || p.openDrawer) return false;
    return true;
}

// Returns copies, so changes to them do not reach `list`, and their positions differ from those
// indexOf gives.
std::vector<PosPrinter> PosPrinters::factory(const std::vector<PosPrinter>& list, int type) {
    std::vector<PosPrinter> out;
    for (const auto& p : list)
        if (p.type == type) out.push_back(p);
    return out;
}

bool PosPrinters::hasSmallSize(const std::vector<PosPrinter>& list) {
    for (const auto& p : list)
        if (p.paper() == PaperSize::mm58) return true;
    return false;
}

}  // namespace pos
