// The local store: document layout and its refusals, local ids, collection bookkeeping,
// preferences with their credential rules, the kept-key wipe and the order queue.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "client/local_store.h"
#include "core/document_store.h"
#include "support/client_fixture.h"

namespace fs = std::filesystem;
using namespace pos;

namespace {

// Reads in binary mode so that comparisons are byte for byte. A file that cannot be opened gives
// an empty string, not an error.
std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The members depend on their order: the folder exists before root is derived from it, and store
// is destroyed before the folder is removed. The "docs" level below the temporary folder leaves
// room to notice a write that climbs out of root.
struct DocStoreTest : ::testing::Test {
    QTemporaryDir tmp;
    fs::path root = fs::path(tmp.path().toStdString()) / "docs";
    DocumentStore store{root};
};

}  // namespace

TEST_F(DocStoreTest, DocumentLivesAtCollectionSlashIdAsUtf8Json) {
    Json doc = {{"id", -1}, {"areaName", "ลานหน้า"}};
    store.saveDocument("tableOrders/5", doc, -1);
    const fs::path file = root / "tableOrders" / "5" / "-1";
    ASSERT_TRUE(fs::is_regular_file(file));
    EXPECT_EQ(slurp(file), doc.dump());
    EXPECT_EQ(store.loadDocument("tableOrders/5", -1), doc);
    // The write leaves no temporary file behind.
    int files = 0;
    // The iterator also returns dot files, so a leftover temporary with a leading dot would raise
    // the count to 2.
    for (const auto& e : fs::directory_iterator(root / "tableOrders" / "5")) (void)e, ++files;
    EXPECT_EQ(files, 1);
    EXPECT_EQ(store.collectionKeys(), std::vector<std::string>{"tableOrders/5"});
}

TEST_F(DocStoreTest, RewriteReplacesTheWholeDocument) {
    // The first version is over 500 bytes longer than the second, so a write that did not truncate
    // would leave its tail behind and fail the exact comparison.
    store.saveDocument("orderQueue", Json{{"id", 3}, {"notebill", std::string(500, 'x')}}, 3);
    store.saveDocument("orderQueue", Json{{"id", 3}}, 3);
    EXPECT_EQ(slurp(root / "orderQueue" / "3"), R"({"id":3})");
}

