// qpos-tool thai, render, decode, send, drawer and vprinter, run as a shop's support staff
// would run them; the end-to-end case prints through the network transport to the virtual
// printer on 127.0.0.1 and reads the job back (text, picture, QR).
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include <gtest/gtest.h>

#include "core/escpos_decoder.h"
#include "core/json_read.h"
#include "support/run_tool.h"

// Drives the built tool as a child process and judges it by exit status, the two output streams
// and the files it leaves behind. The simpler tests compare output with fixed text or golden
// bytes. The end-to-end tests start a virtual printer on a port the system picks, read that port
// from its log, write it into a printer configuration and send jobs there. They then wait for the
// printer to exit by itself before opening its job files. Working files go into a temporary
// directory per test or per paper case, which must outlive the printer writing into it.
extern char** environ;

namespace pos::testing {
namespace {

namespace fs = std::filesystem;

// Climbs two levels from QPOS_TEST_DATA_DIR, then goes down into core/data. The macro must not end
// in a slash: parent_path() of "a/b/" is "a/b", one level too few.
std::string printingData(const std::string& name) {
    // Not __FILE__: it is relative to the build folder, and the tests run elsewhere.
    return (fs::path(QPOS_TEST_DATA_DIR).parent_path().parent_path() / "core" / "data" / name).string();
}

// A file that cannot be opened reads as an empty string instead of failing, so port() can poll the
// log before there is anything in it.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void spit(const fs::path& p, const std::string& s) {
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before a child process opens it.
    std::ofstream(p, std::ios::binary) << s;
}

// Declare it before a VirtualPrinter in the same scope: destruction runs in reverse, so the child
// is gone before its output directory is removed.
struct TempDir {
    TempDir() {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/qpos-printing-XXXXXX";
        path = ::mkdtemp(tmpl);
    }
    ~TempDir() {
        // With an error_code remove_all does not throw on a file system error; an exception
        // leaving a destructor would end the whole test program.
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    fs::path path;
};

// Counts newline characters, so an unfinished last line is left out: "a\nb" gives 1.
int lineCount(const std::string& s) {
    return int(std::count(s.begin(), s.end(), '\n'));
}

TEST(ThaiCommand, ShowsBytesAndCounts) {
    const ToolResult r = runTool({"thai", "น้ำ"});
    EXPECT_EQ(r.status, 0) << r.err;
    // The input is three code points. The tone mark shares the cell of the letter before it, while
    // SARA AM takes a cell of its own: 2 visible, 1 mark.
    EXPECT_EQ(r.out, "B9 E9 0B D3\nvisible 2 marks 1\n");
}

TEST(RenderCommand, SameInputSameBytesAsTheReviewedSlip) {
    TempDir dir;
    const std::vector<std::string> args = {"render",    "receipt",
                                           "--context", printingData("printing/context_80.json"),
                                           "--order",   printingData("printing/order_paid.json")};
    const ToolResult a = runTool(args);
    const ToolResult b = runTool(args);
    ASSERT_EQ(a.status, 0) << a.err;
    // Comparing two separate processes first tells output that varies from run to run apart from a
    // layout that has changed since the golden file.
    EXPECT_EQ(a.out, b.out);
    EXPECT_EQ(a.out, slurp(printingData("golden/receipt_80_paid.bin")));
    const ToolResult summary =
        runTool({"render", "summary", "--context", printingData("printing/context_80.json"), "--summary",
                 printingData("printing/summary.json")});
    ASSERT_EQ(summary.status, 0) << summary.err;
    EXPECT_EQ(summary.out, slurp(printingData("golden/summary_80.bin")));
}

TEST(ToolCommands, BadInputExitsOneWithOneLine) {
    TempDir dir;
    // Valid JSON with the port as a string, so the failure comes from checking the field's type
    // and not from parsing.
    spit(dir.path / "bad.json", "{\"printer\": {\"port\": \"9100\"}}");
    spit(dir.path / "printer.json", "{\"ip\": \"127.0.0.1\", \"port\": 1}");
    spit(dir.path / "bad_printer.json", "{\"ip\": \"127.0.0.1\", \"port\": \"9100\"}");
    // Has to exist, so that the case with the bad printer file cannot fail on a missing job
    // instead.
    spit(dir.path / "job.bin", "x");
    const std::vector<std::vector<std::string>> cases = {
        {"decode", (dir.path / "missing.bin").string()},
        {"render", "receipt", "--context", (dir.path / "bad.json").string(), "--order", "x.json"},
        {"render", "receipt", "--context", (dir.path / "missing.json").string()},
        {"render", "receipt", "--context", printingData("printing/context_80.json")},
        {"send", "--printer", (dir.path / "bad_printer.json").string(), (dir.path / "job.bin").string()},
        {"send", "--printer", (dir.path / "printer.json").string(), (dir.path / "missing.bin").string()},
        {"vprinter", "--listen", "nohost:1", "--out", dir.path.string()},
        {"vprinter", "--listen", "127.0.0.1:99999", "--out", dir.path.string()},
    };
    for (const auto& args : cases) {
        // Reads args[1], so a new case needs at least two arguments.
        SCOPED_TRACE(args[0] + " " + args[1] + " " + args.back());
        const ToolResult r = runTool(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(lineCount(r.err), 1) << r.err;
    }
}

TEST(DecodeCommand, UnknownBytesShowAsHex) {
    TempDir dir;
    // The literal is split after \x40 because a hex escape takes in every hex digit that follows,
    // and A is one.
    spit(dir.path / "odd.bin", std::string("\x1B\x40"
                                           "A\x1B\x99Z\n\x1D\x76\x30",
                                           10));
    const ToolResult r =
        runTool({"decode", (dir.path / "odd.bin").string(), "--png", (dir.path / "odd.png").string()});
    EXPECT_EQ(r.status, 0) << r.err;
    // An unknown command inside text appears in place and the line goes on after it. The job ends
    // right after 1D 76 30, the start of a raster picture, before any size or dots, so those three
    // bytes are listed as unknown.
    EXPECT_EQ(r.out, "[initialise]\nA<1B 99>Z\n[unknown 1D 76 30]\n");
    EXPECT_TRUE(fs::exists(dir.path / "odd.png"));
}

// The virtual printer as a child process, stopped after `jobs` jobs.
class VirtualPrinter {
public:
    // Port 0 lets the system choose a free port, so runs side by side do not collide; port() finds
    // out which. The directory `out` must already exist, since both output files are opened in it.
    VirtualPrinter(const fs::path& out, int jobs, int paperMm = 80) : log_(out / "vprinter.log") {
        const std::string tool = toolPath();
        std::vector<std::string> args = {tool,       "vprinter",
                                         "--listen", "127.0.0.1:0",
                                         "--out",    (out / "jobs").string(),
                                         "--jobs",   std::to_string(jobs),
                                         "--paper",  std::to_string(paperMm)};
        std::vector<char*> argv;
        // These pointers lead into the strings of args, so args must stay alive and unchanged
        // until posix_spawn returns.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, (out / "vprinter.err").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // After a failed spawn the pid has no defined value; -1 makes port() give up at once and
        // keeps the destructor from signalling a stranger.
        if (posix_spawn(&pid_, tool.c_str(), &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~VirtualPrinter() {
        // Once wait() has reaped the child, its pid may belong to another process, so it must not
        // be killed then. Otherwise the waitpid after the kill makes sure the child has ended and
        // leaves no zombie.
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // The port it listens on, once it says so; 0 when it does not within ten seconds.
    int port() {
        for (int i = 0; i < 200 && pid_ > 0; ++i) {
            const std::string log = slurp(log_);
            const auto at = log.find("listening on 127.0.0.1:");
            // Waits for the newline as well, because the log may be read half written: 43127 could
            // otherwise be taken as 43. The 23 below is the length of the searched text.
            if (at != std::string::npos && log.find('\n', at) != std::string::npos)
                return std::stoi(log.substr(at + 23));
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return 0;
    }
    // Exit status once it has stopped, -1 when it is still running after `seconds`.
    int wait(int seconds) {
        // Twenty polls of 50 ms make a second, so wait(30) polls up to 600 times.
        for (int i = 0; i < seconds * 20; ++i) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                exited_ = true;
                // Death by a signal gives 128, which no caller can mistake for success.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return -1;
    }
    std::string log() const { return slurp(log_); }

private:
    fs::path log_;
    pid_t pid_ = -1;
    bool exited_ = false;
};

// The payment QR of a receipt, printed on either paper, scans from the printer's picture: it is
// as wide as the head at most, centred, and nothing of it lies beyond the head.
TEST(VirtualPrinterEndToEnd, TheReceiptsPaymentQrScansOnBothPapers) {
    struct Case {
        int paperMm, paperSize, charLen, head;
    };
    // Both heads come to 12 dots a character: 384 / 32 and 576 / 48.
    for (const Case c : {Case{58, 1, 32, 384}, Case{80, 2, 48, 576}}) {
        SCOPED_TRACE(std::to_string(c.paperMm) + " mm");
        TempDir dir;
        VirtualPrinter vp(dir.path, 1, c.paperMm);
        const int port = vp.port();
        ASSERT_GT(port, 0) << vp.log();
        Json context = jr::parse(slurp(printingData("printing/context_80_qr.json")));
        // One context file serves both papers; overriding these two fields keeps the shop and its
        // QR data the same.
        context["printer"]["paperSize"] = c.paperSize;
        context["printer"]["charLen"] = c.charLen;
        spit(dir.path / "context.json", context.dump());
        const std::string qrData = context["shop"]["setting"]["static_qr_data"].get<std::string>();
        const fs::path receipt = dir.path / "receipt.bin";
        const ToolResult render =
            runTool({"render", "receipt", "--context", (dir.path / "context.json").string(), "--order",
                     printingData("printing/order_paid.json"), "-o", receipt.string()});
        ASSERT_EQ(render.status, 0) << render.err;
        spit(dir.path / "printer.json", R"({"name":"Virtual","ip":"127.0.0.1","port":)" +
                                            std::to_string(port) + R"(,"printReceipt":true,"paperSize":)" +
                                            std::to_string(c.paperSize) + "}");
        const ToolResult send =
            runTool({"send", "--printer", (dir.path / "printer.json").string(), receipt.string()});
        ASSERT_EQ(send.status, 0) << send.err;
        // The printer exits after its one job, so a status of 0 also means its files are ready to
        // read.
        ASSERT_EQ(vp.wait(30), 0) << vp.log();

        const fs::path png = dir.path / "jobs" / "1.png";
        ASSERT_TRUE(fs::exists(png));
        // --raw leaves out the symbol type before the data. The output is searched, not compared
        // whole, as the slip carries a second QR code.
        const ToolResult scan = runProgram("/usr/bin/zbarimg", {"--raw", "-q", "-Sbinary", png.string()});
        EXPECT_NE(scan.out.find(qrData), std::string::npos) << scan.out << scan.err;

        // Every picture of the job fits the head, and the QR's ink sits in its middle.
        const Bytes bytes(std::istreambuf_iterator<char>(std::ifstream(receipt, std::ios::binary).rdbuf()),
                          {});
        // Decodes the sent bytes instead of reading the PNG, so that every bitmap can be measured
        // apart from the text around it.
        const DecodedJob job = decodeEscPos(bytes, c.paperSize == 1 ? PaperSize::mm58 : PaperSize::mm80);
        int pictures = 0;
        for (const auto& block : job.blocks) {
            const auto* bm = std::get_if<DecodedBitmap>(&block);
            if (!bm) continue;
            ++pictures;
            EXPECT_LE(bm->width, c.head);
            // Starts with the bounds crossed, so a picture without ink keeps right below left and
            // fails the assertion after the loops.
            int left = bm->width, right = -1;
            for (int y = 0; y < bm->height; ++y)
                for (int x = 0; x < bm->width; ++x)
                    if (bm->dots[std::size_t(y) * std::size_t(bm->width) + std::size_t(x)]) {
                        left = std::min(left, x);
                        right = std::max(right, x);
                    }
            ASSERT_GE(right, left);
            // Compares the blank columns on both sides. The limit is 9 dots on the 384 head and 14
            // on the 576 one. With width 384 and ink from 40 to 340 the margins are 40 and 43, a
            // difference of 3, which passes.
            EXPECT_LE(std::abs(left - (bm->width - 1 - right)), c.head / 40) << left << " " << right;
        }
        EXPECT_EQ(pictures, 2);  // the Thai QR logo and the QR
    }
}

TEST(VirtualPrinterEndToEnd, ReceiptCopiesAndDrawerPulseArriveAsJobs) {
    TempDir dir;
    // Two copies and one drawer pulse make three jobs. If one goes missing the printer keeps
    // running and wait() returns -1.
    VirtualPrinter vp(dir.path, 3);
    const int port = vp.port();
    ASSERT_GT(port, 0) << vp.log();

    const fs::path receipt = dir.path / "receipt.bin";
    const std::string context = printingData("printing/context_80_qr.json");
    const ToolResult render = runTool({"render", "receipt", "--context", context, "--order",
                                       printingData("printing/order_paid.json"), "-o", receipt.string()});
    ASSERT_EQ(render.status, 0) << render.err;

    const fs::path printer = dir.path / "printer.json";
    spit(printer, R"({"name":"Virtual","ip":"127.0.0.1","port":)" + std::to_string(port) +
                      R"(,"printReceipt":true,"openDrawer":true,"paperSize":2})");
    const ToolResult send =
        runTool({"send", "--printer", printer.string(), "--copies", "2", receipt.string()});
    EXPECT_EQ(send.status, 0) << send.err;
    EXPECT_EQ(send.out, "copy 1: sent\ncopy 2: sent\n");
    const ToolResult drawer = runTool({"drawer", "--printer", printer.string()});
    EXPECT_EQ(drawer.status, 0) << drawer.err;

    ASSERT_EQ(vp.wait(30), 0) << vp.log();
    const fs::path jobs = dir.path / "jobs";
    const std::string sent = slurp(receipt);
    // The job must arrive byte for byte, with no drawer pulse added although the printer has
    // openDrawer set.
    EXPECT_EQ(slurp(jobs / "1.bin"), sent);
    EXPECT_EQ(slurp(jobs / "2.bin"), sent);  // the second copy is a second job

    const std::string text = slurp(jobs / "1.txt");
    for (const char* line : {"ร้านอาหารครัวไทย", "ใบกำกับภาษีอย่างย่อ", "Tax Invoice (ABB)", "Vat Included",
                             "เลขที่ No.        7-000123", "ข้าวผัดกุ้ง ", "  + ไข่ดาว", " QTY 3 x 150 Each",
                             "ยอดสุทธิ", "798.00 ฿", "Scan here to pay",
                             "[QR https://line.me/R/ti/p/@thaikitchen]", "POS by quorvel.example", "[cut]"}) {
        SCOPED_TRACE(line);
        EXPECT_NE(text.find(line), std::string::npos) << text;
    }
    // The digits are sent as characters, and their codes are the values: '3' is 51 and '0' is 48.
    // The pulse times count in units of 2 ms, hence 102 ms on and 96 ms off.
    EXPECT_EQ(slurp(jobs / "3.bin"), std::string("\x1Bp030", 5));
    EXPECT_EQ(slurp(jobs / "3.txt"), "[drawer pulse pin 0 on 102 ms off 96 ms]\n");

    // The payment QR of the picture reads back as the shop's QR data.
    const Json ctx = jr::parse(slurp(context));
    const std::string qrData = ctx["shop"]["setting"]["static_qr_data"].get<std::string>();
    const ToolResult zbar =
        runProgram("/usr/bin/zbarimg", {"--raw", "-q", "-Sbinary", (jobs / "1.png").string()});
    EXPECT_EQ(zbar.status, 0) << zbar.err;
    EXPECT_NE(zbar.out.find(qrData), std::string::npos) << zbar.out;
    EXPECT_NE(zbar.out.find("https://line.me/R/ti/p/@thaikitchen"), std::string::npos) << zbar.out;
}

TEST(SendCommand, RefusedPrinterFails) {
    TempDir dir;
    spit(dir.path / "job.bin", "hello\n");
    // Port 9 (discard) is not served on the test machine's loopback.
    spit(dir.path / "printer.json", R"({"ip":"127.0.0.1","port":9})");
    const ToolResult r = runTool({"send", "--printer", (dir.path / "printer.json").string(), "--copies", "2",
                                  (dir.path / "job.bin").string()});
    EXPECT_EQ(r.status, 1);
    // A failed first copy does not stop the second from being tried. Standard output reports per
    // copy, while standard error gets a single line for the whole command.
    EXPECT_EQ(r.out, "copy 1: failed\ncopy 2: failed\n");
    EXPECT_EQ(lineCount(r.err), 1) << r.err;
}

}  // namespace
}  // namespace pos::testing
