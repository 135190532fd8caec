/*
 * Carries finished print bytes to printers over Bluetooth serial or the system spooler, and
 * supplies the native channel for platforms that have none. The Bluetooth link keeps one socket in
 * socket_, which connect() replaces, writeBytes() and printNewLine() write to, and disconnect()
 * clears. The spoolers hold no state: one printDirect() call opens a raw job, writes it and ends
 * it, logging the step that failed. Which spooler systemRawSpooler() builds is settled at compile
 * time.
 */
#include "client/printing/device_channels.h"

#include <chrono>

#include <qcoro/qcorotimer.h>
#include <QBluetoothAddress>
#include <QBluetoothSocket>
#include <QBluetoothUuid>

#include "client/printing/print_log.h"
#include "core/error.h"

#ifdef Q_OS_WIN
#include <windows.h>
#include <winspool.h>
#elif defined(QPOS_HAVE_CUPS)
#include "client/printing/cups_library.h"
#endif

namespace pos {

// The co_return after the throw is never reached, but it makes this function a coroutine. The
// error is therefore kept in the task and reaches the caller at co_await; without it the throw
// would leave from the call itself.
QCoro::Task<QString> UnsupportedNativeChannel::print(QByteArray) {
    throw Error("the native device channel is not supported on this platform");
    co_return QString();
}

QCoro::Task<QString> UnsupportedNativeChannel::openDrawer() {
    throw Error("the native device channel is not supported on this platform");
    co_return QString();
}

QCoro::Task<QString> UnsupportedNativeChannel::connectUsb() {
    throw Error("the native device channel is not supported on this platform");
    co_return QString();
}

RfcommPrinterLink::RfcommPrinterLink(QObject* parent) : QObject(parent) {}

// The socket needs no delete here: it is created as a child of this object, and QObject deletes
// its children.
RfcommPrinterLink::~RfcommPrinterLink() = default;

QCoro::Task<bool> RfcommPrinterLink::isConnected() {
    co_return socket_ && socket_->state() == QBluetoothSocket::SocketState::ConnectedState;
}

QCoro::Task<bool> RfcommPrinterLink::connect(QString name, QString address) {
    // This is the link's own disconnect(), which hides QObject's. It drops an earlier socket
    // first, so there is one connection at most.
    disconnect();
    socket_ = new QBluetoothSocket(QBluetoothServiceInfo::RfcommProtocol, this);
    qCDebug(lcPrint) << "bluetooth: connecting to" << name << address;
    socket_->connectToService(QBluetoothAddress(address),
                              QBluetoothUuid(QBluetoothUuid::ServiceClassUuid::SerialPort));
    // The socket reports through signals only; look at its state until it settles.
    using namespace std::chrono_literals;
    // At 50 ms a turn, 15000 allows 300 looks, about 15 seconds. Only the sleeps are counted, so
    // the real wait can be slightly longer.
    for (int waited = 0; waited < 15000; waited += 50) {
        const auto state = socket_->state();
        if (state == QBluetoothSocket::SocketState::ConnectedState) co_return true;
        // A new socket may still read as unconnected before its attempt gets going, so that state
        // means failure only together with an error. The failed socket stays in socket_ until the
        // next connect() or disconnect().
        if (state == QBluetoothSocket::SocketState::UnconnectedState &&
            socket_->error() != QBluetoothSocket::SocketError::NoSocketError)
            co_return false;
        co_await QCoro::sleepFor(50ms);
        // Other code runs during the sleep, and a disconnect() then leaves socket_ null; the next
        // turn would dereference it.
        if (!socket_) co_return false;
    }
    disconnect();
    co_return false;
}

QCoro::Task<void> RfcommPrinterLink::printNewLine() {
    if (socket_) socket_->write("\n", 1);
    co_return;
}

QCoro::Task<bool> RfcommPrinterLink::writeBytes(QByteArray bytes) {
    if (!socket_ || socket_->state() != QBluetoothSocket::SocketState::ConnectedState) co_return false;
    // An error gives -1 and a partial write a smaller count, so both answer false. True means the
    // socket accepted the bytes, not that the paper is printed.
    co_return socket_->write(bytes) == bytes.size();
}

void RfcommPrinterLink::disconnect() {
    if (!socket_) return;
    socket_->abort();
    // The object is deleted later by the event loop, since this may be running inside one of its
    // own signals. socket_ is cleared at once, which is how a waiting connect() notices.
    socket_->deleteLater();
    socket_ = nullptr;
}

namespace {

#ifdef Q_OS_WIN
// RAW job through the Win32 spooler. Every road out ends the job and closes the printer
// handle exactly once.
class WindowsSpooler : public RawSpooler {
public:
    bool printDirect(const QByteArray& bytes, const QString& printerName) override {
        try {
            // OpenPrinterW takes a pointer to non-const text, so the name needs a writable copy;
            // the two arrays below exist for the same reason.
            std::wstring name = printerName.toStdWString();
            HANDLE printer = nullptr;
            if (!OpenPrinterW(name.data(), &printer, nullptr)) {
                qCWarning(lcPrint) << "can not open";
                return false;
            }
            qCDebug(lcPrint) << "szPrinterName: " << printerName;
            wchar_t docName[] = L"My Document";
            wchar_t dataType[] = L"RAW";
            DOC_INFO_1W doc{docName, nullptr, dataType};
            const DWORD job = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&doc));
            if (job == 0) {
                qCWarning(lcPrint) << "dwJob == 0";
                ClosePrinter(printer);
                return false;
            }
            // From here on a failure closes just the stages already begun, innermost first: the
            // page, then the document, then the printer handle. A failed WritePrinter ends all
            // three, a failed StartPagePrinter only the last two.
            if (!StartPagePrinter(printer)) {
                qCWarning(lcPrint) << "StartPagePrinter == 0";
                EndDocPrinter(printer);
                ClosePrinter(printer);
                return false;
            }
            DWORD written = 0;
            const DWORD count = DWORD(bytes.size());
            if (!WritePrinter(printer, const_cast<char*>(bytes.constData()), count, &written)) {
                qCWarning(lcPrint) << "WritePrinter == 0";
                EndPagePrinter(printer);
                EndDocPrinter(printer);
                ClosePrinter(printer);
                return false;
            }
            if (!EndPagePrinter(printer)) {
                qCWarning(lcPrint) << "EndPagePrinter == 0";
                EndDocPrinter(printer);
                ClosePrinter(printer);
                return false;
            }
            if (!EndDocPrinter(printer)) {
                qCWarning(lcPrint) << "EndDocPrinter == 0";
                ClosePrinter(printer);
                return false;
            }
            if (written != count) qCWarning(lcPrint) << "dwBytesWritten.value != dwCount";
            ClosePrinter(printer);
            return true;
        } catch (const std::exception& e) {
            qCWarning(lcPrint) << e.what();
            return false;
        }
    }
};
#elif defined(QPOS_HAVE_CUPS)
// RAW job through CUPS: the bytes go to the queue untouched.
class CupsSpooler : public RawSpooler {
public:
    bool printDirect(const QByteArray& bytes, const QString& printerName) override {
        const CupsLibrary* cups = CupsLibrary::get();
        if (!cups) {
            qCWarning(lcPrint) << "can not open" << printerName << "(no print spooler on this system)";
            return false;
        }
        // Named so that the UTF-8 text outlives the CUPS calls below, which take bare pointers
        // into it.
        const QByteArray name = printerName.toUtf8();
        cups_option_t* options = nullptr;
        // addOption allocates the list and returns its new length: starting from 0 and a null
        // list, count becomes 1. Both values are needed again to free it.
        const int count = cups->addOption("raw", "true", 0, &options);
        const int job = cups->createJob(CUPS_HTTP_DEFAULT, name.constData(), "My Document", count, options);
        // Freed before the job is checked, so the failure return does not leak the list.
        cups->freeOptions(count, options);
        if (job == 0) {
            qCWarning(lcPrint) << "can not open" << printerName << cups->lastErrorString();
            return false;
        }
        qCDebug(lcPrint) << "szPrinterName: " << printerName;
        if (cups->startDocument(CUPS_HTTP_DEFAULT, name.constData(), job, "My Document", CUPS_FORMAT_RAW, 1) !=
            HTTP_STATUS_CONTINUE) {
            qCWarning(lcPrint) << "StartDoc failed" << cups->lastErrorString();
            // The job already exists in the queue although it has no document, so it is cancelled
            // rather than left there.
            cups->cancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
            return false;
        }
        if (cups->writeRequestData(CUPS_HTTP_DEFAULT, bytes.constData(), std::size_t(bytes.size())) !=
            HTTP_STATUS_CONTINUE) {
            qCWarning(lcPrint) << "write failed" << cups->lastErrorString();
            // The document request is still open on the default connection; it is ended before the
            // cancel goes out as a request of its own.
            cups->finishDocument(CUPS_HTTP_DEFAULT, name.constData());
            cups->cancelJob2(CUPS_HTTP_DEFAULT, name.constData(), job, 0);
            return false;
        }
        if (cups->finishDocument(CUPS_HTTP_DEFAULT, name.constData()) != IPP_STATUS_OK) {
            qCWarning(lcPrint) << "EndDoc failed" << cups->lastErrorString();
            return false;
        }
        return true;
    }
};
#endif

// Keeps systemRawSpooler() from returning null where no spooler is built in, so a print there is
// an ordinary logged failure.
class NoSpooler : public RawSpooler {
public:
    bool printDirect(const QByteArray&, const QString& printerName) override {
        qCWarning(lcPrint) << "can not open" << printerName << "(no print spooler on this system)";
        return false;
    }
};

}  // namespace

std::unique_ptr<RawSpooler> systemRawSpooler() {
#ifdef Q_OS_WIN
    return std::make_unique<WindowsSpooler>();
#elif defined(QPOS_HAVE_CUPS)
    // CUPS being built in does not mean the library is installed; CupsSpooler looks for it at each
    // print and answers false when it cannot be loaded.
    return std::make_unique<CupsSpooler>();
#else
    return std::make_unique<NoSpooler>();
#endif
}

}  // namespace pos
