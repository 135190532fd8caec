/*
 * Reads and writes cash shifts and keeps the expected cash in step with the drawer. init starts
 * totalAmount at the opening amount, addPayLog moves it, and addShiftLog records its value at that
 * moment, so it must run after the changes it should reflect. The opening and closing bodies are
 * both cut down from toJson.
 */
#include "core/cash_shift.h"

#include <utility>

namespace pos {

// The fallback status 1 keeps an entry without a status out of ShiftLogs::total.
ShiftLog ShiftLog::fromJson(const Json& j) {
    ShiftLog s;
    s.status = jr::integer(j, "status", 1);
    s.byStaffId = jr::requiredInteger(j, "byStaffId");
    s.recvAmount = jr::requiredNumber(j, "recvAmount");
    return s;
}

Json ShiftLog::toJson() const {
    Json j = Json::object();
    j["status"] = status;
    j["byStaffId"] = byStaffId;
    j["recvAmount"] = recvAmount;
    return j;
}

PayLog PayLog::fromJson(const Json& j) {
    PayLog p;
    p.type = jr::integer(j, "type", 0);
    p.amount = jr::requiredNumber(j, "amount");
    const Json& staff = jr::required(j, "staff");
    // Stops a staff value of another kind before User::fromJson is given it.
    if (!staff.is_object()) throw Error("staff is not an object");
    p.staff = User::fromJson(staff);
    p.note = jr::requiredText(j, "note");
    p.timeStamp = jr::requiredInteger(j, "timeStamp");
    return p;
}

Json PayLog::toJson() const {
    Json j = Json::object();
    j["type"] = type;
    j["amount"] = amount;
    j["staff"] = staff.toJson();
    j["note"] = note;
    j["timeStamp"] = timeStamp;
    return j;
}

// Together with paidOut this splits the logs by type; a log of any other type is in neither sum,
// just as addPayLog leaves the expected cash alone for it.
double PayLogs::paidIn(const std::vector<PayLog>& logs) {
    double sum = 0;
    for (const auto& l : logs)
        if (l.type == 1) sum += l.amount;
    return sum;
}

double PayLogs::paidOut(const std::vector<PayLog>& logs) {
    double sum = 0;
    for (const auto& l : logs)
        if (l.type == 0) sum += l.amount;
    return sum;
}

double ShiftLogs::total(const std::vector<ShiftLog>& logs) {
    double sum = 0;
    // Starts at 1 because the opening entry also has status 0 but holds the drawer's starting
    // cash. Entries of 100 and 30 at status 0, then 130 at status 1, give 30.
    for (std::size_t i = 1; i < logs.size(); ++i)
        if (logs[i].status == 0) sum += logs[i].recvAmount;
    return sum;
}

CashShift CashShift::fromJson(const Json& j) {
    CashShift c;
    c.id = jr::requiredInteger(j, "id");
    c.shopId = jr::integer(j, "shopId", 0);
    c.cashierId = jr::integer(j, "cashierId", 0);
    c.shiftLogs = jr::listStrict<ShiftLog>(j, "shiftLogs", ShiftLog::fromJson);
    c.shiftStatus = jr::integer(j, "shiftStatus", 1);
    c.startAmount = jr::requiredNumber(j, "startAmount");
    c.totalAmount = jr::requiredNumber(j, "totalAmount");
    c.closeAmount = jr::requiredNumber(j, "closeAmount");
    c.openTime = jr::integer(j, "openTime", 0);
    c.payLogs = jr::listStrict<PayLog>(j, "payLogs", PayLog::fromJson);
    c.note = jr::text(j, "note");
    return c;
}

Json CashShift::toJson() const {
    Json j = Json::object();
    j["shopId"] = shopId;
    j["cashierId"] = cashierId;
    j["shiftLogs"] = listToJson(shiftLogs);
    j["shiftStatus"] = shiftStatus;
    j["startAmount"] = startAmount;
    j["totalAmount"] = totalAmount;
    j["closeAmount"] = closeAmount;
    j["openTime"] = openTime;
    j["payLogs"] = listToJson(payLogs);
    j["note"] = note;
    return j;
}

// Pay logs and note are sent as empty values, not dropped, while openTime is already removed by
// toClosingJson.
Json CashShift::toOpeningJson() const {
    Json j = toClosingJson();
    j["payLogs"] = Json::array();
    j["note"] = "";
    return j;
}

Json CashShift::toClosingJson() const {
    Json j = toJson();
    j.erase("openTime");
    return j;
}

// shiftLogs starts empty, so the opening entry has to be added before any sale for
// ShiftLogs::total to skip the right one.
CashShift CashShift::init(std::int64_t id, double startAmount, std::int64_t shopId, std::int64_t cashierId) {
    CashShift c;
    c.id = id;
    c.shopId = shopId;
    c.cashierId = cashierId;
    c.shiftStatus = 0;
    c.startAmount = startAmount;
    c.totalAmount = startAmount;
    c.closeAmount = 0;
    return c;
}

// The sign comes from the type, so amounts are given as positive numbers. From 100, a pay-in of 20
// and a pay-out of 5 leave 115.
void CashShift::addPayLog(PayLog log) {
    if (log.type == 1)
        totalAmount += log.amount;
    else if (log.type == 0)
        totalAmount -= log.amount;
    payLogs.push_back(std::move(log));
}

// An id below 1 is recorded at status 0 whatever shiftStatus holds.
void CashShift::addShiftLog(std::int64_t byStaffId) {
    shiftLogs.push_back(ShiftLog{id < 1 ? 0 : shiftStatus, byStaffId, totalAmount});
}

}  // namespace pos
