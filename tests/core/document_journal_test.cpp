// Documents written in place into their journal slots: what every reader sees, torn slots, the
// fold back into the document file, deletes cut short, and a writer killed mid-stream.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "core/document_store.h"

namespace fs = std::filesystem;
using pos::DocumentStore;
using pos::Json;

namespace {

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

Json version(int n) { return Json{{"id", 7}, {"n", n}, {"note", std::string(std::size_t(100 + 37 * n), 'x')}}; }

struct JournalTest : ::testing::Test {
    fs::path root;
    fs::path dir;
    const std::string col = "unSaveOrders/3";

    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "qpos-journal-XXXXXX").string();
        ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
        root = tmpl;
        dir = root / "unSaveOrders" / "3";
    }
    void TearDown() override { fs::remove_all(root); }

    // v1 as the document file, v2 in slot 0, v3 in slot 1.
    void writeThreeVersions(DocumentStore& store) {
        store.saveDocumentInPlace(col, version(1), 7);
        store.saveDocumentInPlace(col, version(2), 7);
        store.saveDocumentInPlace(col, version(3), 7);
        ASSERT_EQ(Json::parse(slurp(dir / "7")), version(1));
    }
    int storedVersion() const {
        DocumentStore fresh{root};
        const Json doc = fresh.loadDocument(col, 7);
        return doc.contains("n") ? doc["n"].get<int>() : 0;
    }
};

}  // namespace

TEST_F(JournalTest, EveryReaderSeesTheNewestCopy) {
    DocumentStore store{root};
    writeThreeVersions(store);
    store.saveDocument(col, Json{{"id", 8}}, 8);  // a neighbour written the ordinary way

    EXPECT_EQ(store.loadDocument(col, 7), version(3));
    EXPECT_EQ(store.listIds(col), (std::vector<std::string>{"7", "8"}));
    EXPECT_EQ(store.countDocuments(col), 2u);
    EXPECT_TRUE(store.hasDocument(col, 7));
    const auto all = store.loadAllFromCollection(col);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].second, version(3));
    EXPECT_EQ(store.getFromListJson(col), "[" + version(3).dump() + R"(,{"id":8}])");
    // After a restart, the next write does not overwrite the newest copy.
    EXPECT_EQ(storedVersion(), 3);
    {
        DocumentStore again{root};
        again.saveDocumentInPlace(col, version(4), 7);
    }
    EXPECT_EQ(storedVersion(), 4);
    fs::remove(dir / ".7.j0");  // the slot version 4 went to: version 3 is still whole
    EXPECT_EQ(storedVersion(), 3);
}

TEST_F(JournalTest, ATornSlotFallsBackToTheCopyBeforeIt) {
    const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> tears = {
        {"cut short in its content", [](const fs::path& p) { fs::resize_file(p, fs::file_size(p) - 40); }},
        {"cut short in its header", [](const fs::path& p) { fs::resize_file(p, 10); }},
        {"a byte of content changed",
         [](const fs::path& p) {
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(60);
             f.put('#');
         }},
        {"its length past the end",
         [](const fs::path& p) {
             std::fstream f(p, std::ios::in | std::ios::out | std::ios::binary);
             f.seekp(13);
             f.put('\x7f');
         }},
        {"emptied", [](const fs::path& p) { fs::resize_file(p, 0); }},
    };
    for (const auto& [what, tear] : tears) {
        SCOPED_TRACE(what);
        fs::remove_all(root);
        {
            DocumentStore store{root};
            writeThreeVersions(store);
        }
        tear(dir / ".7.j1");
        EXPECT_EQ(storedVersion(), 2);
        // The next writer overwrites the torn slot, not the whole copy beside it.
        {
            DocumentStore store{root};
            store.saveDocumentInPlace(col, version(4), 7);
        }
        EXPECT_EQ(storedVersion(), 4);
        tear(dir / ".7.j1");
        EXPECT_EQ(storedVersion(), 2);
        // Both slots torn: the document file.
        tear(dir / ".7.j0");
        EXPECT_EQ(storedVersion(), 1);
    }
}

