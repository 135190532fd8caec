#pragma once

// The document store: one folder per collection, one file per document, under one root.
//
// On disk a collection named N is the folder root + "/" + N + "/" ("/" inside N nests folders)
// and a document is a file in it named by its id, holding the JSON object as UTF-8. Every
// write goes to a temporary file that is flushed to disk and then renamed over the document,
// so a crash leaves the old or the new content, never a torn file. A document rewritten on every
// tap may instead be written in place into its two journal slots (saveDocumentInPlace, see
// document_journal.h); readers see its newest copy either way.
//
// Collection names are made of segments of letters, digits, "_" and "-"; document ids are
// decimal integers ("12", "-3"). Anything else is refused with pos::Error before any file is
// touched, so no id taken from a server answer can reach outside the root.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "core/document_journal.h"
#include "core/json_read.h"

namespace pos {

class DocumentStore {
public:
    explicit DocumentStore(std::filesystem::path root);

    const std::filesystem::path& root() const { return root_; }

    // Names of every collection written so far, in the order they were first written. The
    // owner keeps the list across runs (the preference "collectionKeys") and hands it back
    // with setCollectionKeys; onKeysChanged is called whenever the list changes.
    const std::vector<std::string>& collectionKeys() const { return keys_; }
    void setCollectionKeys(std::vector<std::string> keys) { keys_ = std::move(keys); }
    std::function<void(const std::vector<std::string>&)> onKeysChanged;

    // Registers the collection and writes the document atomically. Returns true.
    bool saveDocument(const std::string& collection, const Json& doc, const std::string& id);
    bool saveDocument(const std::string& collection, const Json& doc, std::int64_t id) {
        return saveDocument(collection, doc, std::to_string(id));
    }
    // Writes a document that changes often (the working copy of the order being edited) as
    // durably as saveDocument at a fraction of its cost: the first write creates the document
    // file as saveDocument does; later ones overwrite the older of its two journal slots in
    // place and flush only that file. A saveDocument of the same document folds the slots back
    // into its file. Returns true; fails with pos::Error like saveDocument.
    bool saveDocumentInPlace(const std::string& collection, const Json& doc, const std::string& id);
    bool saveDocumentInPlace(const std::string& collection, const Json& doc, std::int64_t id) {
        return saveDocumentInPlace(collection, doc, std::to_string(id));
    }
    // The document (its newest copy), or an empty object when it is missing or not a JSON object.
    Json loadDocument(const std::string& collection, const std::string& id) const;
    Json loadDocument(const std::string& collection, std::int64_t id) const {
        return loadDocument(collection, std::to_string(id));
    }
    bool hasDocument(const std::string& collection, std::int64_t id) const;
    // Deletes the document when it exists (the removal flushed to disk). Returns true.
    bool deleteDocument(const std::string& collection, const std::string& id);
    bool deleteDocument(const std::string& collection, std::int64_t id) {
        return deleteDocument(collection, std::to_string(id));
    }

    // Each document's path ("/" + collection + "/" + id) with its content, in listing order
    // (ascending file name). Files that are not JSON objects are left out; a missing
    // collection gives an empty list.
    std::vector<std::pair<std::string, Json>> loadAllFromCollection(const std::string& collection) const;
    // The ids of the documents, in listing order, without reading them.
    std::vector<std::string> listIds(const std::string& collection) const;
    std::size_t countDocuments(const std::string& collection) const;

    // Registers the collection and writes each element of the JSON array text as a document
    // keyed by its "id" written in decimal. Fails with pos::Error on text that is not an array
    // or on an element without an integer id (elements before it stay written).
    void saveToListJson(const std::string& text, const std::string& collection);
    // "[" + every document's JSON joined by "," + "]"; "[]" for none.
    std::string getFromListJson(const std::string& collection) const;
    void deleteFromListJson(const std::vector<std::int64_t>& ids, const std::string& collection);

