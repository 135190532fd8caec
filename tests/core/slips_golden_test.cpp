// Whole slips compared byte for byte with reviewed golden files. A mismatch writes the actual
// bytes beside the golden file (NAME.actual) and reports the difference of the decoded text.
// QPOS_UPDATE_GOLDEN=1 rewrites the golden files (review the .txt diff before committing).
#include <cstdlib>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include "support/slip_fixtures.h"

namespace pos {
namespace {

using namespace pos::testing;

// name is both the base name of the golden files and the suffix of the test's name, so it must be
// unique and hold only letters, digits and underscores. build runs inside the test, so no fixture
// is read while the table is set up.
struct GoldenCase {
    const char* name;
    std::function<Bytes()> build;
};

std::string goldenPath(const std::string& name, const char* ext) {
    return std::string(QPOS_TEST_DATA_DIR) + "/golden/" + name + ext;
}

// Binary mode keeps line-feed bytes as they are. A file that cannot be opened gives empty Bytes,
// which the test reports as a missing golden file.
Bytes readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const std::string& path, const std::string& data) {
    // The temporary stream closes at the end of the statement, so the data is written out before
    // the caller goes on.
    std::ofstream(path, std::ios::binary) << data;
}

std::vector<std::string> splitLines(const std::string& s) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < s.size()) {
        const auto nl = s.find('\n', start);
        // On a last line without a newline nl is npos and the length far too large; substr() stops
        // at the end of the string. "a\n" gives one line, with no empty one after it.
        out.push_back(s.substr(start, nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

// A plain line diff (longest common subsequence): "-" golden only, "+" actual only.
std::string lineDiff(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    const std::size_t n = a.size(), m = b.size();
    // l[i][j] is the length of the longest common subsequence of a from i on and b from j on. The
    // extra row and column stay 0, and filling from the end means the neighbours a cell needs are
    // ready.
    std::vector<std::vector<int>> l(n + 1, std::vector<int>(m + 1, 0));
    for (std::size_t i = n; i-- > 0;)
        for (std::size_t j = m; j-- > 0;)
            l[i][j] = a[i] == b[j] ? l[i + 1][j + 1] + 1 : std::max(l[i + 1][j], l[i][j + 1]);
    std::string out;
    std::size_t i = 0, j = 0;
    // On a tie the actual line goes first: a b c against a x c gives "+ x", then "- b". The test i
    // == n must come before l[i + 1] is read, which would lie outside the table.
    while (i < n || j < m) {
        if (i < n && j < m && a[i] == b[j]) {
            ++i, ++j;
        } else if (j < m && (i == n || l[i][j + 1] >= l[i + 1][j])) {
            out += "+ " + b[j++] + "\n";
        } else {
            out += "- " + a[i++] + "\n";
        }
    }
    return out.empty() ? "(same text; the difference is in bytes the text does not show)\n" : out;
}

std::string asText(const Bytes& b) {
    return decodedText(decodeEscPos(b));
}

class Golden : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(Golden, MatchesTheReviewedBytes) {
    const GoldenCase& c = GetParam();
    const Bytes actual = c.build();
    const std::string bin = goldenPath(c.name, ".bin");
    // Setting the variable is enough, whatever its value. GTEST_SKIP() returns, so such a run
    // compares nothing. The .txt file is for reading; the comparison uses the .bin file.
    if (std::getenv("QPOS_UPDATE_GOLDEN")) {
        writeAll(bin, std::string(actual.begin(), actual.end()));
        writeAll(goldenPath(c.name, ".txt"), asText(actual));
        GTEST_SKIP() << "golden file written: " << bin;
    }
    const Bytes golden = readAll(bin);
    ASSERT_FALSE(golden.empty()) << "no golden file " << bin << " (run with QPOS_UPDATE_GOLDEN=1)";
    if (golden == actual) return;
    const std::string actualPath = goldenPath(c.name, ".actual");
    writeAll(actualPath, std::string(actual.begin(), actual.end()));
    ADD_FAILURE() << c.name << ": bytes differ from " << bin << "; actual bytes in " << actualPath
                  << "\ndecoded text, - golden + actual:\n"
                  << lineDiff(splitLines(asText(golden)), splitLines(asText(actual)));
}

// The options come from the context fixture as well, so the context alone can turn the same order
// into a different receipt.
Bytes receipt(const char* context, const char* order) {
    const SlipJob job = slipJob(context);
    return orderReceipt(fixtureOrder(order), job.printer, job.context, job.receipt);
}

Bytes ticket(const char* context, const char* order) {
    const SlipJob job = slipJob(context);
    const Order o = fixtureOrder(order);
    return orderTicket(o, o.items, job.printer, job.context);
}

Bytes summary(const char* context) {
    const SlipJob job = slipJob(context);
    return orderSummary(summaryInputFromJson(printingJson("summary.json")), job.printer, job.context);
}

// A new entry fails until its golden file has been written with QPOS_UPDATE_GOLDEN.
const GoldenCase kCases[] = {
    {"receipt_80_paid", [] { return receipt("context_80.json", "order_paid.json"); }},
    {"receipt_80_unpaid", [] { return receipt("context_80.json", "order_unpaid.json"); }},
    {"receipt_58_training_paid", [] { return receipt("context_58_training.json", "order_paid.json"); }},
    {"receipt_80_full_tax_invoice",
     [] { return receipt("context_80_fulltax.json", "order_paid_vat_on_top.json"); }},
    {"receipt_80_static_qr", [] { return receipt("context_80_qr.json", "order_paid.json"); }},
    {"ticket_80", [] { return ticket("context_80.json", "order_paid.json"); }},
    {"ticket_58_training", [] { return ticket("context_58_training.json", "order_unpaid.json"); }},
    {"summary_80", [] { return summary("context_80.json"); }},
    {"summary_58_training", [] { return summary("context_58_training.json"); }},
};

INSTANTIATE_TEST_SUITE_P(Slips, Golden, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(GoldenDiff, ShowsChangedLines) {
    EXPECT_EQ(lineDiff({"a", "b", "c"}, {"a", "x", "c"}), "+ x\n- b\n");
    EXPECT_EQ(lineDiff({"a"}, {"a"}), "(same text; the difference is in bytes the text does not show)\n");
}

}  // namespace
}  // namespace pos
