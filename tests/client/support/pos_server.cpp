#include "pos_server.h"

#include <httplib.h>

#include <chrono>
#include <thread>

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
    for (int i = 0; i < 200; ++i) {
        if (auto r = probe.Get("/api/v3/appInfo")) return true;
        if (process_->state() != QProcess::Running) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
#endif
    return false;
}

void PosServer::stop() {
    if (!process_) return;
    process_->terminate();
    if (!process_->waitForFinished(5000)) {
        process_->kill();
        process_->waitForFinished(2000);
    }
    process_.reset();
}

std::string PosServer::apiBase() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/api/v3/";
}

}  // namespace pos::test
