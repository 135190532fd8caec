#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace pos::test {

// qpos-tool vprinter on 127.0.0.1 with a free port, writing each job as N.txt in its folder.
class VirtualPrinter {
public:
    VirtualPrinter() {
        process_.setProgram(QStringLiteral(QPOS_TOOL_EXE));
        process_.setArguments({QStringLiteral("vprinter"), QStringLiteral("--listen"),
                               QStringLiteral("127.0.0.1:0"), QStringLiteral("--out"), dir_.path()});
        process_.setProcessChannelMode(QProcess::SeparateChannels);
        process_.start();
    }
    ~VirtualPrinter() {
        process_.kill();
        process_.waitForFinished(3000);
    }
    // The port it listens on; 0 when it does not say so within ten seconds.
    int port() {
        static const QRegularExpression said(QStringLiteral("listening on 127\\.0\\.0\\.1:(\\d+)\\n"));
        for (int i = 0; i < 100 && process_.state() != QProcess::NotRunning; ++i) {
            process_.waitForReadyRead(100);
            out_ += QString::fromUtf8(process_.readAllStandardOutput());
            if (const auto m = said.match(out_); m.hasMatch()) return m.captured(1).toInt();
        }
        return 0;
    }
    // Jobs written in full so far (the picture is written last).
    int jobs() const {
        int n = 0;
        while (QFile::exists(QDir(dir_.path()).filePath(QString::number(n + 1) + QStringLiteral(".png"))))
            ++n;
        return n;
    }
    QString picture(int job) const {
        return QDir(dir_.path()).filePath(QString::number(job) + QStringLiteral(".png"));
    }
    QString text(int job) const {
        QFile f(QDir(dir_.path()).filePath(QString::number(job) + QStringLiteral(".txt")));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

private:
    QTemporaryDir dir_;
    QProcess process_;
    QString out_;
};

}  // namespace pos::test
