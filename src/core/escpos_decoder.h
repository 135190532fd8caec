#pragma once

// Reads an ESC/POS byte stream back into what a printer would do with it: lines of positioned
// text, pictures, QR symbols, feeds, cuts and drawer pulses. It understands every command the
// slip generator emits; anything else is kept as its hex bytes. It never fails, whatever the
// input: a truncated command is shown as hex too.

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "core/escpos.h"

namespace pos {

struct DecodedChunk {
    int x = 0;  // dots from the left margin (ESC $)
    PosStyles style;
    std::string text;  // UTF-8, TIS-620 read as Thai; unknown commands as "<1B 99>"
};

// Text up to an LF (a blank line has no chunks).
struct DecodedLine {
    std::vector<DecodedChunk> chunks;
};

// A 1-bit picture, true for a printed dot.
struct DecodedBitmap {
    bool column = false;  // ESC * bands, else GS v 0
    int width = 0;
    int height = 0;
    PosAlign align = PosAlign::left;
    std::vector<bool> dots;  // width * height
};

struct DecodedQr {
    std::string data;
    int moduleSize = 3;
    int errorLevel = 48;  // 48 L, 49 M, 50 Q, 51 H
    PosAlign align = PosAlign::left;
};

struct DecodedFeed {
    int lines = 0;
};
struct DecodedCut {
    int mode = 0;
};
struct DecodedPulse {
    int pin = 0;
    int onTime = 0;
    int offTime = 0;
};
// Settings and what could not be read, shown as a note in the text output.
struct DecodedNote {
    std::string text;
};

using DecodedBlock =
    std::variant<DecodedLine, DecodedBitmap, DecodedQr, DecodedFeed, DecodedCut, DecodedPulse, DecodedNote>;

struct DecodedJob {
    std::vector<DecodedBlock> blocks;
    int codeTable = 0;
    int font = 0;

    int count(std::size_t variantIndex) const;
    int cuts() const { return count(4); }
    int pulses() const { return count(5); }
    std::vector<std::string> qrData() const;
    // The text of each line as printed, chunks placed at their character cells.
    std::vector<std::string> textLines() const;
};

DecodedJob decodeEscPos(const std::uint8_t* data, std::size_t size, PaperSize paper = PaperSize::mm80);
inline DecodedJob decodeEscPos(const Bytes& b, PaperSize paper = PaperSize::mm80) {
    return decodeEscPos(b.data(), b.size(), paper);
}

// The readable form: one line per printed line, pictures, QR symbols, feeds, cuts and pulses
// in brackets.
std::string decodedText(const DecodedJob& job, PaperSize paper = PaperSize::mm80);

// "1B 24 00 00" style hex.
std::string hexBytes(const std::uint8_t* data, std::size_t size);

}  // namespace pos
