#pragma once

// A real qpos-server on 127.0.0.1 with a temporary database and a free port, seeded with the
// demo shop. It can be stopped and started again on the same port and database.

#include <memory>
#include <string>

#include <QProcess>
#include <QTemporaryDir>

namespace pos::test {

class PosServer {
public:
    // True when the server program was built with the tests.
    static bool available();
    static const char* const kPassword;  // every demo user's password in tests

    PosServer();
    ~PosServer();
    // Starts the server and waits until it answers; false when it does not come up.
    bool start();
    void stop();
    std::string apiBase() const;
    // A manager of the demo shop registers `serial` as a POS of shop 1 (as signing in on the
    // device does); its POS id, "" when that failed.
    std::string registerDevice(const std::string& serial) const;
    int port() const { return port_; }
    // Serve the bank and wallet sandboxes under /sandbox/ (set before start()).
    bool sandbox = false;
    // The server of the training mode (set before start()).
    bool training = false;

private:
    QTemporaryDir dir_;
    int port_ = 0;
    std::unique_ptr<QProcess> process_;
};

}  // namespace pos::test
