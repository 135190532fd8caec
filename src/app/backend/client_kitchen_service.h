#pragma once

// The kitchen display's service over libposclient.

#include "app/kitchen/kitchen_service.h"

namespace pos {

class Client;

// The kitchen display's service over libposclient.
class ClientKitchenService : public KitchenService {
public:
    explicit ClientKitchenService(Client& client, QObject* parent = nullptr);

    std::int64_t nowMs() const override;
    bool pushLive() const override;
    QCoro::Task<Kitchen> fetchKitchen() override;
    QCoro::Task<bool> upsertKitchen(Kitchen kitchen) override;
    void postNotification(QString title, QString message) override;

private:
    Client& c_;
};

}  // namespace pos
