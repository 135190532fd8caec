#include "core/document_store.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

namespace pos {

namespace fs = std::filesystem;

namespace {

// The dot is left out, so a collection name can neither contain ".." nor clash with the dot names
// used for slots and temporary files.
bool isSegmentChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
}

// ok tells a file that could not be opened from an empty one, since both give an empty string.
std::string readFile(const fs::path& p, bool& ok) {
    std::ifstream in(p, std::ios::binary);
    ok = bool(in);
    if (!ok) return {};
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A document file read as a JSON object; null when it is missing or anything else.
Json readObject(const fs::path& p) {
    bool ok = false;
    std::string text = readFile(p, ok);
    if (!ok) return nullptr;
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object()) return nullptr;
    return j;
}

// Best effort, with no error reported. The flags come from the caller because a folder is opened
// differently from a file.
void syncPath(const fs::path& p, int flags) {
    int fd = ::open(p.c_str(), flags);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

// Shared by all stores in the process; with the process id it gives every temporary file a name of
// its own.
std::atomic<unsigned> tempCounter{0};

// A whole list's file; a dot name, so listings of documents pass it by.
const char* const kListFile = ".list";

// Where the next journalled write of a document goes, as its slots on disk say.
journal::SlotState slotsOnDisk(const fs::path& dir, const std::string& id) {
    journal::SlotState state;
    journal::readNewest(dir, id, &state);
    return state;
}

}  // namespace

DocumentStore::DocumentStore(fs::path root) : root_(std::move(root)) {}

// Accepts an optional minus sign and 1 to 19 digits. A lone "-" fails because nothing follows the
// sign. The limit is on length only, so a 19-digit id may still exceed a 64-bit integer.
bool DocumentStore::isValidId(const std::string& id) {
    std::size_t start = (!id.empty() && id[0] == '-') ? 1 : 0;
    if (id.size() == start || id.size() - start > 19) return false;
    return std::all_of(id.begin() + static_cast<std::ptrdiff_t>(start), id.end(),
                       [](char c) { return c >= '0' && c <= '9'; });
}

bool DocumentStore::isValidCollection(const std::string& collection) {
    if (collection.empty() || collection.size() > 200) return false;
    std::size_t segStart = 0;
    // Runs one step past the end so that the last segment is checked like the others: for "a/" the
    // final step finds i equal to segStart and refuses the name.
    for (std::size_t i = 0; i <= collection.size(); ++i) {
        if (i == collection.size() || collection[i] == '/') {
            if (i == segStart) return false;  // empty segment: leading, trailing or doubled "/"
            segStart = i + 1;
        } else if (!isSegmentChar(collection[i])) {
            return false;
        }
    }
    return true;
}

// Methods that take a collection name from the caller get their folder here, so a malformed name
// throws before any path is built from it.
fs::path DocumentStore::dirOf(const std::string& collection) const {
    if (!isValidCollection(collection)) throw Error("invalid collection name \"" + collection + "\"");
    return root_ / fs::path(collection);
}

// The callback gets the whole list, and only when a name is new; repeated saves to one collection
// do not trigger it.
void DocumentStore::registerCollection(const std::string& collection) {
    if (std::find(keys_.begin(), keys_.end(), collection) != keys_.end()) return;
    keys_.push_back(collection);
    if (onKeysChanged) onKeysChanged(keys_);
}

bool DocumentStore::writeFileAtomically(const fs::path& target, const std::string& data, bool replace) {
    const fs::path dir = target.parent_path();
    std::error_code ec;
    fs::path tmp = dir / ("." + target.filename().string() + ".tmp" + std::to_string(::getpid()) + "_" +
                          std::to_string(tempCounter++));
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) throw Error("cannot write " + target.string() + ": " + std::strerror(errno));
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            int err = errno;
            ::close(fd);
            fs::remove(tmp, ec);
            throw Error("cannot write " + target.string() + ": " + std::strerror(err));
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0 || ::close(fd) != 0) {
        fs::remove(tmp, ec);
        throw Error("cannot write " + target.string() + ": " + std::strerror(errno));
    }
    if (replace) {
        fs::rename(tmp, target, ec);
    } else if (::link(tmp.c_str(), target.c_str()) != 0) {
        // A hard link is made only under a free name: a file that is there stays.
        const int err = errno;
        fs::remove(tmp, ec);
        if (err == EEXIST) return false;
        throw Error("cannot write " + target.string() + ": " + std::strerror(err));
    } else {
        std::error_code ignored;  // a temporary left over is removed at the next start
        fs::remove(tmp, ignored);
    }
    if (ec) {
        fs::remove(tmp, ec);
        throw Error("cannot write " + target.string());
    }
    // The rename itself is durable only once the folder is flushed.
    syncPath(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return true;
}