TEST_F(JournalTest, AnOrdinaryWriteFoldsTheSlotsIntoTheFile) {
    DocumentStore store{root};
    writeThreeVersions(store);
    store.saveDocument(col, version(5), 7);
    EXPECT_EQ(slurp(dir / "7"), version(5).dump());
    EXPECT_FALSE(fs::exists(dir / ".7.j0"));
    EXPECT_FALSE(fs::exists(dir / ".7.j1"));
    EXPECT_EQ(store.loadDocument(col, 7), version(5));
    // In-place writes start again from the folded file.
    store.saveDocumentInPlace(col, version(6), 7);
    EXPECT_EQ(storedVersion(), 6);
    // Writing a list over it folds too.
    store.saveToListJson("[" + version(8).dump() + "]", col);
    EXPECT_EQ(slurp(dir / "7"), version(8).dump());
    EXPECT_EQ(storedVersion(), 8);
}

TEST_F(JournalTest, ADeleteCutShortLeavesNoDocument) {
    DocumentStore store{root};
    writeThreeVersions(store);
    store.deleteDocument(col, 7);
    EXPECT_TRUE(fs::is_empty(dir));

    // A crash after the document file went but before its slots did.
    writeThreeVersions(store);
    fs::remove(dir / "7");
    DocumentStore after{root};
    EXPECT_EQ(after.loadDocument(col, 7), Json::object());
    EXPECT_TRUE(after.listIds(col).empty());
    EXPECT_TRUE(after.loadAllFromCollection(col).empty());
    // A new document under the same id is what was written, not the slots left behind.
    after.saveDocumentInPlace(col, version(9), 7);
    EXPECT_EQ(after.loadDocument(col, 7), version(9));
    EXPECT_EQ(storedVersion(), 9);

    // Left-over slots are swept at start-up; a live document's are not.
    after.deleteDocument(col, 7);
    writeThreeVersions(after);
    fs::create_directories(root / "unSaveOrders" / "4");
    fs::copy_file(dir / ".7.j0", root / "unSaveOrders" / "4" / ".7.j0");
    EXPECT_EQ(after.removeStaleTemporaries(), 1u);
    EXPECT_FALSE(fs::exists(root / "unSaveOrders" / "4" / ".7.j0"));
    EXPECT_EQ(storedVersion(), 3);
}

// A writer killed at an arbitrary point of a stream of writes: the stored copy is the last one
// it reported written, or the one it was writing.
TEST_F(JournalTest, AWriterKilledMidStreamLosesNothingItReported) {
    for (int round = 0; round < 6; ++round) {
        SCOPED_TRACE(round);
        fs::remove_all(root);
        int fds[2];
        ASSERT_EQ(::pipe(fds), 0);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            ::close(fds[0]);
            DocumentStore store{root};
            for (int n = 1;; ++n) {
                Json doc = version(n % 200 + 1);
                doc["seq"] = n;
                store.saveDocumentInPlace(col, doc, 7);
                if (::write(fds[1], &n, sizeof n) != sizeof n) ::_exit(1);
            }
        }
        ::close(fds[1]);
        int reported = 0, n = 0;
        const int stopAfter = 5 + round * 7;
        while (reported < stopAfter && ::read(fds[0], &n, sizeof n) == sizeof n) reported = n;
        ::kill(child, SIGKILL);
        while (::read(fds[0], &n, sizeof n) == sizeof n) reported = n;  // what it wrote before dying
        ::close(fds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status));

        DocumentStore after{root};
        const Json doc = after.loadDocument(col, 7);
        ASSERT_TRUE(doc.contains("seq"));
        const int seq = doc["seq"].get<int>();
        EXPECT_GE(seq, reported);
        EXPECT_LE(seq, reported + 1);
        EXPECT_EQ(doc["n"].get<int>(), seq % 200 + 1);
    }
}
