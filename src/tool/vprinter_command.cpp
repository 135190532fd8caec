// qpos-tool vprinter: a virtual ESC/POS network printer. Every TCP connection is one job; when
// the sender closes it, the job is written to the output folder as N.bin (the bytes), N.txt
// (what it prints, readable) and N.png (the printed paper). It answers the transmit-printer-ID
// request for its name (GS I 67) at once, as a network printer does for a printer scan; a
// connection that only asked for the name is not a job.
#include <QDir>
#include <QGuiApplication>
#include <QHostAddress>
#include <QSaveFile>
#include <QTcpServer>
#include <QTcpSocket>

#include "core/escpos_decoder.h"
#include "core/json_read.h"
#include "tool/command.h"
#include "tool/job_picture.h"

namespace pos::tool {
namespace {

int qtArgc = 1;
char qtName[] = "qpos-tool";
char* qtArgv[] = {qtName, nullptr};

// A job larger than this is not a slip: the connection is dropped.
constexpr qint64 kMaxJobBytes = 64 * 1024 * 1024;

const QByteArray kNameRequest("\x1d\x49\x43", 3);

// The job without its name requests.
QByteArray withoutNameRequests(QByteArray job) {
    job.replace(kNameRequest, QByteArray());
    return job;
}

bool saveFile(const QString& path, const QByteArray& data) {
    QSaveFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(data) == data.size() && f.commit();
}

class VirtualPrinter : public QObject {
public:
    VirtualPrinter(QDir out, PaperSize paper, int maxJobs, QString name)
        : out_(std::move(out)), paper_(paper), maxJobs_(maxJobs), name_(std::move(name)) {
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] { accept(); });
    }

    bool listen(const QHostAddress& host, quint16 port) { return server_.listen(host, port); }
    quint16 port() const { return server_.serverPort(); }
    QString error() const { return server_.errorString(); }

private:
    void accept() {
        while (QTcpSocket* s = server_.nextPendingConnection()) {
            auto* buffer = new QByteArray;
            auto* answered = new qsizetype(0);  // name requests answered so far
            QObject::connect(s, &QTcpSocket::readyRead, s, [this, s, buffer, answered] {
                buffer->append(s->readAll());
                if (buffer->size() > kMaxJobBytes) {
                    buffer->clear();
                    s->abort();
                    return;
                }
                // The reply a printer gives: "_", the name, NUL.
                const qsizetype asked = buffer->count(kNameRequest);
                for (; *answered < asked; ++*answered) s->write("_" + name_.toLatin1() + QByteArray(1, '\0'));
            });
            QObject::connect(s, &QObject::destroyed, [answered] { delete answered; });
            QObject::connect(s, &QTcpSocket::disconnected, this, [this, s, buffer] {
                buffer->append(s->readAll());
                const QByteArray job = *buffer;
                delete buffer;
                s->deleteLater();
                if (!withoutNameRequests(job).isEmpty()) finish(job);
            });
        }
    }

    void finish(const QByteArray& bytes) {
        const int n = ++jobs_;
        const QString base = out_.filePath(QString::number(n));
        const DecodedJob job = decodeEscPos(reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                            std::size_t(bytes.size()), paper_);
        const std::string text = decodedText(job, paper_);
        bool ok = saveFile(base + ".bin", bytes);
        ok = saveFile(base + ".txt", QByteArray::fromStdString(text)) && ok;
        // The picture last: once it is there, the whole job is.
        const QImage picture = renderJobPicture(job, paper_);
        ok = picture.save(base + ".png.part", "PNG") && ok;
        ok = ok && QFile::rename(base + ".png.part", base + ".png");
        std::cout << "job " << n << ": " << bytes.size() << " bytes"
                  << (ok ? "" : " (could not write all files)") << std::endl;
        if (maxJobs_ > 0 && n >= maxJobs_) QCoreApplication::quit();
    }

    QTcpServer server_;
    QDir out_;
    PaperSize paper_;
    int maxJobs_;
    QString name_;
    int jobs_ = 0;
};

Command setupVprinter(CLI::App& app) {
    auto* sub = app.add_subcommand("vprinter", "Run a virtual ESC/POS network printer");
    static std::string listen, out;
    static int paperMm = 80;
    static int maxJobs = 0;
    static std::string name = "Virtual Printer";
    sub->add_option("--listen", listen, "HOST:PORT to accept jobs on (port 0 picks a free one)")->required();
    sub->add_option("--out", out, "folder for N.bin, N.txt and N.png")->required();
    sub->add_option("--paper", paperMm, "paper width in mm: 58 or 80");
    sub->add_option("--jobs", maxJobs, "stop after this many jobs (0: run until stopped)");
    sub->add_option("--name", name, "the name it answers a printer scan's name request (GS I 67) with");
    return {sub, [] {
                const auto colon = listen.rfind(':');
                if (colon == std::string::npos) return fail("--listen must be HOST:PORT");
                std::string hostText = listen.substr(0, colon);
                if (hostText.size() > 2 && hostText.front() == '[' && hostText.back() == ']')
                    hostText = hostText.substr(1, hostText.size() - 2);
                const QHostAddress host(QString::fromStdString(hostText));
                std::int64_t port = -1;
                if (host.isNull()) return fail("not an IP address: " + hostText);
                if (!jr::parseInteger(listen.substr(colon + 1), port) || port < 0 || port > 65535)
                    return fail("not a port number: " + listen.substr(colon + 1));
                if (paperMm != 58 && paperMm != 80) return fail("--paper must be 58 or 80");
                tool::preferOffscreenPlatform();
                QGuiApplication qt(qtArgc, qtArgv);
                QDir dir(QString::fromStdString(out));
                if (!dir.mkpath(QStringLiteral("."))) return fail("cannot create " + out);
                VirtualPrinter printer(dir, paperMm == 58 ? PaperSize::mm58 : PaperSize::mm80, maxJobs,
                                       QString::fromStdString(name));
                if (!printer.listen(host, quint16(port)))
                    return fail("cannot listen on " + listen + ": " + printer.error().toStdString());
                std::cout << "listening on " << hostText << ':' << printer.port() << std::endl;
                return QCoreApplication::exec();
            }};
}

QPOS_TOOL_COMMAND(setupVprinter);

}  // namespace
}  // namespace pos::tool