    // A list read and written only as a whole (the catalogue: a category's items, an area's
    // tables) is one file, ".list" in the collection's folder, holding the JSON array text, so a
    // start-up reads one file per list instead of one per element.
    //
    // Registers the collection and writes `text` as its list, replacing the previous one (and
    // any element documents of the older one-file-per-element layout). Fails with pos::Error,
    // before anything is written, on text that is not a JSON array.
    void saveWholeList(const std::string& text, const std::string& collection);
    // The list's text as it was written; "[]" when there is none. A collection still in the
    // older layout is read as getFromListJson reads it and moved into the list file on the way
    // (the list first, then the element documents go), so an upgraded device keeps its data.
    std::string loadWholeList(const std::string& collection);
    // True when the collection has no list file yet but element documents of the older layout,
    // which its first loadWholeList moves into one (seconds for a menu of 20,000 items): a
    // caller with a worker thread moves it there first with moveToWholeList.
    bool inOlderLayout(const std::string& collection) const;
    // The collection's folder (pos::Error for an invalid name), for moveToWholeList.
    std::filesystem::path folderOf(const std::string& collection) const { return dirOf(collection); }
    // loadWholeList's move for one folder, touching nothing but that folder, so it may run on
    // another thread than the store's owner: returns the list file's text when there is one;
    // otherwise reads the element documents, writes them as the list file unless one appeared
    // meanwhile (a list the owner saved then is newer and stays), and removes them. Returns the
    // list's text ("[]" for an empty folder); a failed write leaves the element documents.
    static std::string moveToWholeList(const std::filesystem::path& dir);

    // The smallest document id (and 0) over every registered collection whose first segment
    // is `family`; the next local order id is one below the smaller of the two families.
    std::int64_t getLastIdFromJson(const std::string& family) const;
    // A rough size of the stored data for display: for each registered collection, the
    // printed length of its document paths plus the size of its document and list files (a
    // document file holds its printed JSON), without reading them.
    double collectionSize() const;

    // Removes the collection (with everything below it) and its name from the list.
    void deleteCollection(const std::string& name);
    // Deletes every registered collection except those named in `keep` (and what is below
    // them), and leaves only the kept names in the list.
    void deleteCollections(const std::vector<std::string>& keep = {});

    // Writes `data` to `file` the way documents are written: a temporary file beside it,
    // flushed to disk, renamed over it, and the folder flushed. Fails with pos::Error. With
    // `replace` false an existing file is kept and false returned.
    static bool writeFileAtomically(const std::filesystem::path& file, const std::string& data,
                                    bool replace = true);

    // Removes the temporary files that writes of processes no longer running left behind when
    // they were cut short (a crash between the write and the rename), and the journal slots of
    // documents that are gone (a crash within a delete). Returns how many.
    std::size_t removeStaleTemporaries();

    // Validation rules, exposed for callers that build names from outside data.
    static bool isValidId(const std::string& id);
    static bool isValidCollection(const std::string& collection);

private:
    struct Listing {
        std::vector<std::string> ids;         // ascending
        std::vector<std::string> journalled;  // ids with journal slots, ascending
    };
    static Listing list(const std::filesystem::path& dir);
    // Removes the listed element documents (older list layout) with one folder flush, and
    // forgets their journal slots.
    void removeElementDocuments(const std::filesystem::path& dir, const Listing& listing);
    static void removeElementFiles(const std::filesystem::path& dir, const Listing& listing);
    static std::string joinedDocuments(const std::filesystem::path& dir, const Listing& listing);
    static Json readDocument(const std::filesystem::path& dir, const std::string& id, bool journalled);
    std::filesystem::path dirOf(const std::string& collection) const;
    void registerCollection(const std::string& collection);
    void writeAtomically(const std::filesystem::path& dir, const std::string& id, const std::string& data);

    std::filesystem::path root_;
    std::vector<std::string> keys_;
    // The slot to write next for each document this store wrote in place, by file path.
    std::unordered_map<std::string, journal::SlotState> journals_;
};

}  // namespace pos
