/*
 * Runs the server program as a child process and talks to it over HTTP on loopback. The port is
 * chosen once in the constructor and the database lives in the object's own temporary folder, so a
 * start() after stop() finds the same data at the same address. Without QPOS_SERVER_EXE at build
 * time, available() and start() both return false.
 */
#include "pos_server.h"

#include <httplib.h>

#include <chrono>
#include <thread>

#include "core/json_read.h"
#include "scripted_server.h"

namespace pos::test {

const char* const PosServer::kPassword = "test-pass-54";

bool PosServer::available() {
#ifdef QPOS_SERVER_EXE
    return QFile::exists(QStringLiteral(QPOS_SERVER_EXE));
#else
    return false;
#endif
}

PosServer::PosServer() : port_(ScriptedServer::deadPort()) {}

PosServer::~PosServer() {
    stop();
}

bool PosServer::start() {
#ifdef QPOS_SERVER_EXE
    process_ = std::make_unique<QProcess>();
    process_->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QStringList args{
        "--db",        dir_.filePath("pos.sqlite"), "--listen", "127.0.0.1:" + QString::number(port_),
        "--seed-demo", "--demo-password",           kPassword,  "--threads",
        "16"};
    if (sandbox)
        args << "--sandbox"
             << "on";
    if (training)
        args << "--mode"
             << "training";
    process_->start(QStringLiteral(QPOS_SERVER_EXE), args);
    if (!process_->waitForStarted(5000)) return false;
    httplib::Client probe("127.0.0.1", port_);
    probe.set_connection_timeout(0, 200000);
    // Up to 200 tries with 50 ms pauses, so about 10 seconds plus the time of the requests. An
    // answer of whatever status counts as up.
    for (int i = 0; i < 200; ++i) {
        if (auto r = probe.Get("/api/v3/appInfo")) return true;
        // A child that exited early ends the wait at once instead of using up the remaining tries.
        if (process_->state() != QProcess::Running) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
#endif
    return false;
}

// Does nothing without a process, so the destructor can follow an explicit stop().
void PosServer::stop() {
    if (!process_) return;
    process_->terminate();
    if (!process_->waitForFinished(5000)) {
        process_->kill();
        process_->waitForFinished(2000);
    }
    process_.reset();
}

std::string PosServer::registerDevice(const std::string& serial) const {
    httplib::Client http("127.0.0.1", port_);
    const std::string login =
        R"({"email":"manager@demo.quorvel.example","password":")" + std::string(kPassword) + "\"}";
    auto in = http.Post("/api/v3/user/login", {{"Device-Serial", serial}}, login, "application/json");
    if (!in || in->status != 200) return {};
    const std::string token = jr::parse(in->body).value("apiToken", "");
    // The token from the login authorizes this request.
    auto pos = http.Get("/api/v3/1/posId/" + serial, {{"authorization", "Bearer " + token}});
    if (!pos || (pos->status != 200 && pos->status != 201)) return {};
    return jr::parse(pos->body).value("posId", "");
}

std::string PosServer::apiBase() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/api/v3/";
}

}  // namespace pos::test
