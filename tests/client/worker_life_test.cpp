// Work handed to the worker thread may end after the client that asked for it is gone (a
// device closed during its menu load): what resumes then touches nothing of the old client.
#include <gtest/gtest.h>

#include <future>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "client/shop_api.h"
#include "client/worker.h"
#include "support/client_fixture.h"

using namespace pos;
using namespace pos::test;

TEST(WorkerLife, AMenuReadThatEndsAfterItsClientIsGoneTouchesNothingOfIt) {
    auto c = std::make_unique<TestClient>();
    c->signIn(kStaff);
    c->openShop();
    (*c)->docs().saveWholeList(R"([{"id":5,"name":"Pad Thai","price":90,"categoryId":1,"options":[]}])", "categoryItems/1");

    // The worker is kept busy, so the read waits behind it.
    std::promise<void> release;
    auto held = release.get_future().share();
    auto block = [held] {
        held.wait();
        return 0;
    };
    auto blocker = [](decltype(block) b) -> QCoro::Task<void> { co_await onWorker(std::move(b)); };
    auto busy = blocker(std::move(block));

    bool ended = false;
    std::string error;
    auto load = [](Client& client, bool& done, std::string& why) -> QCoro::Task<void> {
        try {
            auto items = co_await fetchCategoryItems(client, 1, true, false);
            why = "read " + std::to_string(items.size()) + " items";
        } catch (const std::exception& e) {
            why = e.what();
        }
        done = true;
    };
    auto task = load(**c, ended, error);
    c.reset();  // the client goes while its read waits for the worker
    release.set_value();
    QElapsedTimer t;
    t.start();
    while (!ended && t.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(ended);
    EXPECT_NE(error.find("closed"), std::string::npos) << "[" << error << "] " << error.size();
}
