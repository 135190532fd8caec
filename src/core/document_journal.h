#pragma once

// Two journal slots beside a document, for documents rewritten on every tap (the working copy of
// the order being edited).
//
// Writing a document the atomic way creates a new file, flushes it, renames it over the old one
// and flushes the folder: two flushes and an inode created and freed per write, which is most of
// the cost of a tap. A journalled write instead overwrites the older of two files that already
// exist, ".<id>.j0" and ".<id>.j1", in place, and flushes that file's data only. Each slot holds
// a header (magic, sequence number, length, CRC-32 of the content) followed by the content; a
// slot cut short by a crash fails its check, and the other slot, which the write did not touch,
// still holds the previous content.
//
// The document file itself stays what readers list and what says that the document exists;
// when its slots hold a whole copy, the newest one is its content. DocumentStore keeps the
// rules (which write goes where, and when slots are dropped); this unit only reads and writes
// the slots.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace pos::journal {

// ".<id>.j0" and ".<id>.j1"; dot names are not listed as documents.
std::string slotName(const std::string& id, int slot);
// The document id of a slot file's name, or nothing for any other name.
std::optional<std::string> idOfSlot(const std::string& fileName);

// What a writer keeps between writes: which slot to overwrite next and the sequence number the
// newest whole slot carries (0: none).
struct SlotState {
    int next = 0;
    std::uint64_t sequence = 0;
};

// The newest whole copy in the document's slots, or nothing when neither slot holds one. Fills
// `state` for the next write: it goes to the slot that is not the newest whole one.
std::optional<std::string> readNewest(const std::filesystem::path& dir, const std::string& id,
                                      SlotState* state = nullptr);

// Writes `content` into slot `state.next` with the next sequence number and flushes it to disk
// (and the folder too when the slot file is new), then advances `state`. Fails with pos::Error,
// leaving `state` as it was.
void write(const std::filesystem::path& dir, const std::string& id, const std::string& content,
           SlotState& state);

// Whether either slot file exists, whole or not.
bool hasSlots(const std::filesystem::path& dir, const std::string& id);
// Removes both slot files (not flushed: callers decide what a lost removal may leave).
void removeSlots(const std::filesystem::path& dir, const std::string& id);

}  // namespace pos::journal