// Clears two kinds of leftovers in the whole tree: slots whose document is gone, and temporary
// files of processes that no longer run. A root that cannot be read counts as nothing removed.
std::size_t DocumentStore::removeStaleTemporaries() {
    std::size_t removed = 0;
    std::error_code ec;
    fs::recursive_directory_iterator it(root_, ec), end;
    if (ec) return 0;
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        const std::string name = it->path().filename().string();
        if (auto id = journal::idOfSlot(name)) {
            std::error_code rmEc;
            if (!fs::exists(it->path().parent_path() / *id, rmEc) && fs::remove(it->path(), rmEc)) ++removed;
            continue;
        }
        // "." + target + ".tmp" + pid + "_" + counter
        const auto tmp = name.rfind(".tmp");
        if (name.empty() || name[0] != '.' || tmp == std::string::npos) continue;
        std::int64_t pid = 0;
        // For ".12.tmp4071_3" the ending starts at 3 and the underscore is at 11, so four
        // characters from position 7 give the process id 4071.
        const auto underscore = name.find('_', tmp);
        if (underscore == std::string::npos ||
            !jr::parseInteger(name.substr(tmp + 4, underscore - tmp - 4), pid))
            continue;
        // A write of a live process (this one included) may still be under way.
        if (pid == ::getpid() || ::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) continue;
        // Signal 0 only tests whether a process exists. Only ESRCH proves it gone; a refusal for
        // lack of permission means it is alive, and its file stays.
        std::error_code rmEc;
        if (fs::remove(it->path(), rmEc)) ++removed;
    }
    return removed;
}

void DocumentStore::writeAtomically(const fs::path& dir, const std::string& id, const std::string& data) {
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) throw Error("cannot create " + dir.string() + ": " + ec.message());
    const fs::path file = dir / id;
    auto known = journals_.find(file.string());
    // The cache alone is not enough: slots may be left from an earlier run, so the disk is checked
    // as well.
    if (known == journals_.end() && !journal::hasSlots(dir, id)) {
        writeFileAtomically(file, data);
        return;
    }
    // The slots hold the newest copy and would hide the new file. The content goes into a slot
    // first, so that a crash between the two writes, or before the slots are gone, shows it.
    journal::SlotState state = known != journals_.end() ? known->second : slotsOnDisk(dir, id);
    journal::write(dir, id, data, state);
    writeFileAtomically(file, data);
    journal::removeSlots(dir, id);
    // The cached state described the removed slots; the next in-place save reads it from disk
    // again.
    if (known != journals_.end()) journals_.erase(known);
}

// Both names are checked before the collection is registered, so a bad one leaves no trace in
// keys_. Failures throw; the result is never false.
bool DocumentStore::saveDocument(const std::string& collection, const Json& doc, const std::string& id) {
    fs::path dir = dirOf(collection);
    if (!isValidId(id)) throw Error("invalid document id \"" + id + "\"");
    registerCollection(collection);
    writeAtomically(dir, id, doc.dump());
    return true;
}

