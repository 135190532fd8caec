// qpos-tool thai, render, send, drawer and decode: the printing core and the printer
// transports from the command line.
#include <cstdio>
#include <fstream>
#include <iomanip>
#include <memory>
#include <sstream>

#include <qcoro/qcorotask.h>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>

#include "client/printing/print_images.h"
#include "client/printing/printer_transport.h"
#include "core/escpos_decoder.h"
#include "core/slip_input.h"
#include "tool/command.h"
#include "tool/job_picture.h"

namespace pos::tool {
namespace {

// A stand-alone command line for Qt, so it does not look at the arguments that the tool's own
// parser handles. Qt keeps referring to argc and argv for as long as the application object lives,
// hence the file scope.
int qtArgc = 1;
char qtName[] = "qpos-tool";
char* qtArgv[] = {qtName, nullptr};

// The transports log every refusal; the tool reports the outcome itself in one line, so their
// log stays quiet unless asked for with QT_LOGGING_RULES.
void quietTransportLog() {
    if (qEnvironmentVariableIsEmpty("QT_LOGGING_RULES"))
        QLoggingCategory::setFilterRules(QStringLiteral("qpos.print.debug=false\nqpos.print.warning=false"));
}

// Puts the path in front of the message, so a command that reads several JSON files says which one
// failed.
Json readJsonFile(const std::string& path) {
    try {
        return jr::parse(readFile(path));
    } catch (const Error& e) {
        throw Error(path + ": " + e.what());
    }
}

void writeBytes(const Bytes& b, const std::string& outPath) {
    // No path and "-" both mean standard output.
    if (outPath.empty() || outPath == "-") {
        std::cout.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size()));
        std::cout.flush();
        return;
    }
    std::ofstream out(outPath, std::ios::binary);
    // A stream that could not be opened fails the write too, so this one test covers both cases.
    if (!out.write(reinterpret_cast<const char*>(b.data()), std::streamsize(b.size())))
        throw Error("cannot write " + outPath);
}

PaperSize paperFrom(int mm) {
    // The option accepts every integer, so the value is checked here, before it is turned into a
    // size.
    if (mm != 58 && mm != 80) throw Error("--paper must be 58 or 80");
    return mm == 58 ? PaperSize::mm58 : PaperSize::mm80;
}

// thai TEXT
Command setupThai(CLI::App& app) {
    auto* sub = app.add_subcommand("thai", "Show the printer bytes of a text and its cell and mark counts");
    // Static, as in the setups below, because the parser writes to it after this function has
    // returned and the action reads it after that.
    static std::string text;
    sub->add_option("TEXT", text, "the text (UTF-8)")->required();
    return {sub, [] {
                const auto values = thaiEncoderForESCPOS(std::string_view(text));
                Bytes low;
                // Only the low eight bits of each value are shown: 0x1A1 would appear as the byte
                // A1.
                for (int v : values) low.push_back(std::uint8_t(v & 0xFF));
                const auto counts = countWithoutThaiVowel(std::string_view(text));
                std::cout << hexBytes(low.data(), low.size()) << '\n'
                          << "visible " << counts[0] << " marks " << counts[1] << '\n';
                return 0;
            }};
}

