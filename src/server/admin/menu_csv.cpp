/*
 * Turns CSV text into checked menu items, and cells into CSV rows. parseCsv splits the whole text
 * first, then readMenuCsv maps the header names to positions and builds a CsvItem from each data
 * row with the parsers and checkItem of the menu model. Refusals from different rows are collected
 * in `errors`, so one upload can report several. The caller passes `errors` in empty, because
 * anything in it makes the result empty.
 */
#include "server/admin/menu_csv.h"

#include <map>

namespace pos::server::admin {

// Reads character by character with two flags: `quoted` is on inside quotes, and `any` records
// that the row has had a comma or an opening quote. Without `any`, a row holding just one quoted
// empty cell would look like an empty line.
std::vector<std::vector<std::string>> parseCsv(const std::string& in) {
    std::string_view text = in;
    // A byte-order mark left in place would become part of the first header name, which would then
    // be an unknown column.
    if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.remove_prefix(3);
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> row;
    std::string cell;
    bool quoted = false, any = false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char ch = text[i];
        if (quoted) {
            if (ch == '"') {
                // Two quotes inside a quoted cell stand for one, so both are consumed here; a
                // single one ends the quoted part.
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    cell += '"';
                    ++i;
                } else {
                    quoted = false;
                }
            } else {
                cell += ch;
            }
            continue;
        }
        // A quote opens a quoted part only while the cell is still empty; later in a bare cell, as
        // in 5" pan, it is an ordinary character.
        if (ch == '"' && cell.empty()) {
            quoted = true;
            any = true;
        } else if (ch == ',') {
            row.push_back(std::move(cell));
            // A moved-from string has no guaranteed content, so it is cleared before the next cell
            // is gathered.
            cell.clear();
            any = true;
        } else if (ch == '\n' || ch == '\r') {
            // CRLF counts as one line end, and a lone CR or LF also ends the row. Line breaks
            // inside quotes never get here and stay in the cell.
            if (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            if (any || !cell.empty()) {
                row.push_back(std::move(cell));
                rows.push_back(std::move(row));
            } else {
                rows.emplace_back();  // an empty line keeps the row numbers a spreadsheet shows
            }
            row.clear();
            cell.clear();
            any = false;
        } else {
            cell += ch;
        }
    }
    if (quoted) throw FieldError("", "a quoted cell is not closed");
    // Keeps a last row that has no line break after it; a text that ends in a line break adds no
    // extra row.
    if (any || !cell.empty()) {
        row.push_back(std::move(cell));
        rows.push_back(std::move(row));
    }
    return rows;
}

std::string csvRow(const std::vector<std::string>& cells) {
    std::string s;
    for (size_t i = 0; i < cells.size(); ++i) {
        if (i) s += ',';
        const std::string& c = cells[i];
        // A comma, quote or line break would change how a bare cell is read, and some programs
        // drop spaces at its edges. The cell 5" pan is written as "5"" pan".
        if (c.find_first_of(",\"\r\n") != c.npos || (!c.empty() && (c.front() == ' ' || c.back() == ' '))) {
            s += '"';
            for (char ch : c) {
                if (ch == '"') s += '"';
                s += ch;
            }
            s += '"';
        } else {
            s += c;
        }
    }
    return s + "\r\n";
}

namespace {

// Line breaks are not trimmed, so those inside a quoted cell survive.
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == s.npos) return {};
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// An empty cell takes the default and counts as valid. An unknown word returns false and leaves
// `out` alone; the match is case-sensitive, so "Yes" is refused.
bool readFlag(const std::string& v, bool def, bool& out) {
    if (v.empty()) {
        out = def;
        return true;
    }
    if (v == "1" || v == "yes" || v == "true") return out = true, true;
    if (v == "0" || v == "no" || v == "false") return out = false, true;
    return false;
}

}  // namespace