bool DocumentStore::saveDocumentInPlace(const std::string& collection, const Json& doc,
                                        const std::string& id) {
    fs::path dir = dirOf(collection);
    if (!isValidId(id)) throw Error("invalid document id \"" + id + "\"");
    registerCollection(collection);
    const fs::path file = dir / id;
    auto known = journals_.find(file.string());
    if (known == journals_.end()) {
        // The document file says that the document exists; it is made the ordinary way.
        std::error_code ec;
        if (!fs::is_regular_file(file, ec)) {
            writeAtomically(dir, id, doc.dump());
            return true;
        }
        known = journals_.emplace(file.string(), slotsOnDisk(dir, id)).first;
    }
    journal::write(dir, id, doc.dump(), known->second);
    return true;
}

// The document file, or its newest journal copy when it has one; null when the file is missing
// or what it holds is not a JSON object. Slots without a document file are left over from a
// delete and are not read.
Json DocumentStore::readDocument(const fs::path& dir, const std::string& id, bool journalled) {
    if (journalled) {
        std::error_code ec;
        if (!fs::is_regular_file(dir / id, ec)) return nullptr;
        if (auto newest = journal::readNewest(dir, id)) {
            Json j = Json::parse(*newest, nullptr, false);
            if (!j.is_discarded() && j.is_object()) return j;
        }
    }
    return readObject(dir / id);
}

// A missing or unreadable document and an invalid id all give an empty object, which looks the
// same as a stored "{}". An invalid collection name still throws, unless the id is invalid too.
Json DocumentStore::loadDocument(const std::string& collection, const std::string& id) const {
    if (!isValidId(id)) return Json::object();
    const fs::path dir = dirOf(collection);
    Json j = readDocument(dir, id, journal::hasSlots(dir, id));
    return j.is_object() ? j : Json::object();
}

// Looks only for the file and does not read it, so a document with broken content still counts as
// present.
bool DocumentStore::hasDocument(const std::string& collection, std::int64_t id) const {
    std::error_code ec;
    return fs::is_regular_file(dirOf(collection) / std::to_string(id), ec);
}

