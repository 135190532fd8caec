#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/json_read.h"
#include "core/user.h"

namespace pos {

// Reading rules of the cash-shift records: amounts are any JSON number, identifiers and
// statuses JSON integers; a missing required key or a value of the wrong kind makes the
// whole shift unreadable (pos::Error).

// An entry of the shift's own history: opening, each cash sale, closing.
struct ShiftLog {
    std::int64_t status = 1;  // 0 opening and cash sales, the shift's status when closing
    std::int64_t byStaffId = 0;
    double recvAmount = 0;  // expected cash at opening/closing, the bill total of a sale

    static ShiftLog fromJson(const Json& j);
    Json toJson() const;

    bool operator==(const ShiftLog&) const = default;
};

// Cash paid into or out of the drawer during the shift.
struct PayLog {
    std::int64_t type = 0;  // 1 paid in, 0 paid out
    double amount = 0;
    User staff;
    std::string note;
    std::int64_t timeStamp = 0;  // seconds since the epoch

    static PayLog fromJson(const Json& j);
    Json toJson() const;
};

struct PayLogs {
    static double paidIn(const std::vector<PayLog>& logs);
    static double paidOut(const std::vector<PayLog>& logs);
};

struct ShiftLogs {
    // The cash taken for bills: entries at status 0 after the opening one.
    static double total(const std::vector<ShiftLog>& logs);
};

struct CashShift {
    std::int64_t id = 0;  // server id; never written
    std::int64_t shopId = 0;
    std::int64_t cashierId = 0;
    std::vector<ShiftLog> shiftLogs;
    std::int64_t shiftStatus = 1;  // 0 open, 1 closed
    double startAmount = 0;
    double totalAmount = 0;  // expected cash in the drawer
    double closeAmount = 0;
    std::int64_t openTime = 0;  // seconds since the epoch, set by the server
    std::vector<PayLog> payLogs;
    std::string note;

    static CashShift fromJson(const Json& j);
    // The body of a paid in/out or cash-sale update: every field but the id.
    Json toJson() const;
    // The body that opens a shift: no openTime, no pay logs, empty note.
    Json toOpeningJson() const;
    // The body that closes a shift: no openTime.
    Json toClosingJson() const;

    // A shift about to be opened by `cashierId` with `startAmount` in the drawer.
    static CashShift init(std::int64_t id, double startAmount, std::int64_t shopId, std::int64_t cashierId);

    bool isOpen() const { return shiftStatus == 0; }
    // Records a pay-in (type 1) or pay-out (type 0) and moves the expected cash with it.
    void addPayLog(PayLog log);
    // The entry appended before each open/close request: the expected cash by `byStaffId`.
    void addShiftLog(std::int64_t byStaffId);
};

}  // namespace pos