std::vector<CsvItem> readMenuCsv(const std::string& text, std::vector<std::string>& errors) {
    std::vector<CsvItem> out;
    std::vector<std::vector<std::string>> rows;
    try {
        rows = parseCsv(text);
    } catch (const FieldError& e) {
        errors.push_back(e.what());
        return {};
    }
    while (!rows.empty() && rows.front().empty()) rows.erase(rows.begin());
    if (rows.empty()) {
        errors.push_back("row 1: the file is empty");
        return {};
    }
    // Cells are looked up by header name, so the columns may stand in any order.
    std::map<std::string, size_t> col;
    for (size_t i = 0; i < rows[0].size(); ++i) {
        const std::string name = trim(rows[0][i]);
        bool known = false;
        for (const auto& c : menuCsvColumns()) known = known || c == name;
        if (!known) errors.push_back("row 1, column " + std::to_string(i + 1) + " (" + name + "): unknown column");
        else if (col.count(name)) errors.push_back("row 1, column " + name + ": given twice");
        else col[name] = i;
    }
    for (const char* needed : {"category", "name_th", "price"})
        if (!col.count(needed)) errors.push_back(std::string("row 1, column ") + needed + ": missing");
    // With a faulty header the cells cannot be assigned to fields, so no data row is read.
    if (!errors.empty()) return {};

    // Remembers the first kind seen for each category. A blank kind means "Dishes", so a blank
    // cell after a "Products" row of the same category is refused as different.
    std::map<std::string, std::string> kinds;
    for (size_t r = 1; r < rows.size(); ++r) {
        const auto& row = rows[r];
        const int rowNo = int(r) + 1;
        // Blank rows are skipped but still counted, which keeps the later row numbers right.
        if (row.empty() || (row.size() == 1 && trim(row[0]).empty())) continue;
        // A column that is not in the file and a row that ends early both read as empty, so the
        // defaults below apply to both.
        auto cell = [&](const char* name) -> std::string {
            auto it = col.find(name);
            if (it == col.end() || it->second >= row.size()) return {};
            return trim(row[it->second]);
        };
        auto fail = [&](const std::string& column, const std::string& message) {
            errors.push_back("row " + std::to_string(rowNo) + ", column " + column + ": " + message);
        };
        if (row.size() > rows[0].size()) fail(std::to_string(rows[0].size() + 1), "more cells than columns");
        CsvItem it;
        it.row = rowNo;
        it.category = cell("category");
        if (it.category.empty()) fail("category", "empty");
        if (it.category.size() > 100) fail("category", "too long");
        it.categoryKind = cell("category_kind").empty() ? "Dishes" : cell("category_kind");
        if (it.categoryKind != "Dishes" && it.categoryKind != "Products") fail("category_kind", "Dishes or Products");
        else if (kinds.count(it.category) && kinds[it.category] != it.categoryKind)
            fail("category_kind", "differs from an earlier row of the same category");
        else kinds[it.category] = it.categoryKind;
        MenuItemInput& in = it.item;
        in.name = cell("name_th");
        in.labelname = cell("name_en");
        in.desc = cell("description");
        if (!jr::parseDecimal(cell("price"), in.price)) {
            fail("price", "not a price: " + cell("price"));
            continue;
        }
        in.station = cell("station").empty() ? "kitchen" : cell("station");
        in.choice = cell("choice").empty() ? "single" : cell("choice");
        in.picture = cell("picture");
        if (!readFlag(cell("spicy"), false, in.spicy)) fail("spicy", "1 or 0");
        if (!readFlag(cell("coupon"), true, in.coupon)) fail("coupon", "1 or 0");
        // The parsers and checkItem stop at the first bad value, so this block reports at most one
        // refusal per row.
        try {
            in.options = parseOptions(cell("options"), ';', "options");
            in.groupName = cell("option_set");
            // The sets are separated by line breaks within the cell, and parseGroups trims each
            // line itself.
            auto more = col.find("more_options");
            if (more != col.end() && more->second < row.size())
                in.more = parseGroups(row[more->second], "more_options");
            checkItem(in);
        } catch (const FieldError& e) {
            fail(e.field, e.what());
            continue;
        }
        // The same Thai name may appear in different categories, but not twice in one. A duplicate
        // is still added to `out`; the recorded error discards the whole result at the end.
        for (const auto& prev : out)
            if (prev.category == it.category && prev.item.name == in.name)
                fail("name_th", "the same item as row " + std::to_string(prev.row));
        out.push_back(std::move(it));
    }
    if (!errors.empty()) return {};
    return out;
}

}  // namespace pos::server::admin
