#pragma once

// The printing fixtures of tests/core/data/printing, and a decoded view of slip bytes, so a
// test can say which lines it expects instead of spelling out bytes.

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/escpos_decoder.h"
#include "core/slip_input.h"

namespace pos::testing {

inline std::string printingDataPath(const std::string& name) {
    return std::string(QPOS_TEST_DATA_DIR) + "/printing/" + name;
}

inline Json printingJson(const std::string& name) {
    std::ifstream in(printingDataPath(name), std::ios::binary);
    return jr::parse(std::string(std::istreambuf_iterator<char>(in), {}));
}

inline SlipJob slipJob(const std::string& contextFile) {
    return slipJobFromJson(printingJson(contextFile));
}

inline Order fixtureOrder(const std::string& file) {
    return Order::fromJson(printingJson(file));
}

// The printed lines of a document, trailing blanks removed.
inline std::vector<std::string> printedLines(const Bytes& b) {
    return decodeEscPos(b).textLines();
}

inline bool hasLine(const std::vector<std::string>& lines, const std::string& needle) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(needle) != std::string::npos; });
}

inline bool containsBytes(const Bytes& hay, const Bytes& needle) {
    return std::search(hay.begin(), hay.end(), needle.begin(), needle.end()) != hay.end();
}

inline Bytes bytesOf(std::string_view s) {
    return Bytes(s.begin(), s.end());
}

}  // namespace pos::testing