// An invalid id cannot have been saved, so it counts as already deleted. The document goes before
// its slots: the other way round, a crash in between would bring back the older content of the
// document file.
bool DocumentStore::deleteDocument(const std::string& collection, const std::string& id) {
    if (!isValidId(id)) return true;
    std::error_code ec;
    const fs::path dir = dirOf(collection);
    // Flushed like a write, so a removal is never undone by a power cut after later writes.
    if (fs::remove(dir / id, ec)) syncPath(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Slots without their document are not read; a crash before they go only leaves files.
    journal::removeSlots(dir, id);
    // Without this, an in-place save of the same id would trust the old entry and write a slot
    // without making the document file, and readers would ignore it.
    journals_.erase((dir / id).string());
    return true;
}

DocumentStore::Listing DocumentStore::list(const fs::path& dir) {
    Listing out;
    std::error_code ec;
    fs::directory_iterator it(dir, ec), end;
    if (ec) return out;
    for (; it != end; it.increment(ec)) {
        if (ec) break;
        std::string name = it->path().filename().string();
        if (!name.empty() && name[0] == '.') {  // journal slots, and temporary files of writes under way
            if (auto id = journal::idOfSlot(name)) out.journalled.push_back(std::move(*id));
            continue;
        }
        if (!it->is_regular_file(ec)) continue;
        out.ids.push_back(std::move(name));
    }
    std::sort(out.ids.begin(), out.ids.end());
    std::sort(out.journalled.begin(), out.journalled.end());
    return out;
}

std::vector<std::string> DocumentStore::listIds(const std::string& collection) const {
    return list(dirOf(collection)).ids;
}

// Counts files, so it can exceed what loadAllFromCollection returns, which leaves out documents
// that are not JSON objects.
std::size_t DocumentStore::countDocuments(const std::string& collection) const {
    return listIds(collection).size();
}

// Returns pairs such as "/orders/12" and its object. The listing already tells which ids have
// slots, which saves a check on disk for each document.
std::vector<std::pair<std::string, Json>> DocumentStore::loadAllFromCollection(
    const std::string& collection) const {
    std::vector<std::pair<std::string, Json>> out;
    const fs::path dir = dirOf(collection);
    const Listing listing = list(dir);
    for (const auto& id : listing.ids) {
        const bool journalled = std::binary_search(listing.journalled.begin(), listing.journalled.end(), id);
        Json j = readDocument(dir, id, journalled);
        if (!j.is_object()) continue;
        out.emplace_back("/" + collection + "/" + id, std::move(j));
    }
    return out;
}

std::string DocumentStore::joinedDocuments(const fs::path& dir, const Listing& listing) {
    std::string out = "[";
    for (const auto& id : listing.ids) {
        const bool journalled = std::binary_search(listing.journalled.begin(), listing.journalled.end(), id);
        const Json j = readDocument(dir, id, journalled);
        if (!j.is_object()) continue;
        if (out.size() > 1) out += ',';
        out += j.dump();
    }
    out += ']';
    return out;
}

// Adds or replaces documents one by one and leaves others in the collection alone. If two elements
// share an id, the later one wins. The elements before a bad one are already written when it
// throws.
void DocumentStore::saveToListJson(const std::string& text, const std::string& collection) {
    fs::path dir = dirOf(collection);
    registerCollection(collection);
    Json arr = jr::parse(text);
    if (!arr.is_array()) throw Error("expected a JSON array for " + collection);
    for (const auto& e : arr) {
        if (!e.is_object()) throw Error("an element of " + collection + " is not an object");
        const Json* id = jr::field(e, "id");
        if (!id || !id->is_number_integer())
            throw Error("an element of " + collection + " has no integer id");
        writeAtomically(dir, jr::asText(*id), e.dump());
    }
}

std::string DocumentStore::getFromListJson(const std::string& collection) const {
    const fs::path dir = dirOf(collection);
    return joinedDocuments(dir, list(dir));
}

void DocumentStore::removeElementFiles(const fs::path& dir, const Listing& listing) {
    if (listing.ids.empty() && listing.journalled.empty()) return;
    std::error_code ec;
    for (const auto& id : listing.ids) fs::remove(dir / id, ec);
    for (const auto& id : listing.journalled) journal::removeSlots(dir, id);
    // One flush for all: the list file already holds everything they held.
    syncPath(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}

void DocumentStore::removeElementDocuments(const fs::path& dir, const Listing& listing) {
    removeElementFiles(dir, listing);
    for (const auto& id : listing.journalled) journals_.erase((dir / id).string());
}

void DocumentStore::saveWholeList(const std::string& text, const std::string& collection) {
    const fs::path dir = dirOf(collection);
    // A syntax check without building the document: the caller has parsed the answer already.
    const auto start = text.find_first_not_of(" \t\r\n");
    if (start == std::string::npos || text[start] != '[' || !Json::accept(text))
        throw Error("expected a JSON array for " + collection);
    registerCollection(collection);
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec) throw Error("cannot create " + dir.string() + ": " + ec.message());
    writeFileAtomically(dir / kListFile, text);
    removeElementDocuments(dir, list(dir));
}

std::string DocumentStore::loadWholeList(const std::string& collection) {
    // Catalogue folders are written whole or not at all, never in place, so this store holds
    // no journal state for their documents that the move would leave behind.
    return moveToWholeList(dirOf(collection));
}

bool DocumentStore::inOlderLayout(const std::string& collection) const {
    const fs::path dir = dirOf(collection);
    std::error_code ec;
    if (fs::exists(dir / kListFile, ec)) return false;
    fs::directory_iterator it(dir, ec), end;
    for (; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.empty() && name[0] != '.' && it->is_regular_file(ec)) return true;
    }
    return false;
}