// render receipt|ticket|summary|qr --context C.json ...
Command setupRender(CLI::App& app) {
    auto* sub = app.add_subcommand("render", "Write the ESC/POS bytes of a slip to standard output");
    static std::string kind, context, order, summary, lines, data, out, assets;
    static bool noFooter = false;
    // The parser refuses other kinds, so the last else in the action can only mean qr.
    sub->add_option("KIND", kind, "receipt, ticket, summary or qr")
        ->required()
        ->check(CLI::IsMember({"receipt", "ticket", "summary", "qr"}));
    sub->add_option("--context", context, "printer, shop, POS id, service charge, mode, time to print (JSON)")
        ->required();
    sub->add_option("--order", order, "the order (JSON), for receipt and ticket");
    sub->add_option("--lines", lines,
                    "ticket lines (JSON array of cart items); the order's lines when absent");
    sub->add_option("--summary", summary, "the summary input (JSON), for summary");
    sub->add_option("--data", data, "the QR text, for qr");
    sub->add_flag("--no-footer", noFooter, "qr without the footer and the cut");
    sub->add_option("--assets", assets, "folder with the slip pictures (built-in drawings otherwise)");
    sub->add_option("-o,--out", out, "write to this file instead of standard output");
    return {sub, [] {
                SlipJob job = slipJobFromJson(readJsonFile(context));
                // Pictures are decoded with Qt, which wants its application object.
                std::unique_ptr<QGuiApplication> qt;
                // Qt is started only when a picture has to be loaded, so a plain slip does without
                // it. The pointer is declared outside the block to keep the application alive
                // until the action ends. The platform has to be chosen before the object is made.
                if (!assets.empty() || !job.qrImagePath.empty()) {
                    tool::preferOffscreenPlatform();
                    qt = std::make_unique<QGuiApplication>(qtArgc, qtArgv);
                }
                // The context gets only a pointer to this, so it is declared outside the if and
                // outlives the rendering below. Without --assets the context is left as it was
                // read.
                SlipAssets pictures;
                if (!assets.empty()) {
                    pictures = loadSlipAssets(QString::fromStdString(assets));
                    job.context.assets = &pictures;
                }
                Bytes bytes;
                if (kind == "receipt" || kind == "ticket") {
                    // Which options are needed depends on KIND, which the parser cannot express
                    // with required(), so each branch checks its own.
                    if (order.empty()) return fail(kind + " needs --order");
                    const Order o = Order::fromJson(readJsonFile(order));
                    if (kind == "receipt") {
                        if (!job.qrImagePath.empty()) {
                            GreyImage qr = loadGreyImage(QString::fromStdString(job.qrImagePath));
                            // An empty image means the picture could not be read. Going on would
                            // print a receipt without the code that was asked for.
                            if (qr.empty()) return fail("cannot read the QR picture " + job.qrImagePath);
                            job.receipt.qrImage = std::move(qr);
                        }
                        bytes = orderReceipt(o, job.printer, job.context, job.receipt);
                    } else {
                        // A ticket prints the order's own lines unless --lines replaces them as a
                        // whole. The order is still passed along with them.
                        std::vector<CartItem> items = o.items;
                        if (!lines.empty())
                            items = jr::arrayStrict<CartItem>(
                                readJsonFile(lines), [](const Json& j) { return CartItem::fromJson(j); });
                        bytes = orderTicket(o, items, job.printer, job.context);
                    }
                } else if (kind == "summary") {
                    if (summary.empty()) return fail("summary needs --summary");
                    bytes =
                        orderSummary(summaryInputFromJson(readJsonFile(summary)), job.printer, job.context);
                } else {
                    if (data.empty()) return fail("qr needs --data");
                    // The flag is inverted: --no-footer arrives as false.
                    bytes = qrPrint(data, !noFooter, job.printer, job.context);
                }
                // Reached only when the whole slip has been built, so a failure above leaves an
                // existing output file untouched.
                writeBytes(bytes, out);
                return 0;
            }};
}

// At file scope, so both outlive the transports, which are given plain pointers to them.
std::unique_ptr<RawSpooler> spooler;
UnsupportedNativeChannel channel;

// send --printer P.json [--copies N] FILE
Command setupSend(CLI::App& app) {
    auto* sub = app.add_subcommand("send", "Deliver a file of printer bytes over the printer's transport");
    static std::string printerFile, file;
    static int copies = 1;
    sub->add_option("--printer", printerFile, "the printer record (JSON)")->required();
    sub->add_option("--copies", copies, "number of copies")->check(CLI::Range(0, 99));
    sub->add_option("FILE", file, "the bytes to send")->required();
    return {sub, [] {
                // Built before the transport, because waitFor below runs an event loop until the
                // task is done and that needs an application object.
                QCoreApplication qt(qtArgc, qtArgv);
                quietTransportLog();
                const PosPrinter printer = PosPrinter::fromJson(readJsonFile(printerFile));
                const std::string content = readFile(file);
                const Bytes bytes(content.begin(), content.end());
                // Set before the transport is built, since the transport takes the raw pointer at
                // that moment.
                spooler = systemRawSpooler();
                RfcommPrinterLink bluetooth;
                // Records whether the transport has already told the user what went wrong. It is
                // declared before the transport because the callback holds a reference to it.
                bool shown = false;
                PrinterTransport transport(&channel, &bluetooth, spooler.get(),
                                           [&](const QString& text, int) {
                                               std::cerr << text.toStdString() << '\n';
                                               shown = true;
                                           });
                if (printer.type == kPrinterBluetooth) {
                    const bool ok = QCoro::waitFor(transport.sendBluetooth(printer, bytes, copies));
                    // Bluetooth gives one result for the whole job, not one per copy. When the
                    // callback has printed a message, only the status is returned, so the failure
                    // is not reported twice.
                    return ok ? 0 : (shown ? 1 : fail("Printer Error"));
                }
                // One result for each copy, in order.
                const std::vector<bool> results = QCoro::waitFor(transport.sendByte(printer, bytes, copies));
                int failed = 0;
                for (std::size_t i = 0; i < results.size(); ++i) {
                    std::cout << "copy " << i + 1 << ": " << (results[i] ? "sent" : "failed") << '\n';
                    failed += results[i] ? 0 : 1;
                }
                // One failed copy is enough for status 1. With results sent, failed, sent, the
                // output still shows which copy is missing: "copy 2: failed".
                if (failed) return fail("cannot send to " + printer.toString());
                // For these USB printers "sent" means only that the spooler took the job, so the
                // user is pointed to the log. With 0 copies nothing was handed over and the note
                // is left out.
                if (printer.type == kPrinterUsb && !printer.isVantorUsb() && copies > 0)
                    std::cout << "handed to the spooler (see the log for its outcome)\n";
                return 0;
            }};
}

