#pragma once

// qpos-tool vprinter on one loopback address and port, answering the printer scan's name
// request with its name; each job lands in its folder as N.bin, N.txt and N.png.

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace pos::test {

class LoopbackPrinter {
public:
    LoopbackPrinter(const QString& host, int port, const QString& name) {
        process_.setProgram(QStringLiteral(QPOS_TOOL_EXE));
        process_.setArguments({QStringLiteral("vprinter"), QStringLiteral("--listen"),
                               host + QLatin1Char(':') + QString::number(port), QStringLiteral("--out"),
                               dir_.path(), QStringLiteral("--name"), name});
        process_.start();
    }
    ~LoopbackPrinter() {
        process_.kill();
        process_.waitForFinished(3000);
    }
    // True once it says it listens (within ten seconds).
    bool ready() {
        for (int i = 0; i < 100 && process_.state() != QProcess::NotRunning; ++i) {
            process_.waitForReadyRead(100);
            out_ += QString::fromUtf8(process_.readAllStandardOutput());
            if (out_.contains(QStringLiteral("listening on"))) return true;
        }
        return false;
    }
    QString file(int job, const char* ext) const {
        return QDir(dir_.path()).filePath(QString::number(job) + QLatin1Char('.') + QLatin1String(ext));
    }
    // Written in full (the picture comes last).
    bool hasJob(int job) const { return QFile::exists(file(job, "png")); }
    QImage picture(int job) const { return QImage(file(job, "png")); }

private:
    QTemporaryDir dir_;
    QProcess process_;
    QString out_;
};

// A port free on every one of the loopback addresses given (0 when none is found).
int freeLoopbackPort(const QStringList& hosts);

}  // namespace pos::test
