// The virtual printer's picture of Thai text, checked on its pixels: every mark lies in the cell
// of the letter it follows, clear of the other ink, at every size and on both papers; and whole
// slips against reviewed pictures.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include <QGuiApplication>
#include <QImage>

#include <gtest/gtest.h>

#include "core/escpos.h"
#include "core/escpos_decoder.h"
#include "core/grey_image.h"
#include "core/thai_encoder.h"
#include "tool/job_picture.h"
#include "tool/slip_text.h"

namespace pos::testing {
namespace {

namespace fs = std::filesystem;

void ensureGui() {
    static int argc = 1;
    static char name[] = "tool_tests";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) {
        tool::preferOffscreenPlatform();
        new QGuiApplication(argc, argv);
    }
}

struct Look {
    const char* name;
    PaperSize paper;
    PosStyles style;
    int start12;  // the column the word is printed in starts here (twelfths of the line)
};

std::ostream& operator<<(std::ostream& o, const Look& l) {
    return o << l.name;
}

// A slip line as the layouts send it: an empty column, then the word in the rest of the line.
struct Printed {
    QImage picture;
    double x0 = 0;    // where the word's first cell starts, in dots
    double cell = 0;  // dots per cell
};

Printed print(const Look& look, std::u16string_view word) {
    ensureGui();
    EscPosGenerator g(look.paper);
    std::vector<PosColumn> row;
    if (look.start12 > 0) row.push_back(PosColumn{"", {}, look.start12, PosStyles::plain()});
    row.push_back(PosColumn{"", thaiEncode(word), 12 - look.start12, look.style});
    g.row(row);
    const DecodedJob job = decodeEscPos(g.bytes(), look.paper);
    Printed out;
    out.picture = tool::renderJobPicture(job, look.paper);
    for (const auto& c : std::get<DecodedLine>(job.blocks.at(0)).chunks)
        if (!c.text.empty()) out.x0 = c.x;
    out.cell = double(paperWidthDots(look.paper)) / paperChars(look.paper) * look.style.width;
    return out;
}

bool inked(const QImage& img, int x, int y) {
    return x >= 0 && y >= 0 && x < img.width() && y < img.height() && qGray(img.pixel(x, y)) < 128;
}

struct Ink {
    int count = 0;
    int left = 1 << 20, right = -1, top = 1 << 20, bottom = -1;
    void add(int x, int y) {
        ++count;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
    }
};

Ink inkOf(const QImage& img) {
    Ink ink;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x)
            if (inked(img, x, y)) ink.add(x, y);
    return ink;
}

enum class Where { above, below, letter };

// Taking one thing away from `full` gives `without`: a mark (or the ring of SARA AM, or a
// letter replaced by a space), which belongs to the letter in cell `cell`.
struct Part {
    const char* what;
    std::u16string full;
    std::u16string without;
    int cell;
    Where where;
    bool outermost;  // nothing else moves when it goes, so its own ink can be told apart
};

const std::vector<Part>& parts() {
    static const std::vector<Part> all = {
        {"lower vowel of กุ้ง", u"กุ้ง", u"ก้ง", 0, Where::below, true},
        {"tone mark of กุ้ง", u"กุ้ง", u"กุง", 0, Where::above, true},
        {"upper vowel of ที่", u"ที่", u"ท่", 0, Where::above, false},
        {"tone mark of ที่ over its vowel", u"ที่", u"ที", 0, Where::above, true},
        {"tone mark of น้ำ", u"น้ำ", u"นำ", 0, Where::above, true},
        {"ring of SARA AM in น้ำ", u"น้ำ", u"น้า", 0, Where::above, false},
        {"ring of SARA AM in นำ", u"นำ", u"นา", 0, Where::above, true},
        {"lower vowel of ปู่", u"ปู่", u"ป่", 0, Where::below, true},
        {"tone mark of ปู่ beside the tall stroke", u"ปู่", u"ปู", 0, Where::above, true},
        {"ฤ of ฤๅ", u"ฤๅ", u" ๅ", 0, Where::letter, true},
        {"ๅ of ฤๅ", u"ฤๅ", u"ฤ ", 1, Where::letter, true},
        {"upper vowel of ผัด after ข้าว", u"ข้าวผัด", u"ข้าวผด", 3, Where::above, true},
    };
    return all;
}

