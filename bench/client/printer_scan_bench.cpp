// The network printer scan of a whole /24: every host of "127.0.0" tried on one port, two
// virtual printers answering the name request and one listener that accepts and stays silent
// (its name request waits out the reply time-out). Target: the whole scan under 6 s.
#include <benchmark/benchmark.h>

#include <qcoro/qcorotask.h>
#include <QCoreApplication>
#include <QProcess>
#include <QTcpServer>
#include <QTemporaryDir>

#include "client/printing/printer_scan.h"

using namespace pos;

namespace {

// Times scanSubnet over 127.0.0 with two vprinter processes on .2 and .3 and a plain QTcpServer on
// .4. The scan takes a single port for every host, so freePort looks for one number that can be
// bound on all three addresses. The printers must be listening before the timed loop starts, and
// they are killed only after it. The counts of the last iteration decide whether the run is
// reported as an error.
quint16 freePort() {
    for (int attempt = 0; attempt < 20; ++attempt) {
        QTcpServer probe;
        if (!probe.listen(QHostAddress(QStringLiteral("127.0.0.2")), 0)) return 0;
        const quint16 port = probe.serverPort();
        // The probe lets go of the number the system gave it, so that a, b and c can try it on
        // each address. They close at the end of the scope, which leaves the port to the real
        // listeners.
        probe.close();
        QTcpServer a, b, c;
        if (a.listen(QHostAddress(QStringLiteral("127.0.0.2")), port) &&
            b.listen(QHostAddress(QStringLiteral("127.0.0.3")), port) &&
            c.listen(QHostAddress(QStringLiteral("127.0.0.4")), port))
            return port;
    }
    return 0;
}

void BM_ScanSubnet(benchmark::State& state) {
    const quint16 port = freePort();
    if (port == 0) {
        state.SkipWithError("no free port on 127.0.0.2-4");
        return;
    }
    QTemporaryDir dir;
    std::vector<std::unique_ptr<QProcess>> printers;
    for (const char* host : {"127.0.0.2", "127.0.0.3"}) {
        auto p = std::make_unique<QProcess>();
        p->start(QStringLiteral(QPOS_TOOL_EXE),
                 {QStringLiteral("vprinter"), QStringLiteral("--listen"),
                  QString::fromLatin1(host) + QLatin1Char(':') + QString::number(port),
                  QStringLiteral("--out"), dir.filePath(QString::fromLatin1(host))});
        // A process that failed to start or has ended leaves this loop too; the check on found
        // after the scan then reports it.
        while (p->state() != QProcess::NotRunning && !p->readAllStandardOutput().contains("listening"))
            p->waitForReadyRead(100);
        printers.push_back(std::move(p));
    }
    // Nothing here reads from its connections or writes to them, so a name request sent to it gets
    // no answer.
    QTcpServer silent;
    silent.listen(QHostAddress(QStringLiteral("127.0.0.4")), port);

    int found = 0, tried = 0;
    for (auto _ : state) {
        // Reset for each iteration, so the counters show one scan and not the sum of three.
        found = tried = 0;
        QCoro::waitFor(scanSubnet(
            QStringLiteral("127.0.0"), port, [&](QString, QString) { ++found; }, [&](int n) { tried = n; }));
    }
    if (found < 2 || tried != 255) state.SkipWithError("the scan did not find both printers");
    state.counters["printers"] = found;
    state.counters["hosts"] = tried;
    for (auto& p : printers) {
        p->kill();
        p->waitForFinished();
    }
}
BENCHMARK(BM_ScanSubnet)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