std::string DocumentStore::moveToWholeList(const fs::path& dir) {
    bool ok = false;
    std::string text = readFile(dir / kListFile, ok);
    if (ok) return text;
    const Listing older = list(dir);
    if (older.ids.empty()) return "[]";
    text = joinedDocuments(dir, older);
    try {
        if (!writeFileAtomically(dir / kListFile, text, false)) {
            // The owner saved a list meanwhile: it is newer than the element documents.
            text = readFile(dir / kListFile, ok);
            if (!ok) text = "[]";
        }
        removeElementFiles(dir, older);
    } catch (const Error&) {
        // Read again from the element documents next time.
    }
    return text;
}

void DocumentStore::deleteFromListJson(const std::vector<std::int64_t>& ids, const std::string& collection) {
    for (auto id : ids) deleteDocument(collection, id);
}

// Finds the lowest id across a family, the part of a name before the first "/", so "orders/5"
// belongs to "orders". Ids -3, -1 and 12 give -3; with no negative id the result is 0. Only
// registered collections are searched.
std::int64_t DocumentStore::getLastIdFromJson(const std::string& family) const {
    std::int64_t lowest = 0;
    for (const auto& name : keys_) {
        if (name.substr(0, name.find('/')) != family) continue;
        if (!isValidCollection(name)) continue;
        for (const auto& id : listIds(name)) {
            std::int64_t v = 0;
            if (jr::parseInteger(id, v)) lowest = std::min(lowest, v);
        }
    }
    return lowest;
}

double DocumentStore::collectionSize() const {
    double total = 0;
    for (const auto& name : keys_) {
        if (!isValidCollection(name)) continue;
        const fs::path dir = root_ / fs::path(name);
        const std::size_t pathStart = name.size() + 2;  // "/" + collection + "/"
        std::size_t paths = 2, bodies = 2, count = 0;   // the brackets around each printed list
        std::error_code ec;
        fs::directory_iterator it(dir, ec), end;
        for (; !ec && it != end; it.increment(ec)) {
            const std::string file = it->path().filename().string();
            const bool isList = file == kListFile;
            if (!isList && (file.empty() || file[0] == '.')) continue;  // slots, temporary files
            std::error_code sizeEc;
            const auto size = it->file_size(sizeEc);
            if (sizeEc) continue;
            const std::size_t sep = count++ ? 2 : 0;
            if (!isList) paths += sep + pathStart + file.size();
            bodies += sep + static_cast<std::size_t>(size);
        }
        total += static_cast<double>(paths + bodies);
    }
    return total;
}

void DocumentStore::deleteCollection(const std::string& name) {
    fs::path dir = dirOf(name);
    std::error_code ec;
    fs::remove_all(dir, ec);
    // Clears the entries of other collections as well, which costs them only a fresh look at their
    // slots on the next in-place save.
    journals_.clear();
    // The slash limits the match to nested collections: deleting "orders" also drops "orders/5"
    // but keeps "orders2".
    std::string prefix = name + "/";
    std::erase_if(keys_, [&](const std::string& k) { return k == name || k.rfind(prefix, 0) == 0; });
    if (onKeysChanged) onKeysChanged(keys_);
}

// The argument names what stays: a key is kept if it equals one of the names or lies below it.
// Only registered collections are removed, so a folder unknown to keys_ is not looked for.
void DocumentStore::deleteCollections(const std::vector<std::string>& keep) {
    auto kept = [&](const std::string& k) {
        for (const auto& n : keep)
            if (k == n || k.rfind(n + "/", 0) == 0) return true;
        return false;
    };
    std::vector<std::string> remaining;
    for (const auto& k : keys_) {
        if (kept(k)) {
            remaining.push_back(k);
            continue;
        }
        // Such a key drops out of the list without touching the disk, since a path built from it
        // could lead outside the root.
        if (!isValidCollection(k)) continue;
        std::error_code ec;
        fs::remove_all(root_ / fs::path(k), ec);
    }
    journals_.clear();
    keys_ = std::move(remaining);
    if (onKeysChanged) onKeysChanged(keys_);
}

}  // namespace pos