// No dot of `a` next to (or on) a dot of `b`.
bool apart(const QImage& a, const QImage& b) {
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            if (!inked(a, x, y)) continue;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (inked(b, x + dx, y + dy)) return false;
        }
    return true;
}

class ThaiMarksInPicture : public ::testing::TestWithParam<Look> {};

TEST_P(ThaiMarksInPicture, EachMarkLiesInItsLettersCell) {
    const Look& look = GetParam();
    // Lines a letter without ascender or tail spans: above marks lie higher, lower ones deeper.
    const Ink letter = inkOf(print(look, u"ก").picture);
    ASSERT_GT(letter.count, 0);
    for (const Part& part : parts()) {
        SCOPED_TRACE(part.what);
        const Printed full = print(look, part.full);
        const Printed without = print(look, part.without);
        ASSERT_EQ(full.picture.size(), without.picture.size());
        // The dots that differ: the part's own ink, and where the other marks of the cell stood
        // before they made room for it.
        QImage own(full.picture.size(), QImage::Format_RGB32);
        own.fill(Qt::white);
        Ink changed;
        for (int y = 0; y < own.height(); ++y)
            for (int x = 0; x < own.width(); ++x) {
                const bool a = inked(full.picture, x, y);
                if (a != inked(without.picture, x, y)) changed.add(x, y);
                if (a && !inked(without.picture, x, y)) own.setPixel(x, y, qRgb(0, 0, 0));
            }
        ASSERT_GT(changed.count, 0) << "the part leaves no ink";
        // Dot columns are counted in the cell their centre falls in.
        const double cellLeft = full.x0 + part.cell * full.cell;
        EXPECT_GE(changed.left + 0.5, cellLeft);
        EXPECT_LT(changed.right + 0.5, cellLeft + full.cell) << "ink reaches the next cell";
        if (part.where == Where::above) {
            EXPECT_LT(changed.bottom, letter.top);
        }
        if (part.where == Where::below) {
            EXPECT_GT(changed.top, letter.bottom);
        }
        if (part.outermost) {
            EXPECT_TRUE(apart(own, without.picture)) << "the ink touches other ink";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Looks, ThaiMarksInPicture,
    ::testing::Values(
        Look{"plain80", PaperSize::mm80, PosStyles::plain(), 0},
        Look{"bold80", PaperSize::mm80, PosStyles::boldStyle(), 3},
        Look{"emphasis80", PaperSize::mm80, PosStyles::emphasis(PaperSize::mm80, PosAlign::left), 0},
        Look{"doubleWidth80", PaperSize::mm80, {false, PosAlign::left, 1, 2}, 5},
        Look{"doubleHeight80", PaperSize::mm80, {false, PosAlign::left, 2, 1}, 0},
        Look{"plain58", PaperSize::mm58, PosStyles::plain(), 4},
        Look{"emphasis58", PaperSize::mm58, PosStyles::emphasis(PaperSize::mm58, PosAlign::left), 0},
        Look{"doubleSize58", PaperSize::mm58, {true, PosAlign::left, 2, 2}, 0}),
    [](const ::testing::TestParamInfo<Look>& i) { return std::string(i.param.name); });

TEST(SlipCells, OneCellPerVisibleCharacterAsTheTextCounts) {
    struct Case {
        std::u16string text;
        std::u16string letters;  // the letter of each cell
    };
    const std::vector<Case> cases = {
        {u"", u""},
        {u"ข้าวผัดกุ้ง น้ำ", u"ขาวผดกง นา"},
        {u"ที่", u"ท"},
        {u"ฤๅ", u"ฤๅ"},
        {u"ำ", u"า"},  // SARA AM alone: its ring has no letter before it
        {u"้ก", u"ก"},  // a mark before any letter waits for the first one
        {u"Tom Yum 120", u"Tom Yum 120"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toUtf8(c.text));
        const auto cells = tool::slipCells(c.text);
        std::u16string letters;
        for (const auto& cell : cells) letters.push_back(cell.letter);
        EXPECT_EQ(letters, c.letters);
        EXPECT_EQ(int(cells.size()), countWithoutThaiVowel(c.text)[0]);
    }
    // Upper vowel and SARA AM's ring next to the letter, tone marks above them, as typed or not.
    const auto water = tool::slipCells(u"น้ำ");
    ASSERT_EQ(water.size(), 2u);
    EXPECT_EQ(water[0].above, (std::vector<char16_t>{0x0E4D, 0x0E49}));
    const auto shrimp = tool::slipCells(u"กุ้ง");
    EXPECT_EQ(shrimp[0].below, std::vector<char16_t>{0x0E38});
    EXPECT_EQ(shrimp[0].above, std::vector<char16_t>{0x0E49});
}

// The picture is the paper: as wide as the head, and a raster picture wider than the head loses
// its dots beyond it, as it does on the printer, instead of widening the picture to show them.
TEST(JobPicture, DotsBeyondTheHeadAreDropped) {
    ensureGui();
    for (const PaperSize paper : {PaperSize::mm58, PaperSize::mm80}) {
        SCOPED_TRACE(paper == PaperSize::mm58 ? "58 mm" : "80 mm");
        const int head = headWidthDots(paper);
        EscPosGenerator g(paper);
        g.imageRaster(GreyImage::blank(624, 16, 0));  // all black, wider than either head
        const DecodedJob job = decodeEscPos(g.take(), paper);
        EXPECT_NE(decodedText(job, paper).find(std::to_string(624 - head) + " dots beyond the head"),
                  std::string::npos)
            << decodedText(job, paper);
        const QImage picture = tool::renderJobPicture(job, paper);
        ASSERT_EQ(picture.width(), head);
        int black = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) black += qGray(picture.pixel(x, y)) < 128;
        EXPECT_EQ(black, head * 16);  // every dot of the head, and none more
    }
}

// Reviewed pictures of whole slips beside their golden bytes (tests/core/data/golden/NAME.png).
// A mismatch writes NAME.actual.png; QPOS_UPDATE_GOLDEN=1 rewrites them (look at them first).
class GoldenPicture : public ::testing::TestWithParam<const char*> {};

TEST_P(GoldenPicture, MatchesTheReviewedPicture) {
    ensureGui();
    const fs::path golden =
        fs::path(QPOS_TEST_DATA_DIR).parent_path().parent_path() / "core" / "data" / "golden";
    const std::string name = GetParam();
    std::ifstream in(golden / (name + ".bin"), std::ios::binary);
    const Bytes bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_FALSE(bytes.empty());
    const PaperSize paper = name.find("_58") != std::string::npos ? PaperSize::mm58 : PaperSize::mm80;
    const QImage actual =
        tool::renderJobPicture(decodeEscPos(bytes, paper), paper).convertToFormat(QImage::Format_RGB32);
    const QString png = QString::fromStdString((golden / (name + ".png")).string());
    if (std::getenv("QPOS_UPDATE_GOLDEN")) {
        ASSERT_TRUE(actual.save(png, "PNG"));
        return;
    }
    const QImage expected = QImage(png).convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(expected.isNull()) << "no reviewed picture " << png.toStdString();
    if (actual != expected) {
        const QString out = QString::fromStdString((golden / (name + ".actual.png")).string());
        actual.save(out, "PNG");
        FAIL() << "the picture differs; see " << out.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Slips, GoldenPicture,
                         ::testing::Values("receipt_80_paid", "ticket_80", "receipt_58_training_paid"));

}  // namespace
}  // namespace pos::testing
