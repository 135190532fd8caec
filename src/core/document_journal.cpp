/*
 * Keeps a document's content in two slot files that take turns, so that one whole copy survives a
 * write that is cut short. write puts a checksummed block into the slot named by the caller's
 * SlotState, and readNewest checks both slots and picks the higher sequence number. The state ties
 * them together: readNewest fills it from disk, and write advances it only after the flush. No
 * state is held here, so a writer must pass the same SlotState to successive writes of a document.
 */
#include "core/document_journal.h"

#include <fcntl.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "core/error.h"

namespace pos::journal {

namespace fs = std::filesystem;

namespace {

// Header: magic, then sequence (8 bytes), content length (4) and the content's CRC-32 (4),
// little-endian, then the content. Bytes after the content are left over from a longer copy.
constexpr std::array<char, 4> kMagic{'Q', 'P', 'J', '1'};
// 4 + 8 + 4 + 4 bytes: the fields start at offsets 0, 4, 12 and 16, which readSlot and write both
// use as plain numbers.
constexpr std::size_t kHeaderSize = 20;
// A working copy is a few hundred kilobytes at most; anything larger is not a header of ours.
constexpr std::uint32_t kMaxContent = 64u << 20;

void putLe(unsigned char* p, std::uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) p[i] = static_cast<unsigned char>(v >> (8 * i));
}

// Each byte is widened to 64 bits before the shift; as a plain int it could not be shifted by 32
// or more.
std::uint64_t getLe(const unsigned char* p, int bytes) {
    std::uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= std::uint64_t(p[i]) << (8 * i);
    return v;
}

// zlib takes the length as a uInt, so the data is fed in pieces of at most 1 GiB, each continuing
// from the previous result.
std::uint32_t checksum(const char* data, std::size_t size) {
    uLong c = ::crc32(0L, Z_NULL, 0);
    while (size > 0) {
        const uInt chunk = static_cast<uInt>(std::min<std::size_t>(size, 1u << 30));
        c = ::crc32(c, reinterpret_cast<const Bytef*>(data), chunk);
        data += chunk;
        size -= chunk;
    }
    return static_cast<std::uint32_t>(c);
}

// A return of 0 from pread means the file ends too early, which counts as failure: this is how a
// truncated slot is noticed.
bool readAll(int fd, char* out, std::size_t size, off_t at) {
    while (size > 0) {
        ssize_t n = ::pread(fd, out, size, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        out += n;
        size -= static_cast<std::size_t>(n);
        at += n;
    }
    return true;
}

bool writeAll(int fd, const char* data, std::size_t size, off_t at) {
    while (size > 0) {
        ssize_t n = ::pwrite(fd, data, size, at);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
        at += n;
    }
    return true;
}

struct Slot {
    std::uint64_t sequence = 0;  // 0: no whole copy
    std::string content;
};

// Any failure, from a missing file to a wrong checksum, gives the same result: sequence 0 and no
// content.
Slot readSlot(const fs::path& file) {
    Slot slot;
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return slot;
    unsigned char header[kHeaderSize];
    if (readAll(fd, reinterpret_cast<char*>(header), kHeaderSize, 0) &&
        std::memcmp(header, kMagic.data(), kMagic.size()) == 0) {
        const std::uint64_t sequence = getLe(header + 4, 8);
        const auto length = static_cast<std::uint32_t>(getLe(header + 12, 4));
        const auto crc = static_cast<std::uint32_t>(getLe(header + 16, 4));
        // The length comes from the file and may be garbage, so it is checked before that much
        // memory is allocated.
        std::string content(length <= kMaxContent ? length : 0, '\0');
        if (sequence > 0 && length <= kMaxContent &&
            readAll(fd, content.data(), content.size(), kHeaderSize) &&
            checksum(content.data(), content.size()) == crc) {
            slot.sequence = sequence;
            slot.content = std::move(content);
        }
    }
    ::close(fd);
    return slot;
}

// Best effort: a folder that cannot be opened or flushed is not reported.
void syncDir(const fs::path& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

std::string slotName(const std::string& id, int slot) {
    return "." + id + (slot == 0 ? ".j0" : ".j1");
}

// The shortest match has five characters: the dot, one id character and the ending. ".12.j0" has
// six, so two characters from position 1 give "12".
std::optional<std::string> idOfSlot(const std::string& fileName) {
    if (fileName.size() < 5 || fileName[0] != '.') return std::nullopt;
    const std::string tail = fileName.substr(fileName.size() - 3);
    if (tail != ".j0" && tail != ".j1") return std::nullopt;
    return fileName.substr(1, fileName.size() - 4);
}

// With sequences 5 and 4 the first slot is newest, so the next write goes to slot 1 as number 6.
// If that write is cut short, slot 1 reads as 0 and is chosen again. With no whole copy, the state
// becomes slot 0 and sequence 0.
std::optional<std::string> readNewest(const fs::path& dir, const std::string& id, SlotState* state) {
    Slot a = readSlot(dir / slotName(id, 0));
    Slot b = readSlot(dir / slotName(id, 1));
    const bool firstNewest = a.sequence >= b.sequence;
    Slot& newest = firstNewest ? a : b;
    if (state) {
        state->next = (firstNewest && newest.sequence > 0) ? 1 : 0;
        state->sequence = newest.sequence;
    }
    if (newest.sequence == 0) return std::nullopt;
    return std::move(newest.content);
}

void write(const fs::path& dir, const std::string& id, const std::string& content, SlotState& state) {
    if (content.size() > kMaxContent) throw Error("document " + id + " is too large for its journal");
    const fs::path file = dir / slotName(id, state.next);
    bool created = false;
    // Tried without O_CREAT first, to learn whether the slot is new. It is not truncated either,
    // so a shorter copy leaves old bytes behind it.
    int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        created = fd >= 0;
    }
    if (fd < 0) throw Error("cannot write " + file.string() + ": " + std::strerror(errno));

    // The first copy gets number 1, since 0 stands for no whole copy.
    const std::uint64_t sequence = state.sequence + 1;
    std::string block(kHeaderSize, '\0');
    auto* header = reinterpret_cast<unsigned char*>(block.data());
    std::memcpy(header, kMagic.data(), kMagic.size());
    putLe(header + 4, sequence, 8);
    putLe(header + 12, content.size(), 4);
    putLe(header + 16, checksum(content.data(), content.size()), 4);
    block += content;
    // fdatasync also flushes the file's size when the copy made it grow.
    if (!writeAll(fd, block.data(), block.size(), 0) || ::fdatasync(fd) != 0) {
        // Saved because close may overwrite errno.
        const int err = errno;
        ::close(fd);
        throw Error("cannot write " + file.string() + ": " + std::strerror(err));
    }
    ::close(fd);
    // A new slot's name is durable only once the folder is flushed.
    if (created) syncDir(dir);
    // Reached only after a successful flush, so a retry after a failure targets the same slot and
    // leaves the newest whole copy alone.
    state.sequence = sequence;
    state.next = 1 - state.next;
}

bool hasSlots(const fs::path& dir, const std::string& id) {
    return ::access((dir / slotName(id, 0)).c_str(), F_OK) == 0 ||
           ::access((dir / slotName(id, 1)).c_str(), F_OK) == 0;
}

void removeSlots(const fs::path& dir, const std::string& id) {
    ::unlink((dir / slotName(id, 0)).c_str());
    ::unlink((dir / slotName(id, 1)).c_str());
}

}  // namespace pos::journal
