#pragma once

// Stand-ins for the two outside payment services, so the QR road runs on one machine:
// the bank's OAuth token and PromptPay QR creation (plus marking a QR paid, which closes
// the order the way the bank's callback would), and the wallet's QR call. Served under
// "/sandbox/" only with ServerOptions::sandbox.

#include "server/resources/resource.h"

namespace pos::server {

class Sandbox : public Resource {
public:
    using Resource::Resource;

    void scbToken(Ctx& c);
    void scbCreateQr(Ctx& c);
    void scbMarkPaid(Ctx& c);
    void walletQr(Ctx& c);

private:
    void requireBankToken(const Ctx& c);
};

}  // namespace pos::server
