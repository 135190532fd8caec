#pragma once

// Cash shifts: a cashier's open shift, opening one and updating or closing it.

#include "server/resources/resource.h"

namespace pos::server {

class CashShifts : public Resource {
public:
    using Resource::Resource;

    void getCashShift(Ctx& c);
    void postCashShift(Ctx& c);
    void patchCashShift(Ctx& c);
};

}  // namespace pos::server