TEST_F(DocStoreTest, IdsAndCollectionsFromOutsideAreRefused) {
    // The id is held as text so that malformed values reach the store unchanged; an integer
    // parameter could not express them.
    struct Case {
        std::string collection, id;
    };
    const std::vector<Case> cases = {
        {"tableOrders/5", "../../x"},
        {"tableOrders/5", "1.5"},
        {"tableOrders/5", "abc"},
        {"tableOrders/5", ""},
        {"tableOrders/5", " 1"},
        {"tableOrders/5", "1/2"},
        {"tableOrders/5", "--1"},
        {"../etc", "1"},
        {"tableOrders/../../x", "1"},
        {"/abs", "1"},
        {"a//b", "1"},
        {"tableOrders/.", "1"},
        {"tables/5 ", "1"},
        {"", "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.collection + " | " + c.id);
        EXPECT_THROW(store.saveDocument(c.collection, Json{{"id", 1}}, c.id), Error);
    }
    // A refused save must fail before its collection name is registered, or later listings and
    // wipes would meet the bad name.
    EXPECT_TRUE(store.collectionKeys().empty());
    // This is where "tableOrders/../../x" would land: one ".." cancels tableOrders and the next
    // leaves root, which gives x beside the docs folder.
    EXPECT_FALSE(fs::exists(root.parent_path() / "x"));
    // A server answer whose element ids are not integers is refused too.
    EXPECT_THROW(store.saveToListJson(R"([{"id":"../../evil"}])", "tables/1"), Error);
    // A valid JSON number is not enough: 1.5 has to be refused, not rounded to 1 or used as a file
    // name.
    EXPECT_THROW(store.saveToListJson(R"([{"id":1.5}])", "tables/1"), Error);
    EXPECT_FALSE(fs::exists(root / "tables" / "1" / "1.5"));
}

TEST_F(DocStoreTest, ListJsonRoundTripAndEmptyCases) {
    // A collection that was never saved reads as an empty list, not as an error.
    EXPECT_EQ(store.getFromListJson("tableOrders/9"), "[]");
    // Saving an empty list still registers the collection, so its name is known even though it
    // reads the same as one never saved.
    store.saveToListJson("[]", "tables/2");
    EXPECT_EQ(store.collectionKeys(), std::vector<std::string>{"tables/2"});
    EXPECT_EQ(store.getFromListJson("tables/2"), "[]");
    // The input has id 2 before id 1 and the expected text has them the other way round, so the
    // order of the saved list is not kept.
    store.saveToListJson(R"([{"id":2,"name":"B"},{"id":1,"name":"A"}])", "tables/3");
    EXPECT_EQ(store.getFromListJson("tables/3"), R"([{"id":1,"name":"A"},{"id":2,"name":"B"}])");
    store.deleteFromListJson({1}, "tables/3");
    EXPECT_EQ(store.getFromListJson("tables/3"), R"([{"id":2,"name":"B"}])");
}

TEST_F(DocStoreTest, AWholeListIsOneFileThatReplacesTheLastOne) {
    EXPECT_EQ(store.loadWholeList("categoryItems/4"), "[]");
    const std::string menu = R"([{"id":12,"name":"B"},{"id":3,"name":"A"}])";
    store.saveWholeList(menu, "categoryItems/4");
    EXPECT_EQ(store.collectionKeys(), std::vector<std::string>{"categoryItems/4"});
    // Kept as written, in the server's order, in one file that listings of documents pass by.
    EXPECT_EQ(store.loadWholeList("categoryItems/4"), menu);
    EXPECT_EQ(slurp(root / "categoryItems" / "4" / ".list"), menu);
    EXPECT_TRUE(store.listIds("categoryItems/4").empty());
    // A dish the shop took off the menu is gone from the device too.
    store.saveWholeList(R"([{"id":3,"name":"A"}])", "categoryItems/4");
    EXPECT_EQ(store.loadWholeList("categoryItems/4"), R"([{"id":3,"name":"A"}])");
    // What is not a JSON array leaves the stored list alone.
    for (const char* bad : {"", "{\"id\":1}", "[{\"id\":1}", "null"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(store.saveWholeList(bad, "categoryItems/4"), Error);
    }
    EXPECT_EQ(store.loadWholeList("categoryItems/4"), R"([{"id":3,"name":"A"}])");
    EXPECT_THROW(store.saveWholeList("[]", "categoryItems/../x"), Error);
    // Clearing the collection removes the list with it.
    store.deleteCollections();
    EXPECT_EQ(store.loadWholeList("categoryItems/4"), "[]");
}

TEST_F(DocStoreTest, AListOfTheOlderLayoutIsReadAndMovedIntoItsListFile) {
    // A device upgraded with its menu stored one document per item.
    store.saveToListJson(R"([{"id":2,"name":"B"},{"id":1,"name":"A"}])", "categoryItems/7");
    const std::string expected = R"([{"id":1,"name":"A"},{"id":2,"name":"B"}])";
    EXPECT_EQ(store.loadWholeList("categoryItems/7"), expected);
    EXPECT_TRUE(store.listIds("categoryItems/7").empty());
    EXPECT_EQ(slurp(root / "categoryItems" / "7" / ".list"), expected);
    EXPECT_EQ(store.loadWholeList("categoryItems/7"), expected);
    // An element document left by a cut move is not read beside the list, and the next save
    // removes it.
    std::ofstream(root / "categoryItems" / "7" / "9") << R"({"id":9})";
    EXPECT_EQ(store.loadWholeList("categoryItems/7"), expected);
    store.saveWholeList(R"([{"id":1}])", "categoryItems/7");
    EXPECT_TRUE(store.listIds("categoryItems/7").empty());
}

TEST_F(DocStoreTest, TheOlderLayoutIsToldApartWithoutReadingTheDocuments) {
    struct Case {
        const char* name;
        std::vector<std::string> files;  // in categoryItems/3
        bool older;
    };
    const std::vector<Case> cases = {
        {"no folder", {}, false},
        {"element documents", {"1", "2"}, true},
        {"a list file beside a document a cut move left", {".list", "9"}, false},
        {"a list file", {".list"}, false},
        {"only a temporary file of a write under way", {".list.tmp1_0"}, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        fs::remove_all(root);
        for (const auto& f : k.files) {
            fs::create_directories(root / "categoryItems" / "3");
            std::ofstream(root / "categoryItems" / "3" / f) << (f == ".list" ? "[]" : R"({"id":1})");
        }
        EXPECT_EQ(store.inOlderLayout("categoryItems/3"), k.older);
    }
    EXPECT_THROW(store.inOlderLayout("categoryItems/../x"), Error);
}

TEST_F(DocStoreTest, TheMoveOfAnOlderListKeepsAListSavedMeanwhile) {
    const fs::path dir = root / "categoryItems" / "5";
    fs::create_directories(dir);
    // The move writes its list only under a free name: a list the owner saved while the
    // element documents were read is newer, and stays.
    EXPECT_TRUE(DocumentStore::writeFileAtomically(dir / ".list", "[1]", false));
    EXPECT_FALSE(DocumentStore::writeFileAtomically(dir / ".list", "[2]", false));
    EXPECT_EQ(slurp(dir / ".list"), "[1]");
    EXPECT_TRUE(DocumentStore::writeFileAtomically(dir / ".list", "[3]"));
    EXPECT_EQ(slurp(dir / ".list"), "[3]");
    int files = 0;  // no temporary file is left by either
    for (const auto& e : fs::directory_iterator(dir)) (void)e, ++files;
    EXPECT_EQ(files, 1);

    // The move itself, as a worker runs it on the folder alone: the element documents become
    // the list, and a second move (another read of the same list queued behind) reads it.
    store.saveToListJson(R"([{"id":2,"name":"B"},{"id":1,"name":"A"}])", "categoryItems/6");
    const std::string expected = R"([{"id":1,"name":"A"},{"id":2,"name":"B"}])";
    EXPECT_TRUE(store.inOlderLayout("categoryItems/6"));
    EXPECT_EQ(DocumentStore::moveToWholeList(store.folderOf("categoryItems/6")), expected);
    EXPECT_FALSE(store.inOlderLayout("categoryItems/6"));
    EXPECT_TRUE(store.listIds("categoryItems/6").empty());
    EXPECT_EQ(DocumentStore::moveToWholeList(store.folderOf("categoryItems/6")), expected);
    EXPECT_EQ(store.loadWholeList("categoryItems/6"), expected);
}

TEST_F(DocStoreTest, TheSizeEstimateCountsPathsAndFilesWithoutReadingThem) {
    EXPECT_EQ(store.collectionSize(), 0.0);
    const Json a = {{"id", -1}, {"note", "ต้มยำ"}}, b = {{"id", -2}};
    store.saveDocument("tableOrders/5", a, -1);
    store.saveDocument("tableOrders/5", b, -2);
    // Each document's path and its printed JSON, as "[p1, p2]" and "[d1, d2]" would print.
    const std::string p1 = "/tableOrders/5/-1", p2 = "/tableOrders/5/-2";
    const double documents =
        double(2 + p1.size() + 2 + p2.size() + 2 + a.dump().size() + 2 + b.dump().size());
    EXPECT_EQ(store.collectionSize(), documents);
    const std::string menu = R"([{"id":1,"name":"ข้าว"}])";
    store.saveWholeList(menu, "categoryItems/1");
    EXPECT_EQ(store.collectionSize(), documents + 4 + double(menu.size()));
    // A file that is not a document (a temporary one of a cut write) is not counted.
    std::ofstream(root / "tableOrders" / "5" / ".-3.tmp99_0") << R"({"id":-3})";
    EXPECT_EQ(store.collectionSize(), documents + 4 + double(menu.size()));
}

TEST_F(DocStoreTest, NonObjectFilesAndStaleTemporariesAreLeftOut) {
    store.saveDocument("tables/1", Json{{"id", 1}}, 1);
    // These three files are planted past the store. Each stream is a temporary that closes at the
    // end of its statement, so the bytes are in place before the store reads them.
    std::ofstream(root / "tables" / "1" / "2") << "[1,2]";
    std::ofstream(root / "tables" / "1" / "3") << "{torn";
    // The content is a valid document, so its name alone must keep it out of the list.
    std::ofstream(root / "tables" / "1" / ".4.tmp99_0") << R"({"id":4})";
    EXPECT_EQ(store.getFromListJson("tables/1"), R"([{"id":1}])");
    // Loading a torn document by id gives an empty object instead of throwing, so callers see it
    // as having no fields.
    EXPECT_EQ(store.loadDocument("tables/1", 3), Json::object());
}

TEST_F(DocStoreTest, NextLocalIdSpansBothFamiliesAndAllTables) {
    // Zero stands for a family without documents, which makes the first local id 0 - 1 = -1.
    EXPECT_EQ(store.getLastIdFromJson("tableOrders"), 0);
    store.saveDocument("tableOrders/1", Json{{"id", -1}}, -1);
    store.saveDocument("tableOrders/1", Json{{"id", -3}}, -3);
    // A positive id beside negative ones must not affect the result: of -1, -3 and 40 the answer
    // is -3.
    store.saveDocument("tableOrders/1", Json{{"id", 40}}, 40);
    store.saveDocument("unSaveOrders/2", Json{{"id", -2}}, -2);
    EXPECT_EQ(store.getLastIdFromJson("tableOrders"), -3);
    EXPECT_EQ(store.getLastIdFromJson("unSaveOrders"), -2);
    // A new local id has to be below the lowest of both families: min(-3, -2) - 1 = -4. Using one
    // family alone could repeat an id that the other already holds.
    EXPECT_EQ(std::min(store.getLastIdFromJson("tableOrders"), store.getLastIdFromJson("unSaveOrders")) - 1,
              -4);
    // "tableOrdersX" is another family.
    store.saveDocument("tableOrdersX/1", Json{{"id", -9}}, -9);
    // Matching by bare text prefix would take in tableOrdersX/1 and return -9 here.
    EXPECT_EQ(store.getLastIdFromJson("tableOrders"), -3);
}

TEST_F(DocStoreTest, DeletingOneTableLeavesItsNeighbour) {
    // The name "tableOrders/5" is a text prefix of "tableOrders/50", so deletion has to compare
    // whole path segments.
    store.saveDocument("tableOrders/5", Json{{"id", 1}}, 1);
    store.saveDocument("tableOrders/50", Json{{"id", 2}}, 2);
    store.deleteCollection("tableOrders/5");
    EXPECT_FALSE(fs::exists(root / "tableOrders" / "5"));
    EXPECT_EQ(store.getFromListJson("tableOrders/50"), R"([{"id":2}])");
    EXPECT_EQ(store.collectionKeys(), std::vector<std::string>{"tableOrders/50"});
    // Deleting a parent removes the nested collections and their names.
    store.saveDocument("unSaveOrders/1", Json{{"id", 1}}, 1);
    // No document was saved under the bare name "unSaveOrders"; the delete must still reach
    // unSaveOrders/1 below it.
    store.deleteCollection("unSaveOrders");
    EXPECT_EQ(store.collectionKeys(), std::vector<std::string>{"tableOrders/50"});
}

TEST(LocalStoreTest, CollectionKeysSurviveARestart) {
    QTemporaryDir tmp;
    {
        // The inner scope destroys the first store before the second opens the same folder, so the
        // names below can only come from disk.
        LocalStore s(tmp.path(), SecretBackend::file);
        s.docs().saveDocument("tables/1", Json{{"id", 1}}, 1);
        s.docs().saveDocument("unSaveOrders/4", Json{{"id", -1}}, -1);
    }
    LocalStore again(tmp.path(), SecretBackend::file);
    EXPECT_EQ(again.collectionKeys(), (QStringList{"tables/1", "unSaveOrders/4"}));
    // There are no tableOrders documents, which counts as 0, and the lowest unsaved id is -1, so
    // the next is min(0, -1) - 1 = -2.
    EXPECT_EQ(again.nextLocalOrderId(), -2);
}

TEST(LocalStoreTest, LocalIdsComeFromTheIdFileOnceTheStoredOrdersWereLookedAt) {
    QTemporaryDir tmp;
    {
        LocalStore s(tmp.path(), SecretBackend::file);
        // Stored by a version without the id file's record: looked at for the first id.
        s.docs().saveDocument("tableOrders/3", Json{{"id", -7}}, -7);
        EXPECT_EQ(s.nextLocalOrderId(), -8);
    }
    const fs::path ids = fs::path(tmp.path().toStdString()) / "order_ids.json";
    EXPECT_EQ(jr::parse(slurp(ids)).value("storedIdsSeen", false), true);
    LocalStore again(tmp.path(), SecretBackend::file);
    // The documents are not listed again: the id file's lowest id is below them all.
    fs::remove_all(fs::path(tmp.path().toStdString()) / "documents");
    EXPECT_EQ(again.nextLocalOrderId(), -9);
    // An id file that cannot be read sends the next id below the stored orders again.
    again.docs().saveDocument("orderQueue", Json{{"id", -20}}, -20);
    std::ofstream(ids, std::ios::trunc) << "{torn";
    LocalStore third(tmp.path(), SecretBackend::file);
    EXPECT_EQ(third.nextLocalOrderId(), -21);
}

TEST(LocalStoreTest, CredentialsNeverReachTheIniFile) {
    QTemporaryDir tmp;
    {
        LocalStore s(tmp.path(), SecretBackend::file);
        s.prefs().saveToPref("apiToken", QStringLiteral("tok-abc"));
        s.prefs().saveToPref("pass", QStringLiteral("pw-123"));
        s.prefs().saveToPref("email", QStringLiteral("a@b.c"));
        ASSERT_TRUE(s.prefs().saveLastPass(QStringLiteral("hunter2")));
        // The ini file is read directly below, so pending writes must be flushed first.
        s.prefs().sync();
    }
    QFile ini(QDir(tmp.path()).filePath("preferences.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    const QByteArray text = ini.readAll();
    EXPECT_FALSE(text.contains("tok-abc"));
    EXPECT_FALSE(text.contains("pw-123"));
    EXPECT_FALSE(text.contains("hunter2"));
    // The last password is kept in the ini as an Argon2id hash, recognised by its prefix. It can
    // be checked against an entry but not read back.
    EXPECT_TRUE(text.contains("$argon2id$"));

    const std::string secretFile = QDir(tmp.path()).filePath("secrets.json").toStdString();
    struct stat st {};
    ASSERT_EQ(::stat(secretFile.c_str(), &st), 0);
    // The mask drops the file type bits and leaves the permissions: read and write for the owner,
    // nothing for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // A fresh store on the same folder shows that the credentials were persisted and that loadText
    // finds them although they are not in the ini.
    LocalStore again(tmp.path(), SecretBackend::file);
    EXPECT_EQ(again.prefs().loadText("apiToken"), "tok-abc");
    EXPECT_EQ(again.prefs().loadText("pass"), "pw-123");
    EXPECT_TRUE(again.prefs().verifyLastPass("hunter2"));
    EXPECT_FALSE(again.prefs().verifyLastPass("hunter3"));
    EXPECT_FALSE(again.prefs().verifyLastPass(""));
}

TEST(LocalStoreTest, PreferenceDefaults) {
    QTemporaryDir tmp;
    LocalStore s(tmp.path(), SecretBackend::file);
    EXPECT_EQ(s.prefs().loadText("missing"), "");
    EXPECT_FALSE(s.prefs().loadBool("missing"));
    EXPECT_EQ(s.prefs().loadInt("missing"), 0);
    EXPECT_EQ(s.prefs().loadReal("missing"), 0.0);
    s.prefs().saveToPref("remember", true);
    s.prefs().saveToPref("selArea", QStringLiteral("x2"));
    EXPECT_TRUE(s.prefs().loadBool("remember"));
    // Text that does not parse as a number reads as 0, the same result as for a missing key.
    EXPECT_EQ(s.prefs().loadInt("selArea"), 0);
    // The list stays empty even though two other preferences have been saved by now.
    EXPECT_TRUE(s.prefs().loadFromPrefList().isEmpty());
}

TEST(LocalStoreTest, ShopWipeKeepsKeptKeysAndWaitingOrders) {
    QTemporaryDir tmp;
    LocalStore s(tmp.path(), SecretBackend::file);
    for (const char* k :
         {"printer", "serialNumber", "lastShop", "email", "selArea", "language", "categories", "waiters"})
        s.prefs().saveToPref(k, QStringLiteral("v"));
    // The token is stored outside the ini file, so the contains() check after the wipe must also
    // cover the secret storage.
    s.prefs().saveToPref("apiToken", QStringLiteral("tok"));
    s.docs().saveDocument("tableOrders/3", Json{{"id", 9}}, 9);
    s.docs().saveDocument("unSaveOrders/3", Json{{"id", -1}}, -1);
    // The order enters the queue under id -2, apart from the -1 saved in unSaveOrders/3, so the
    // two can be told apart after the wipe.
    Order queued = Order::init(-2, ShopTable{}, "A");
    s.addOrderQueue(queued);

    s.wipeShopData();
    for (const char* k : {"printer", "serialNumber", "lastShop", "email", "apiToken"}) {
        SCOPED_TRACE(k);
        EXPECT_TRUE(s.prefs().contains(k));
    }
    for (const char* k : {"selArea", "language", "categories", "waiters"}) {
        SCOPED_TRACE(k);
        EXPECT_FALSE(s.prefs().contains(k));
    }
    EXPECT_EQ(s.docs().getFromListJson("tableOrders/3"), "[]");
    // An unsaved local order is wiped with the shop; only orders in the queue survive.
    EXPECT_EQ(s.docs().getFromListJson("unSaveOrders/3"), "[]");
    EXPECT_EQ(s.queueSize(), 1);
    // The queue's name stays registered across a restart, so a later wipe still finds it.
    LocalStore again(tmp.path(), SecretBackend::file);
    // The names of the wiped collections must be gone as well, leaving the queue as the single
    // entry.
    EXPECT_EQ(again.collectionKeys(), QStringList{"orderQueue"});
}

TEST(LocalStoreTest, QueueKeepsAnOrderUntilItIsRemoved) {
    QTemporaryDir tmp;
    LocalStore s(tmp.path(), SecretBackend::file);
    // Starts at a value that no queue size can have, so a signal that never fired is not mistaken
    // for an empty queue.
    int signalled = -1;
    QObject::connect(&s, &LocalStore::queueChanged, [&](int n) { signalled = n; });
    EXPECT_FALSE(s.peekOrderQueue());
    Order a = Order::init(-1, ShopTable{}, "A");
    a.notebill = "first";
    s.addOrderQueue(a);
    a.notebill = "edited";
    s.addOrderQueue(a);  // the same order queued again replaces its copy
    s.addOrderQueue(Order::init(12, ShopTable{}, "A"));
    // Three adds give two entries, because id -1 was added twice and 12 once; the signal carries
    // the size after the last add.
    EXPECT_EQ(s.queueSize(), 2);
    EXPECT_EQ(signalled, 2);
    auto first = s.peekOrderQueue();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->id, -1);
    EXPECT_EQ(first->notebill, "edited");
    EXPECT_EQ(s.queueSize(), 2);  // peeking takes nothing
    // Removal is by order id. With -1 gone, the pop below must return 12 and also take it out,
    // which brings the signalled size to 0.
    s.removeFromQueue(-1);
    auto popped = s.popOrderQueue();
    ASSERT_TRUE(popped);
    EXPECT_EQ(popped->id, 12);
    EXPECT_EQ(s.queueSize(), 0);
    EXPECT_EQ(signalled, 0);
}