// drawer --printer P.json
Command setupDrawer(CLI::App& app) {
    auto* sub = app.add_subcommand("drawer", "Pulse the cash drawer of a printer");
    static std::string printerFile;
    sub->add_option("--printer", printerFile, "the printer record (JSON)")->required();
    return {sub, [] {
                QCoreApplication qt(qtArgc, qtArgv);
                quietTransportLog();
                const PosPrinter printer = PosPrinter::fromJson(readJsonFile(printerFile));
                // Only the native channel is supplied; the Bluetooth link and the spooler are left
                // null, and no message callback is given, so the action reports a failure itself.
                PrinterTransport transport(&channel, nullptr, nullptr);
                if (!QCoro::waitFor(transport.openDrawer(printer)))
                    return fail("cannot open the drawer of " + printer.toString());
                // A printer whose record does not enable the drawer also ends here with status 0,
                // so the text tells the two outcomes apart.
                std::cout << (printer.openDrawer ? "pulse sent\n" : "drawer not enabled on this printer\n");
                return 0;
            }};
}

// decode FILE [--png OUT.png] [--txt OUT.txt]
Command setupDecode(CLI::App& app) {
    auto* sub = app.add_subcommand("decode", "Read a file of printer bytes as a printer would print it");
    static std::string file, png, txt;
    static int paperMm = 80;
    sub->add_option("FILE", file, "the bytes")->required();
    sub->add_option("--png", png, "write the printed picture");
    sub->add_option("--txt", txt, "write the readable text (standard output otherwise)");
    sub->add_option("--paper", paperMm, "paper width in mm: 58 or 80");
    return {sub, [] {
                // Checked first, so a wrong --paper is reported before the file is opened.
                const PaperSize paper = paperFrom(paperMm);
                const std::string content = readFile(file);
                const DecodedJob job = decodeEscPos(reinterpret_cast<const std::uint8_t*>(content.data()),
                                                    content.size(), paper);
                const std::string text = decodedText(job, paper);
                // The text goes to standard output even when only --png was given; --txt is the
                // way to keep it out of there.
                if (txt.empty()) {
                    std::cout << text;
                } else if (!(std::ofstream(txt, std::ios::binary) << text)) {
                    return fail("cannot write " + txt);
                }
                if (!png.empty()) {
                    // Qt is needed only for the picture, so plain text decoding runs without it.
                    // The platform default must be in place before the application object is
                    // built, and that object must exist before any text is drawn, because fonts
                    // depend on it.
                    tool::preferOffscreenPlatform();
                    QGuiApplication qt(qtArgc, qtArgv);
                    if (!renderJobPicture(job, paper).save(QString::fromStdString(png), "PNG"))
                        return fail("cannot write " + png);
                }
                return 0;
            }};
}

// Registers the subcommands before main starts. A new setup function in this file stays
// unreachable until it has a line here.
QPOS_TOOL_COMMAND(setupThai);
QPOS_TOOL_COMMAND(setupRender);
QPOS_TOOL_COMMAND(setupSend);
QPOS_TOOL_COMMAND(setupDrawer);
QPOS_TOOL_COMMAND(setupDecode);

}  // namespace
}  // namespace pos::tool
