// The demo menu's pictures: every demo item and category answers at the address the client
// builds from it with a picture that decodes; any other name under the picture folders is 404.

#include <zlib.h>

#include <set>

#include "support/server_fixture.h"

namespace pos::server::test {
namespace {

// Collects the demo pictures' addresses from the menu API, fetches them over HTTP and decodes them
// with a PNG reader of its own, so that a damaged file does not pass on its status and content
// type alone. The menu is read with a staff token, but the pictures are fetched without one. The
// tests then turn to names that must not answer, built by altering a real stem, and to a category
// that exists without a picture.
std::uint32_t be32(const std::string& s, size_t at) {
    return std::uint32_t(static_cast<unsigned char>(s[at])) << 24 |
           std::uint32_t(static_cast<unsigned char>(s[at + 1])) << 16 |
           std::uint32_t(static_cast<unsigned char>(s[at + 2])) << 8 |
           std::uint32_t(static_cast<unsigned char>(s[at + 3]));
}

// Width and height are filled from the header before the pixels are checked, so a failed decode
// can leave a size behind: test rgb, not the size.
struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // empty when the file did not decode
};

// PNG's Paeth predictor: of left (a), above (b) and above left (c), the one nearest to a + b - c.
// With 10, 20 and 15 the estimate is 15, the distances are 5, 5 and 0, and c wins. Ties must go to
// a, then b, or the rows decode wrongly.
int paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// A small independent PNG reader (8-bit RGB, no interlace): chunk CRCs, the packed rows and
// every row filter.
Picture decodePng(const std::string& file) {
    Picture pic;
    if (file.size() < 8 || file.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return pic;
    std::string packed;
    bool ended = false;
    // Starts after the 8-byte signature. A chunk is a 4-byte length, a 4-byte type, the data and a
    // 4-byte CRC, so it takes 12 bytes more than its data: a 13-byte IHDR at 8 puts the next chunk
    // at 33.
    for (size_t at = 8; at + 12 <= file.size() && !ended;) {
        const std::uint32_t len = be32(file, at);
        // The length comes from the file, so it is checked before the CRC and the copy read that
        // far.
        if (at + 12 + len > file.size()) return pic;
        const std::string type = file.substr(at + 4, 4);
        // The CRC covers the type and the data but not the length field, hence the start at + 4
        // and the size len + 4.
        const std::uint32_t crc =
            std::uint32_t(crc32(0, reinterpret_cast<const Bytef*>(file.data() + at + 4), uInt(len + 4)));
        if (crc != be32(file, at + 8 + len)) return pic;
        if (type == "IHDR") {
            pic.width = int(be32(file, at + 8));
            pic.height = int(be32(file, at + 12));
            if (file[at + 16] != 8 || file[at + 17] != 2 || file[at + 20] != 0) return pic;
        } else if (type == "IDAT") {
            // One zlib stream may be split over several IDAT chunks at any byte, so the parts are
            // joined before unpacking.
            packed += file.substr(at + 8, len);
        } else if (type == "IEND") {
            ended = true;
        }
        at += 12 + len;
    }
    // A file cut off before IEND fails here, as does a size above the int range that turned
    // negative in the cast.
    if (!ended || pic.width <= 0 || pic.height <= 0) return pic;
    const size_t stride = size_t(pic.width) * 3;
    // Each packed row has one filter byte before its pixels: 400 by 300 gives a stride of 1200 and
    // 1201 * 300 = 360300 bytes.
    std::vector<unsigned char> raw((stride + 1) * size_t(pic.height));
    uLongf rawSize = uLongf(raw.size());
    // Too much data for the buffer makes uncompress() fail; too little succeeds with a smaller
    // rawSize, which is why the size is compared too.
    if (uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(packed.data()),
                   uLong(packed.size())) != Z_OK ||
        rawSize != raw.size())
        return pic;
    std::vector<unsigned char> out(stride * size_t(pic.height));
    for (size_t y = 0; y < size_t(pic.height); ++y) {
        const unsigned char filter = raw[y * (stride + 1)];
        for (size_t x = 0; x < stride; ++x) {
            const int v = raw[y * (stride + 1) + 1 + x];
            // The neighbours are the same colour channel, three bytes apart, and come from out
            // because the filters work on restored values. Those outside the picture count as 0.
            const int a = x >= 3 ? out[y * stride + x - 3] : 0;
            const int b = y > 0 ? out[(y - 1) * stride + x] : 0;
            const int c = x >= 3 && y > 0 ? out[(y - 1) * stride + x - 3] : 0;
            int p = 0;
            switch (filter) {
                case 0:
                    break;
                case 1:
                    p = a;
                    break;
                case 2:
                    p = b;
                    break;
                case 3:
                    p = (a + b) / 2;
                    break;
                case 4:
                    p = paeth(a, b, c);
                    break;
                default:
                    return pic;
            }
            // The sum wraps modulo 256, as the filters require: 200 + 100 is stored as 44.
            out[y * stride + x] = static_cast<unsigned char>(v + p);
        }
    }
    pic.rgb = std::move(out);
    return pic;
}

// How many distinct colours (in steps of 16) the picture holds: a drawn scene has many, an
// empty frame or a flat placeholder a handful.
size_t colourVariety(const Picture& p) {
    std::set<int> colours;
    // Keeps the upper four bits of each channel in a 12-bit key, so (255, 128, 0) and (250, 130,
    // 5) both become 3968 and count once.
    for (size_t i = 0; i + 2 < p.rgb.size(); i += 3)
        colours.insert((p.rgb[i] >> 4) << 8 | (p.rgb[i + 1] >> 4) << 4 | (p.rgb[i + 2] >> 4));
    return colours.size();
}

class DemoPicturesTest : public ServerTest {
protected:
    struct Got {
        int status = 0;
        std::string type, body;
    };
    Got fetch(const std::string& path, const std::string& method = "GET") {
        httplib::Client cli("127.0.0.1", port_);
        httplib::Result r = method == "GET" ? cli.Get(path) : cli.Post(path, "", "application/json");
        // Without a response the status stays 0, which matches none of the expected codes.
        if (!r) return {};
        return {r->status, r->get_header_value("Content-Type"), r->body};
    }
};

TEST_F(DemoPicturesTest, EveryDemoItemAndCategoryHasADecodablePictureAtItsAddress) {
    const std::string staff = token(kStaff);
    const Json categories = get("/api/v3/1/categories", staff).json();
    ASSERT_TRUE(categories.is_array());
    ASSERT_FALSE(categories.empty());
    std::vector<std::pair<std::string, std::string>> addresses;  // what, path
    for (const Json& cat : categories) {
        ASSERT_EQ(cat.value("imageUrl", ""), "");  // the client asks the category image base
        const std::string id = cat["id"].dump();
        addresses.emplace_back(cat["name"].get<std::string>(), "/images/" + id + ".jpg");
        const Json items = get("/api/v3/1/items/categoryId/" + id, staff).json();
        ASSERT_TRUE(items.is_array());
        for (const Json& item : items) {
            const std::string stem = item.value("imageUrl", "");
            ASSERT_EQ(stem.find("://"), std::string::npos) << stem;
            addresses.emplace_back(item["name"].get<std::string>(),
                                   "/uploads/restorants/" + stem + "_large.jpg");
        }
    }
    // Keeps the test from passing on a nearly empty menu.
    ASSERT_GT(addresses.size(), 20u);

    std::set<std::string> bodies;
    for (const auto& [what, path] : addresses) {
        SCOPED_TRACE(what + " at " + path);
        const Got got = fetch(path);
        ASSERT_EQ(got.status, 200) << got.body;
        // The address ends in .jpg but the content is PNG, and the type must follow the content.
        EXPECT_EQ(got.type, "image/png");
        const Picture pic = decodePng(got.body);
        ASSERT_FALSE(pic.rgb.empty()) << "the picture does not decode";
        EXPECT_EQ(pic.width, 400);
        EXPECT_EQ(pic.height, 300);
        EXPECT_GT(colourVariety(pic), 60u);
        bodies.insert(got.body);
        EXPECT_EQ(fetch(path).body, got.body);  // the same picture every time
    }
    EXPECT_EQ(bodies.size(), addresses.size()) << "two demo pictures are the same";
}

TEST_F(DemoPicturesTest, AnyOtherNameUnderThePictureFoldersIsNotFound) {
    const std::string staff = token(kStaff);
    const Json items =
        get("/api/v3/1/items/categoryId/" + get("/api/v3/1/categories", staff).json()[0]["id"].dump(), staff)
            .json();
    const std::string stem = items[0]["imageUrl"].get<std::string>();
    std::string upper = stem;
    for (auto& ch : upper) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    struct Case {
        const char* what;
        std::string method, path;
    };
    const Case cases[] = {
        {"an unknown stem", "GET", "/uploads/restorants/demo-no-such-dish_large.jpg"},
        {"the stem in upper case", "GET", "/uploads/restorants/" + upper + "_large.jpg"},
        {"without the size suffix", "GET", "/uploads/restorants/" + stem + ".jpg"},
        {"another size", "GET", "/uploads/restorants/" + stem + "_small.jpg"},
        {"the bare stem", "GET", "/uploads/restorants/" + stem},
        {"the folder", "GET", "/uploads/restorants/"},
        {"a climb out of the folder", "GET", "/uploads/restorants/../../etc/passwd"},
        {"an encoded climb", "GET", "/uploads/restorants/%2e%2e%2f%2e%2e%2fdemo_large.jpg"},
        {"a climb ending like a picture", "GET", "/uploads/restorants/../" + stem + "_large.jpg"},
        {"a sub-folder", "GET", "/uploads/restorants/x/" + stem + "_large.jpg"},
        {"a NUL in the name", "GET", "/uploads/restorants/" + stem + "%00_large.jpg"},
        {"a very long name", "GET", "/uploads/restorants/" + std::string(5000, 'a') + "_large.jpg"},
        {"a category that does not exist", "GET", "/images/999999.jpg"},
        {"a negative category", "GET", "/images/-1.jpg"},
        {"a category id that overflows", "GET", "/images/99999999999999999999999.jpg"},
        {"a category by name", "GET", "/images/Drinks.jpg"},
        {"another file type", "GET", "/images/1.png"},
        {"a post to a picture", "POST", "/uploads/restorants/" + stem + "_large.jpg"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ": " + c.method + " " + c.path.substr(0, 120));
        const Got got = fetch(c.path, c.method);
        // A NUL is refused at the door, before any path is looked at.
        const bool badByte = c.path.find("%00") != std::string::npos;
        EXPECT_EQ(got.status, badByte ? 400 : 404) << got.body.substr(0, 200);
        EXPECT_NE(got.type, "image/png");
    }
    // Shows that the stem was good, so the refusals above came from the altered names.
    EXPECT_EQ(fetch("/uploads/restorants/" + stem + "_large.jpg").status, 200);  // the real one still answers
}

// A category created by the shop itself (not one of the demo's) has no drawn picture.
TEST_F(DemoPicturesTest, AShopsOwnCategoryHasNoDrawnPicture) {
    sql("INSERT INTO categories(shop_id, name, type, image_url, position) VALUES(1, 'Specials', 'Dishes', "
        "'', 99)");
    // The category exists under this id, so the 404 is due to its missing picture and not to an
    // unknown category.
    const std::int64_t id = sqlInt("SELECT MAX(id) FROM categories");
    EXPECT_EQ(fetch("/images/" + std::to_string(id) + ".jpg").status, 404);
}

}  // namespace
}  // namespace pos::server::test
