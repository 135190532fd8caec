/*
 * Draws the demo menu's pictures in software and answers the web requests for them with PNG data.
 * A request path is turned into one dish, or into a category looked up in the database, and the
 * drawing then runs through a process-wide cache keyed by what is drawn. Each picture starts from
 * a blank canvas and a generator seeded with the dish's label; a table top goes down first, then
 * vessel, food and garnish, each layer covering the one before. Category pictures reuse the dish
 * drawings as shrunken tiles. The cache map is the one mutable state that requests share here, and
 * its mutex guards it.
 */
#include "server/demo/demo_pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>

#include "core/json_read.h"
#include "server/context.h"
#include "server/db.h"
#include "server/demo/demo.h"
#include "server/qr_png.h"

namespace pos::server {

namespace {

// The dish drawings below use absolute pixel positions that fit a 400 by 300 canvas, so changing
// the size alone would not rescale them. Both numbers also halve evenly for the two-by-two
// category grid.
constexpr int kWidth = 400;
constexpr int kHeight = 300;
constexpr float kPi = 3.14159265f;

// Channels run from 0 to 1. Floats let many translucent layers blend without rounding at each
// step; the conversion to bytes happens once, in Canvas::png().
struct Rgb {
    float r, g, b;
};

constexpr Rgb rgb(int r, int g, int b) {
    return {float(r) / 255.f, float(g) / 255.f, float(b) / 255.f};
}

// t = 0 gives a and t = 1 gives b. t is not clamped here, so callers keep it within 0 to 1 to stay
// inside the colour range.
Rgb mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// k > 0 towards white, k < 0 towards black.
Rgb shade(Rgb c, float k) {
    // A channel of 0.4 becomes 0.55 with k = 0.25 and 0.3 with k = -0.25. The cap at 1 means a
    // large k ends at pure white or black instead of overshooting.
    return k >= 0 ? mix(c, {1, 1, 1}, std::min(k, 1.f)) : mix(c, {0, 0, 0}, std::min(-k, 1.f));
}

const Rgb kWhite = rgb(250, 249, 245);

// Small deterministic generator: the same item always gets the same picture.
struct Rng {
    // Must never be 0: the shifts and xors in next() would then return 0 for ever.
    std::uint32_t s;
    explicit Rng(std::string_view seed) : s(2166136261u) {
        // An FNV-1a hash of the label's bytes. It depends on nothing but the text, so a restart
        // does not change the seed, while renaming a dish gives it a new picture.
        for (unsigned char ch : seed) s = (s ^ ch) * 16777619u;
        if (s == 0) s = 1;
    }
    float next() {
        // One xorshift step. Each call moves the state on, so adding or removing a random draw in
        // a picture changes every later random choice in that picture.
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // Yields 0 to 0.99999 in steps of 0.00001, never 1.
        return float(s % 100000u) / 100000.f;
    }
    float in(float a, float b) { return a + (b - a) * next(); }
    // Gives an index from 0 to n - 1; with n = 6 a draw of 0.5 gives 3. The min keeps float
    // rounding from ever reaching n. n must be at least 1.
    int pick(int n) { return std::min(n - 1, int(next() * float(n))); }
};

// A float picture with y growing downwards. The shape helpers reduce to shape(), which blends over
// what is already there, so the order of calls decides what lies on top.
class Canvas {
public:
    Canvas(int w, int h) : w_(w), h_(h), px_(size_t(w) * size_t(h), kWhite) {}

    int width() const { return w_; }
    int height() const { return h_; }
    // Neither at() nor set() checks bounds: x must lie in 0 to width - 1 and y in 0 to height - 1.
    Rgb at(int x, int y) const { return px_[size_t(y) * size_t(w_) + size_t(x)]; }
    void set(int x, int y, Rgb c) { px_[size_t(y) * size_t(w_) + size_t(x)] = c; }

    // Paints every pixel whose centre lies inside `sdf` (signed distance in pixels, negative
    // inside), edges smoothed over `feather` pixels.
    template <class Sdf, class Fill>
    void shape(float x0, float y0, float x1, float y1, Sdf sdf, Fill fill, float alpha, float feather = 1.f) {
        // The box is widened by the feather so the soft edge is not cut off, then clipped to the
        // canvas. A shape may therefore hang over the border, and one wholly outside leaves an
        // empty range and paints nothing.
        const int xa = std::max(0, int(std::floor(x0 - feather))), xb = std::min(w_ - 1, int(x1 + feather));
        const int ya = std::max(0, int(std::floor(y0 - feather))), yb = std::min(h_ - 1, int(y1 + feather));
        for (int y = ya; y <= yb; ++y) {
            for (int x = xa; x <= xb; ++x) {
                const float px = float(x) + 0.5f, py = float(y) + 0.5f;
                // Turns distance into coverage: 0.5 exactly on the edge, 1 from half a feather
                // inside, 0 from half a feather outside. With feather 1 and alpha 0.6, a centre
                // 0.25 pixels outside gets 0.25 * 0.6 = 0.15.
                const float cov = std::clamp(0.5f - sdf(px, py) / feather, 0.f, 1.f) * alpha;
                if (cov <= 0) continue;
                Rgb& d = px_[size_t(y) * size_t(w_) + size_t(x)];
                d = mix(d, fill(px, py), cov);
            }
        }
    }

    // An ellipse lit from the top left (`light` sets how strongly).
    void ellipse(float cx, float cy, float rx, float ry, float angle, Rgb c, float alpha = 1.f,
                 float light = 0.2f, float feather = 1.f) {
        const float cs = std::cos(angle), sn = std::sin(angle), m = std::min(rx, ry);
        // Moves a point into the ellipse's own turned axes and divides by the radii, so the rim is
        // where (u, v) has length 1.
        auto local = [=](float x, float y, float& u, float& v) {
            const float dx = x - cx, dy = y - cy;
            u = (dx * cs + dy * sn) / rx;
            v = (-dx * sn + dy * cs) / ry;
        };
        // The longer radius covers the ellipse at any angle. The extra pixel also keeps the
        // divisor in the lighting below above zero.
        const float r = std::max(rx, ry) + 1;
        shape(
            cx - r, cy - r, cx + r, cy + r,
            [=](float x, float y) {
                float u, v;
                local(x, y, u, v);
                // An estimate of the distance that is exact for a circle. On a long ellipse it
                // reads short at the far ends: with radii 20 and 10, a point 2 pixels past the
                // long end has u = 1.1 and yields 1, so the edge is softer there.
                return (std::sqrt(u * u + v * v) - 1.f) * m;
            },
            [=](float x, float y) {
                // Uses picture axes, not the ellipse's own, so turned pieces are all lit from the
                // same side. At nx = -0.6, ny = -0.8 the sum is -1 and the colour is lightened by
                // the full `light`. A negative `light` swaps the bright and dark sides, which
                // makes a surface look hollow.
                const float nx = (x - cx) / r, ny = (y - cy) / r;
                return shade(c, -light * (nx * 0.6f + ny * 0.8f));
            },
            alpha, feather);
    }

    void circle(float cx, float cy, float r, Rgb c, float alpha = 1.f, float light = 0.2f) {
        ellipse(cx, cy, r, r, 0, c, alpha, light);
    }

    // A rounded box of half sizes hw x hh turned by `angle`.
    void box(float cx, float cy, float hw, float hh, float radius, float angle, Rgb c, float alpha = 1.f,
             float light = 0.15f) {
        const float cs = std::cos(angle), sn = std::sin(angle);
        // Half the diagonal, so the painted square holds the box at any angle.
        const float r = std::sqrt(hw * hw + hh * hh) + 1;
        // A corner radius cannot exceed the smaller half size: with hw = 5 a radius of 8 becomes
        // 5, which gives fully round ends.
        radius = std::min({radius, hw, hh});
        shape(
            cx - r, cy - r, cx + r, cy + r,
            [=](float x, float y) {
                const float dx = x - cx, dy = y - cy;
                // The box is symmetric, so folding the point into one quarter leaves a single
                // corner to measure against.
                const float u = std::abs(dx * cs + dy * sn), v = std::abs(-dx * sn + dy * cs);
                // Distance to a box shrunk by the radius, less the radius. For hw 10, hh 4, radius
                // 3, the point u = 12, v = 0 gives qx = 5, qy = -1 and a result of 5 - 3 = 2
                // pixels outside; the centre gives -1 - 3 = -4, inside.
                const float qx = u - hw + radius, qy = v - hh + radius;
                const float ox = std::max(qx, 0.f), oy = std::max(qy, 0.f);
                return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.f) - radius;
            },
            [=](float x, float y) { return shade(c, -light * ((x - cx) / r * 0.6f + (y - cy) / r * 0.8f)); },
            alpha);
    }

    // A soft shadow under a vessel.
    void shadow(float cx, float cy, float rx, float ry) {
        // No lighting, and a feather that grows with the shape: radii of 100 and 40 give a
        // 14-pixel blur. It has to be drawn before the vessel, or it would darken the vessel
        // itself.
        ellipse(cx, cy, rx, ry, 0, rgb(20, 12, 5), 0.35f, 0, std::min(rx, ry) * 0.35f);
    }

    std::string png() const {
        std::string bytes;
        bytes.reserve(px_.size() * 3);
        for (const Rgb& c : px_) {
            // Rounds to the nearest byte value, so 0.5 becomes 128. The bytes go out as red,
            // green, blue, row by row from the top, three for each pixel.
            bytes += char(std::lround(std::clamp(c.r, 0.f, 1.f) * 255.f));
            bytes += char(std::lround(std::clamp(c.g, 0.f, 1.f) * 255.f));
            bytes += char(std::lround(std::clamp(c.b, 0.f, 1.f) * 255.f));
        }
        return rgbPng(w_, h_, bytes);
    }

private:
    int w_, h_;
    // Row after row, pixel (x, y) at y * w_ + x.
    std::vector<Rgb> px_;
};

// ---- table tops ----------------------------------------------------------------------------

void tableTop(Canvas& c, Rng& rng) {
    // Each pair is the colour at the far edge and the one it fades towards at the near edge.
    static const Rgb tops[][2] = {
        {rgb(150, 98, 58), rgb(118, 72, 40)},      // teak
        {rgb(196, 160, 112), rgb(168, 128, 84)},   // light oak
        {rgb(44, 110, 112), rgb(30, 84, 88)},      // teal cloth
        {rgb(236, 226, 204), rgb(214, 200, 172)},  // linen
        {rgb(70, 72, 78), rgb(50, 52, 58)},        // slate
        {rgb(170, 58, 48), rgb(140, 42, 36)},      // red cloth
    };
    const auto& t = tops[rng.pick(int(std::size(tops)))];
    // Wood is recognised by position in the table, so the two wooden tops must stay first when
    // tops are added.
    const bool wood = &t == &tops[0] || &t == &tops[1];
    // Drawn for cloth and slate too, though only wood uses them. Every top thus takes the same
    // three random numbers, and the food after it does not depend on which kind was picked.
    const float phase = rng.in(0, 6.28f), freq = rng.in(0.035f, 0.06f);
    for (int y = 0; y < c.height(); ++y) {
        for (int x = 0; x < c.width(); ++x) {
            float k = float(y) / float(c.height());
            Rgb col = mix(t[0], t[1], k * 0.8f);
            if (wood) {
                // Horizontal bands of grain, about 17 to 30 pixels apart depending on freq; the
                // inner sine bends them along x so they do not look ruled.
                const float g = std::sin(float(y) * freq * 6.f + std::sin(float(x) * 0.012f + phase) * 3.f);
                col = shade(col, g * 0.06f);
            } else if (((x / 6 + y / 6) % 2) == 0) {
                col = shade(col, 0.025f);  // the weave of a cloth
            }
            // Light falls from the top left.
            const float dx = float(x) / float(c.width()) - 0.3f, dy = float(y) / float(c.height()) - 0.2f;
            // Brightest at 30% across and 20% down, where it adds 0.08. In the bottom right corner
            // the squares sum to 1.13, giving 0.08 - 0.28, about -0.2, so that corner is darkened.
            col = shade(col, 0.08f - (dx * dx + dy * dy) * 0.25f);
            c.set(x, y, col);
        }
    }
}

// ---- small pieces of food ------------------------------------------------------------------

void leaf(Canvas& c, float x, float y, float ang, float len, Rgb col) {
    c.ellipse(x, y, len, len * 0.42f, ang, col, 1, 0.3f);
    // A pale line less than 2 pixels thick along the leaf's long axis, its middle vein.
    c.ellipse(x, y, len * 0.85f, 0.9f, ang, shade(col, 0.25f), 0.7f, 0);
}

void chilli(Canvas& c, float x, float y, float ang, float size) {
    c.ellipse(x, y, size, size * 0.28f, ang, rgb(210, 30, 25), 1, 0.4f);
    // The green stalk sits at the end the angle points away from.
    c.ellipse(x - std::cos(ang) * size, y - std::sin(ang) * size, size * 0.25f, size * 0.14f, ang,
              rgb(70, 120, 40));
}

void chilliRing(Canvas& c, float x, float y, float r) {
    c.circle(x, y, r, rgb(215, 35, 30), 1, 0.3f);
    c.circle(x, y, r * 0.55f, rgb(245, 190, 150), 1, 0);
}

void shrimp(Canvas& c, float x, float y, float ang, float size) {
    const Rgb body = rgb(245, 120, 80);
    for (int i = 0; i < 5; ++i) {
        // (x, y) is the centre of the curl, not of the body. Five discs follow an arc of 4 * 0.55
        // = 2.2 radians and shrink from 0.42 to about 0.22 of `size`; their alternating shades
        // make the stripes, and the tail goes one step further on.
        const float a = ang + float(i) * 0.55f;
        const float r = size * (1.f - float(i) * 0.12f) * 0.42f;
        c.circle(x + std::cos(a) * size, y + std::sin(a) * size, r, i % 2 ? body : shade(body, 0.25f), 1,
                 0.3f);
    }
    const float a = ang + 5 * 0.55f;
    c.ellipse(x + std::cos(a) * size, y + std::sin(a) * size, size * 0.3f, size * 0.18f, a, rgb(230, 80, 50));
}

void friedEgg(Canvas& c, Rng& rng, float x, float y, float size) {
    // The brown lobes reach about 1.07 of `size` and the white ones drawn over them about 0.95, so
    // a crisp brown edge stays visible. Each ring has its own jitter, which makes that edge
    // uneven.
    for (int i = 0; i < 6; ++i) {
        const float a = float(i) * kPi / 3 + rng.in(-0.3f, 0.3f);
        c.circle(x + std::cos(a) * size * 0.45f, y + std::sin(a) * size * 0.35f, size * 0.62f,
                 rgb(205, 150, 80), 1, 0.1f);
    }
    for (int i = 0; i < 6; ++i) {
        const float a = float(i) * kPi / 3 + rng.in(-0.3f, 0.3f);
        c.circle(x + std::cos(a) * size * 0.4f, y + std::sin(a) * size * 0.3f, size * 0.55f,
                 rgb(252, 250, 240), 1, 0.1f);
    }
    c.circle(x + size * 0.08f, y - size * 0.05f, size * 0.36f, rgb(250, 170, 20), 1, 0.5f);
    c.circle(x - size * 0.04f, y - size * 0.16f, size * 0.09f, rgb(255, 240, 200), 0.8f, 0);
}

void limeWedge(Canvas& c, float x, float y, float ang, float size) {
    c.ellipse(x, y, size, size * 0.55f, ang, rgb(90, 160, 50), 1, 0.3f);
    c.ellipse(x, y - size * 0.08f, size * 0.82f, size * 0.38f, ang, rgb(200, 230, 120), 1, 0.1f);
}

void cucumber(Canvas& c, float x, float y, float r) {
    c.circle(x, y, r, rgb(40, 110, 50), 1, 0.2f);
    c.circle(x, y, r * 0.82f, rgb(215, 235, 180), 1, 0);
    c.circle(x, y, r * 0.35f, rgb(190, 215, 150), 1, 0);
}

// A mound of cooked rice (or sticky rice), with its grains.
void riceMound(Canvas& c, Rng& rng, float x, float y, float rx, float ry, Rgb col) {
    c.ellipse(x, y, rx, ry, 0, col, 1, 0.35f);
    // The number of grains follows the area, so mounds of different size look equally dense: radii
    // 62 and 50 give 344 grains.
    for (int i = 0; i < int(rx * ry / 9); ++i) {
        // The square root spreads the grains evenly over the area; a plain random radius would
        // crowd them in the middle. The factor 0.92 keeps them off the rim.
        const float a = rng.in(0, 2 * kPi), d = std::sqrt(rng.next()) * 0.92f;
        c.ellipse(x + std::cos(a) * rx * d, y + std::sin(a) * ry * d, 2.6f, 1.2f, rng.in(0, kPi),
                  shade(col, rng.in(-0.12f, 0.2f)), 0.8f, 0);
    }
}

// Pieces scattered inside an ellipse.
template <class Draw>
void scatter(Rng& rng, float cx, float cy, float rx, float ry, int n, Draw draw) {
    // Calls `draw` with a position and an angle from 0 to half a turn. The angle is drawn even if
    // the callback ignores it, and callbacks may take further numbers from the same generator.
    // Positions stay within 0.85 of the radii, but the pieces may overlap.
    for (int i = 0; i < n; ++i) {
        const float a = rng.in(0, 2 * kPi), d = std::sqrt(rng.next()) * 0.85f;
        draw(cx + std::cos(a) * rx * d, cy + std::sin(a) * ry * d, rng.in(0, kPi));
    }
}

// Long thin pieces (noodles, shredded papaya, morning glory stems).
void strands(Canvas& c, Rng& rng, float cx, float cy, float rx, float ry, int n, Rgb col, float len,
             float thick) {
    scatter(rng, cx, cy, rx, ry, n, [&](float x, float y, float a) {
        c.ellipse(x, y, len * rng.in(0.7f, 1.2f), thick, a, shade(col, rng.in(-0.15f, 0.15f)), 1, 0.3f);
    });
}

// ---- vessels --------------------------------------------------------------------------------

struct Area {
    // Centre and radii in pixels. plate() and bowl() return it, so a vessel can be moved or
    // resized and the food placed relative to it follows.
    float cx, cy, rx, ry;  // where the food goes
};

Area plate(Canvas& c, Rng& rng, float cx, float cy, float rx, float ry) {
    static const Rgb rims[] = {rgb(250, 250, 248), rgb(228, 238, 246), rgb(238, 232, 220), rgb(40, 40, 44)};
    const Rgb rim = rims[rng.pick(int(std::size(rims)))];
    c.shadow(cx + 8, cy + 12, rx * 1.02f, ry * 1.02f);
    c.ellipse(cx, cy, rx, ry, 0, rim, 1, 0.15f);
    c.ellipse(cx, cy + ry * 0.02f, rx * 0.97f, ry * 0.95f, 0, shade(rim, -0.12f), 0.5f, 0, 3);
    // The sunken middle, lit with a negative value so that it looks hollow against the rim.
    c.ellipse(cx, cy + ry * 0.03f, rx * 0.74f, ry * 0.72f, 0, shade(rim, -0.05f), 1, -0.1f);
    // About a third of the plates get a green lining of the same radii as the food area. The
    // random number is used up either way, so the food's draws do not depend on the outcome.
    if (rng.next() < 0.35f)
        c.ellipse(cx, cy + ry * 0.03f, rx * 0.62f, ry * 0.6f, 0.3f, rgb(60, 130, 55), 1, 0.2f);
    // Smaller than the sunken middle, so a ring of plate stays free around the food: a plate of
    // 165 by 125 gives 102 by 75.
    return {cx, cy, rx * 0.62f, ry * 0.6f};
}

Area bowl(Canvas& c, Rng& rng, float cx, float cy, float rx, float ry, Rgb soup) {
    static const Rgb bowls[] = {rgb(250, 250, 246), rgb(150, 190, 170), rgb(35, 35, 38), rgb(190, 90, 50)};
    const Rgb b = bowls[rng.pick(int(std::size(bowls)))];
    c.shadow(cx + 8, cy + 14, rx * 1.02f, ry * 1.05f);
    c.ellipse(cx, cy, rx, ry, 0, b, 1, 0.25f);
    // Inner wall of the bowl, darker and lit from the opposite side. The soup then covers all but
    // a narrow ring of it, and that soup surface is the returned food area.
    c.ellipse(cx, cy, rx * 0.9f, ry * 0.88f, 0, shade(b, -0.2f), 1, -0.2f);
    c.ellipse(cx, cy + ry * 0.04f, rx * 0.84f, ry * 0.8f, 0, soup, 1, 0.25f);
    return {cx, cy + ry * 0.04f, rx * 0.84f, ry * 0.8f};
}

// Oil on a curry catches the light.
void sheen(Canvas& c, Rng& rng, const Area& a, Rgb soup, int n) {
    scatter(rng, a.cx, a.cy, a.rx, a.ry, n, [&](float x, float y, float) {
        c.circle(x, y, rng.in(1.5f, 4.5f), shade(soup, 0.35f), 0.6f, 0);
    });
}

void spoon(Canvas& c, float x, float y) {
    c.box(x, y + 40, 5, 55, 5, 0.15f, rgb(190, 192, 198), 1, 0.4f);
    c.ellipse(x - 8, y - 28, 16, 24, 0.15f, rgb(205, 207, 212), 1, 0.5f);
}

void chopsticks(Canvas& c, float x, float y) {
    c.box(x, y, 4, 110, 3, 0.12f, rgb(120, 70, 35), 1, 0.3f);
    c.box(x + 14, y + 4, 4, 110, 3, 0.17f, rgb(130, 78, 40), 1, 0.3f);
}

// A glass seen from the side, `fill` of it holding `drink`.
void glass(Canvas& c, Rng& rng, float cx, float bottom, float hw, float h, Rgb drink, float fill, bool ice,
           bool straw) {
    c.shadow(cx + 10, bottom + 4, hw * 1.3f, 12);
    // `bottom` is the y of the base, hw half the width and h the full height. The parts go from
    // back to front: glass, drink, ice, straw, then the reflections.
    const float top = bottom - h;
    c.box(cx, bottom - h / 2, hw, h / 2, 10, 0, rgb(235, 242, 248), 0.45f, 0.1f);
    const float lh = h * fill;
    // Inset by 4 pixels on each side and 3 at the base so the glass wall shows around it. The
    // surface therefore lies at bottom - h * fill - 3, which the milk and foam drawn on top of a
    // glass have to match.
    c.box(cx, bottom - lh / 2 - 3, hw - 4, lh / 2, 8, 0, drink, 0.95f, 0.25f);
    if (ice) {
        // The cubes stay in the upper half of the drink, from 10 pixels below its surface, so they
        // appear to float.
        for (int i = 0; i < 4; ++i)
            c.box(cx + rng.in(-hw * 0.5f, hw * 0.5f), bottom - lh + rng.in(10, lh * 0.5f), 11, 11, 3,
                  rng.in(0, kPi), rgb(240, 248, 255), 0.45f, 0.3f);
    }
    if (straw) c.box(cx + hw * 0.35f, top + 10, 4, h * 0.55f, 3, 0.25f, rgb(230, 60, 70), 1, 0.3f);
    c.box(cx - hw * 0.6f, bottom - h * 0.5f, 3, h * 0.38f, 3, 0, rgb(255, 255, 255), 0.55f, 0);
    c.ellipse(cx, top, hw, 5, 0, rgb(245, 250, 255), 0.5f, 0);
    for (int i = 0; i < 10; ++i)
        c.circle(cx + rng.in(-hw * 0.8f, hw * 0.8f), bottom - rng.in(8, h * 0.8f), rng.in(0.8f, 1.8f),
                 rgb(255, 255, 255), 0.6f, 0);
}

void bottle(Canvas& c, float cx, float bottom, Rgb glassCol, Rgb label, Rgb mark) {
    // A bottle has one fixed size, 68 pixels wide and 218 tall up to the top of its cap; callers
    // choose only position and colours.
    c.shadow(cx + 10, bottom + 4, 40, 10);
    c.box(cx, bottom - 70, 34, 70, 14, 0, glassCol, 1, 0.35f);
    c.ellipse(cx, bottom - 140, 34, 18, 0, glassCol, 1, 0.3f);
    c.box(cx, bottom - 175, 12, 35, 6, 0, glassCol, 1, 0.35f);
    c.box(cx, bottom - 212, 14, 6, 2, 0, rgb(210, 180, 60), 1, 0.3f);
    c.box(cx, bottom - 70, 34, 30, 2, 0, label, 1, 0.2f);
    c.circle(cx, bottom - 72, 16, mark, 1, 0.2f);
    c.box(cx - 22, bottom - 90, 4, 50, 4, 0, rgb(255, 255, 255), 0.3f, 0);
}

// ---- the dishes -----------------------------------------------------------------------------

enum class Look {
    // A new look needs its own case in drawLook(), whose switch has no default and would otherwise
    // leave a bare table, and a word in lookOf() that leads to it.
    greenCurry,
    massaman,
    tomYum,
    basil,
    morningGlory,
    fish,
    padThai,
    friedRice,
    chickenRice,
    papaya,
    larb,
    isanSet,
    mangoRice,
    buaLoy,
    thaiTea,
    coconut,
    water,
    beer,
    chilliJam,
    riceBag,
    // Fallbacks by kind when a name has no look of its own.
    dish,
    dessert,
    drink,
    product,
};

bool has(const std::string& s, const char* word) {
    return s.find(word) != std::string::npos;
}

std::string lower(std::string_view s) {
    std::string out(s);
    // The cast matters: std::tolower is undefined for negative values, and the bytes of Thai text
    // are negative where char is signed.
    for (auto& ch : out) ch = char(std::tolower(static_cast<unsigned char>(ch)));
    return out;
}

Look lookOf(const DemoDish& d) {
    const std::string l = lower(d.label), cat = lower(d.category);
    // The first match wins, so order matters: "Bua loy in coconut milk" must meet "bua loy" before
    // "coconut". Words are matched in lower case and also inside longer words, so a new label
    // containing "steak" would match "tea" unless an earlier row caught it.
    static const std::pair<const char*, Look> words[] = {
        {"green curry", Look::greenCurry},
        {"massaman", Look::massaman},
        {"tom yum", Look::tomYum},
        {"basil", Look::basil},
        {"morning glory", Look::morningGlory},
        {"bass", Look::fish},
        {"fish", Look::fish},
        {"pad thai", Look::padThai},
        {"fried rice", Look::friedRice},
        {"chicken rice", Look::chickenRice},
        {"papaya", Look::papaya},
        {"larb", Look::larb},
        {"minced pork", Look::larb},
        {"isan", Look::isanSet},
        {"mango", Look::mangoRice},
        {"bua loy", Look::buaLoy},
        {"tea", Look::thaiTea},
        {"coconut", Look::coconut},
        {"water", Look::water},
        {"beer", Look::beer},
        {"chilli jam", Look::chilliJam},
        {"rice 1 kg", Look::riceBag},
        {"jasmine rice", Look::riceBag},
    };
    for (const auto& [w, look] : words)
        if (has(l, w)) return look;
    // Each label now in demoMenu() matches a word above, so these serve dishes added later.
    // Category names are bilingual, and the test finds the English part. Product type 1 comes last
    // because drinks and desserts have it too.
    if (has(cat, "dessert")) return Look::dessert;
    if (has(cat, "drink")) return Look::drink;
    if (has(cat, "take home") || d.productType == 1) return Look::product;
    return Look::dish;
}

void curry(Canvas& c, Rng& rng, Rgb soup, Rgb piece, Rgb piece2, bool herbs) {
    // Oil goes on before the pieces so that meat and vegetables cover it instead of being spotted
    // by it.
    const Area a = bowl(c, rng, 200, 150, 150, 118, soup);
    sheen(c, rng, a, soup, 30);
    scatter(rng, a.cx, a.cy, a.rx, a.ry, 9, [&](float x, float y, float ang) {
        c.box(x, y, rng.in(10, 15), rng.in(8, 11), 5, ang, piece, 1, 0.3f);
    });
    scatter(rng, a.cx, a.cy, a.rx, a.ry, 5,
            [&](float x, float y, float) { c.circle(x, y, rng.in(8, 12), piece2, 1, 0.35f); });
    if (herbs) {
        // Herbs and chillies use a narrower area than the meat, which keeps the garnish towards
        // the middle.
        scatter(rng, a.cx, a.cy, a.rx * 0.8f, a.ry * 0.8f, 7,
                [&](float x, float y, float ang) { leaf(c, x, y, ang, 13, rgb(40, 110, 40)); });
        scatter(rng, a.cx, a.cy, a.rx * 0.7f, a.ry * 0.7f, 3,
                [&](float x, float y, float ang) { chilli(c, x, y, ang, 14); });
    }
}

void drawLook(Canvas& c, Rng& rng, Look look, const std::string& name) {
    // Has to come first: it sets every pixel of the canvas and would wipe out anything drawn
    // earlier. It also takes the first random numbers of the picture.
    tableTop(c, rng);
    switch (look) {
        case Look::greenCurry:
            curry(c, rng, rgb(150, 175, 70), rgb(235, 215, 175), rgb(110, 150, 60), true);
            break;
        case Look::massaman:
            curry(c, rng, rgb(200, 120, 45), rgb(110, 58, 32), rgb(235, 195, 110), false);
            // A fixed area around the bowl's centre; it lies within the soup, whose radii are 126
            // and about 94.
            scatter(rng, 200, 150, 100, 75, 14,
                    [&](float x, float y, float ang) { c.ellipse(x, y, 4, 3, ang, rgb(200, 150, 90)); });
            break;
        case Look::tomYum: {
            const Rgb soup = rgb(232, 112, 45);
            const Area a = bowl(c, rng, 200, 150, 150, 118, soup);
            sheen(c, rng, a, soup, 40);
            scatter(rng, a.cx, a.cy, a.rx, a.ry, 5,
                    [&](float x, float y, float ang) { shrimp(c, x, y, ang, 15); });
            scatter(rng, a.cx, a.cy, a.rx, a.ry, 6, [&](float x, float y, float) {
                c.ellipse(x, y, 11, 8, 0, rgb(225, 210, 185), 1, 0.3f);  // straw mushrooms
            });
            scatter(rng, a.cx, a.cy, a.rx * 0.8f, a.ry * 0.8f, 6,
                    [&](float x, float y, float ang) { leaf(c, x, y, ang, 10, rgb(60, 130, 50)); });
            scatter(rng, a.cx, a.cy, a.rx * 0.7f, a.ry * 0.7f, 4,
                    [&](float x, float y, float) { chilliRing(c, x, y, 5); });
            break;
        }
        case Look::basil: {
            const Area a = plate(c, rng, 200, 155, 165, 125);
            riceMound(c, rng, a.cx - 45, a.cy + 5, 62, 50, rgb(248, 246, 238));
            // A solid base under the 60 crumbs, so gaps between them show meat and not the plate.
            c.ellipse(a.cx + 40, a.cy + 10, 70, 52, 0, rgb(120, 72, 45), 1, 0.3f);
            scatter(rng, a.cx + 40, a.cy + 10, 65, 48, 60, [&](float x, float y, float) {
                c.circle(x, y, rng.in(2.5f, 4.5f), shade(rgb(125, 75, 45), rng.in(-0.2f, 0.15f)), 1, 0.3f);
            });
            scatter(rng, a.cx + 40, a.cy + 10, 60, 45, 9,
                    [&](float x, float y, float ang) { leaf(c, x, y, ang, 11, rgb(30, 100, 40)); });
            scatter(rng, a.cx + 40, a.cy + 10, 55, 40, 4,
                    [&](float x, float y, float) { chilliRing(c, x, y, 4); });
            // Placed after rice, meat and herbs so that it lies on top of them.
            friedEgg(c, rng, a.cx - 40, a.cy - 25, 36);
            spoon(c, 355, 150);
            break;
        }
        case Look::morningGlory: {
            const Area a = plate(c, rng, 200, 155, 165, 125);
            c.ellipse(a.cx, a.cy, a.rx * 0.9f, a.ry * 0.85f, 0, rgb(110, 80, 40), 0.6f, 0.1f);
            strands(c, rng, a.cx, a.cy, a.rx, a.ry, 45, rgb(50, 120, 40), 26, 3.5f);
            scatter(rng, a.cx, a.cy, a.rx * 0.9f, a.ry * 0.9f, 16, [&](float x, float y, float ang) {
                c.ellipse(x, y, 9, 6, ang, rgb(70, 150, 55), 1, 0.3f);
            });
            scatter(rng, a.cx, a.cy, a.rx * 0.8f, a.ry * 0.8f, 6,
                    [&](float x, float y, float ang) { chilli(c, x, y, ang, 12); });
            scatter(rng, a.cx, a.cy, a.rx * 0.8f, a.ry * 0.8f, 10,
                    [&](float x, float y, float) { c.circle(x, y, 3, rgb(240, 225, 180)); });
            break;
        }
        case Look::fish: {
            // The fish has its own long platter instead of plate(), so its size and colours do not
            // vary with the random numbers.
            c.shadow(208, 162, 180, 95);
            c.ellipse(200, 150, 180, 95, 0, rgb(235, 240, 245), 1, 0.15f);
            c.ellipse(200, 152, 150, 76, 0, rgb(60, 130, 55), 1, 0.2f);
            // The body, with its head to the left: the tail fin follows at x = 315 and the eye at
            // x = 105, and the slanted dark strokes are the cuts in the skin.
            c.ellipse(195, 150, 110, 48, -0.05f, rgb(205, 140, 60), 1, 0.45f);
            c.ellipse(315, 148, 30, 34, 0, rgb(190, 120, 50), 1, 0.3f);
            for (int i = 0; i < 6; ++i)
                c.ellipse(150.f + float(i) * 18.f, 150, 3, 36, 0.1f, rgb(160, 95, 40), 0.6f, 0);
            c.circle(105, 140, 6, rgb(250, 245, 235));
            c.circle(105, 140, 3, rgb(30, 30, 30));
            strands(c, rng, 200, 110, 60, 14, 14, rgb(240, 200, 80), 16, 2.5f);
            scatter(rng, 200, 115, 55, 12, 4, [&](float x, float y, float) { chilliRing(c, x, y, 4); });
            break;
        }
        case Look::padThai: {
            const Area a = plate(c, rng, 200, 155, 165, 125);
            // Nearly the colour of the noodles, so the spaces between the strands look like more
            // noodles underneath.
            c.ellipse(a.cx, a.cy, a.rx * 0.95f, a.ry * 0.9f, 0, rgb(215, 140, 70), 1, 0.3f);
            strands(c, rng, a.cx, a.cy, a.rx * 0.95f, a.ry * 0.9f, 70, rgb(225, 150, 75), 30, 3);
            strands(c, rng, a.cx, a.cy, a.rx * 0.8f, a.ry * 0.8f, 14, rgb(245, 240, 220), 14, 2);
            scatter(rng, a.cx, a.cy, a.rx * 0.7f, a.ry * 0.7f, 4,
                    [&](float x, float y, float ang) { shrimp(c, x, y, ang, 14); });
            scatter(rng, a.cx, a.cy, a.rx * 0.8f, a.ry * 0.8f, 18,
                    [&](float x, float y, float ang) { c.ellipse(x, y, 3, 2, ang, rgb(215, 175, 110)); });
            limeWedge(c, a.cx + a.rx * 0.9f, a.cy - a.ry * 0.5f, 0.6f, 22);
            chopsticks(c, 40, 160);
            break;
        }
        case Look::friedRice: {
            const Area a = plate(c, rng, 200, 155, 165, 125);
            riceMound(c, rng, a.cx, a.cy, a.rx * 0.9f, a.ry * 0.85f, rgb(235, 200, 120));
            scatter(rng, a.cx, a.cy, a.rx * 0.8f, a.ry * 0.8f, 18, [&](float x, float y, float ang) {
                c.ellipse(x, y, 7, 4, ang, rgb(240, 140, 90), 1, 0.3f);  // crab
            });
            scatter(rng, a.cx, a.cy, a.rx * 0.8f, a.ry * 0.8f, 22,
                    [&](float x, float y, float) { c.circle(x, y, 2.5f, rgb(70, 150, 60)); });
            cucumber(c, a.cx + a.rx * 0.95f, a.cy + a.ry * 0.35f, 16);
            cucumber(c, a.cx + a.rx * 0.75f, a.cy + a.ry * 0.7f, 15);
            limeWedge(c, a.cx - a.rx * 0.95f, a.cy - a.ry * 0.45f, -0.5f, 20);
            spoon(c, 360, 150);
            break;
        }
        case Look::chickenRice: {
            // Smaller and further left than the usual plate, to leave the top right corner for the
            // sauce bowl.
            const Area a = plate(c, rng, 175, 160, 150, 115);
            riceMound(c, rng, a.cx - 25, a.cy, 60, 50, rgb(240, 225, 185));
            for (int i = 0; i < 6; ++i)
                c.box(a.cx + 45, a.cy - 40 + float(i) * 15, 38, 8, 4, -0.1f, rgb(245, 225, 195), 1, 0.35f);
            for (int i = 0; i < 3; ++i) cucumber(c, a.cx - 70 + float(i) * 18, a.cy + 55, 11);
            const Area s = bowl(c, rng, 345, 80, 42, 34, rgb(120, 60, 30));
            sheen(c, rng, s, rgb(120, 60, 30), 4);
            break;
        }
        case Look::papaya: {
            const Area a = plate(c, rng, 200, 155, 165, 125);
            strands(c, rng, a.cx, a.cy, a.rx * 0.95f, a.ry * 0.9f, 80, rgb(200, 225, 140), 22, 2.5f);
            scatter(rng, a.cx, a.cy, a.rx * 0.8f, a.ry * 0.8f, 7, [&](float x, float y, float ang) {
                c.ellipse(x, y, 12, 8, ang, rgb(225, 50, 40), 1, 0.35f);  // tomato
            });
            scatter(rng, a.cx, a.cy, a.rx * 0.8f, a.ry * 0.8f, 6,
                    [&](float x, float y, float ang) { c.box(x, y, 10, 4, 3, ang, rgb(60, 140, 50)); });
            scatter(rng, a.cx, a.cy, a.rx * 0.8f, a.ry * 0.8f, 20,
                    [&](float x, float y, float ang) { c.ellipse(x, y, 4, 3, ang, rgb(205, 160, 95)); });
            scatter(rng, a.cx, a.cy, a.rx * 0.6f, a.ry * 0.6f, 3,
                    [&](float x, float y, float ang) { chilli(c, x, y, ang, 12); });
            break;
        }
        case Look::larb: {
            const Area a = plate(c, rng, 200, 155, 165, 125);
            // Large leaves go down first; the mince then covers their middle and leaves the tips
            // showing around it.
            scatter(rng, a.cx, a.cy, a.rx, a.ry, 5,
                    [&](float x, float y, float ang) { leaf(c, x, y, ang, 34, rgb(120, 190, 80)); });
            c.ellipse(a.cx, a.cy, 85, 62, 0, rgb(150, 100, 65), 1, 0.3f);
            scatter(rng, a.cx, a.cy, 82, 60, 70, [&](float x, float y, float) {
                c.circle(x, y, rng.in(2.5f, 4.5f), shade(rgb(150, 100, 65), rng.in(-0.2f, 0.2f)), 1, 0.3f);
            });
            scatter(rng, a.cx, a.cy, 70, 50, 10,
                    [&](float x, float y, float ang) { leaf(c, x, y, ang, 9, rgb(40, 130, 50)); });
            scatter(rng, a.cx, a.cy, 70, 50, 8,
                    [&](float x, float y, float ang) { c.ellipse(x, y, 8, 3, ang, rgb(190, 90, 150)); });
            break;
        }
        case Look::isanSet: {
            // The food here draws from a second generator and the vessels from the first, so
            // changing the number of pieces does not change the colours of the plates and the
            // bowl.
            Rng r2(name + "/1");
            const Area p = plate(c, rng, 120, 175, 105, 82);
            strands(c, r2, p.cx, p.cy, p.rx, p.ry, 40, rgb(200, 225, 140), 16, 2);
            scatter(r2, p.cx, p.cy, p.rx, p.ry, 5,
                    [&](float x, float y, float ang) { c.ellipse(x, y, 9, 6, ang, rgb(225, 50, 40)); });
            const Area q = plate(c, rng, 290, 185, 100, 78);
            for (int i = 0; i < 4; ++i)
                c.ellipse(q.cx - 30 + float(i) * 20, q.cy, 16, 40, 0.4f, rgb(190, 110, 45), 1, 0.4f);
            c.ellipse(290, 70, 55, 45, 0, rgb(190, 160, 100), 1, 0.3f);  // the sticky-rice basket
            for (int i = 0; i < 6; ++i)
                c.ellipse(290, 45.f + float(i) * 9.f, 55, 2, 0, rgb(150, 120, 70), 0.6f, 0);
            // After the basket and its bands, so the rice appears to rise out of the top.
            riceMound(c, r2, 290, 55, 40, 22, rgb(245, 242, 230));
            const Area s = bowl(c, rng, 120, 62, 55, 42, rgb(150, 100, 65));
            scatter(r2, s.cx, s.cy, s.rx, s.ry, 25, [&](float x, float y, float) {
                c.circle(x, y, 3, shade(rgb(150, 100, 65), r2.in(-0.2f, 0.2f)));
            });
            break;
        }
        case Look::mangoRice: {
            const Area a = plate(c, rng, 200, 155, 160, 120);
            riceMound(c, rng, a.cx - 45, a.cy + 5, 58, 48, rgb(248, 245, 235));
            for (int i = 0; i < 6; ++i) {
                const float y = a.cy - 45 + float(i) * 17;
                // Slices are 24 pixels high but only 17 apart, so each one overlaps the slice
                // before it like a fan.
                c.ellipse(a.cx + 48, y, 48, 12, -0.15f, rgb(252, 190, 40), 1, 0.45f);
            }
            c.ellipse(a.cx - 45, a.cy - 10, 40, 18, 0.2f, rgb(255, 252, 240), 0.9f, 0.1f);  // coconut cream
            scatter(rng, a.cx - 45, a.cy, 40, 30, 14,
                    [&](float x, float y, float ang) { c.ellipse(x, y, 2, 1, ang, rgb(240, 220, 160)); });
            leaf(c, a.cx + 95, a.cy + 55, 0.5f, 16, rgb(40, 120, 50));
            break;
        }
        case Look::buaLoy: {
            const Area a = bowl(c, rng, 200, 150, 145, 112, rgb(252, 248, 235));
            static const Rgb balls[] = {rgb(240, 150, 175), rgb(150, 205, 120), rgb(250, 250, 250),
                                        rgb(245, 200, 90), rgb(170, 140, 210)};
            scatter(rng, a.cx, a.cy, a.rx, a.ry, 22, [&](float x, float y, float) {
                c.circle(x, y, rng.in(7, 10), balls[rng.pick(int(std::size(balls)))], 1, 0.45f);
            });
            // A name with "egg" gets the yolk without using a random number; other names get it
            // about half the time, with the same outcome on each drawing of that label. Nothing
            // after this draws from the generator.
            if (has(name, "egg") || rng.next() < 0.5f)
                c.circle(a.cx + 20, a.cy - 10, 22, rgb(250, 175, 30), 1, 0.5f);
            spoon(c, 370, 150);
            break;
        }
        case Look::thaiTea:
            glass(c, rng, 200, 280, 62, 230, rgb(235, 120, 40), 0.86f, true, true);
            // The milk layer, spanning y 86 to 114, just under the surface at about 79. Its half
            // width of 58 matches the drink inside a glass of 62. These numbers repeat the glass's
            // base, height and fill, so change them together.
            c.box(200, 280 - 230 * 0.86f + 18, 58, 14, 6, 0, rgb(250, 230, 200), 0.85f, 0.1f);
            break;
        case Look::coconut:
            c.shadow(210, 255, 110, 30);
            c.circle(200, 165, 110, rgb(120, 170, 60), 1, 0.4f);
            c.ellipse(200, 75, 60, 22, 0, rgb(250, 248, 235), 1, 0.1f);
            c.ellipse(200, 78, 40, 12, 0, rgb(235, 240, 225), 1, -0.2f);
            c.box(225, 30, 5, 60, 4, 0.3f, rgb(60, 150, 220), 1, 0.3f);
            c.ellipse(300, 240, 30, 12, 0.4f, rgb(230, 100, 150), 1, 0.3f);  // an orchid beside
            break;
        case Look::water:
            glass(c, rng, 150, 280, 55, 180, rgb(200, 230, 245), 0.8f, true, false);
            bottle(c, 280, 285, rgb(190, 220, 240), rgb(50, 120, 200), rgb(255, 255, 255));
            break;
        case Look::beer:
            bottle(c, 130, 285, rgb(90, 60, 25), rgb(240, 225, 180), rgb(200, 40, 40));
            glass(c, rng, 275, 280, 55, 190, rgb(240, 170, 40), 0.82f, false, false);
            // Foam centred near the beer's surface, reaching 14 pixels above and below y = 124.
            // Position and width follow from the arguments of the glass above and must change with
            // them.
            c.box(275, 280 - 190 * 0.82f, 51, 14, 10, 0, rgb(252, 250, 240), 1, 0.15f);
            break;
        case Look::chilliJam:
            c.shadow(210, 270, 90, 20);
            c.box(200, 180, 80, 95, 22, 0, rgb(150, 40, 25), 1, 0.4f);
            c.box(200, 75, 84, 18, 6, 0, rgb(210, 170, 50), 1, 0.35f);
            c.box(200, 185, 62, 42, 6, 0, rgb(245, 235, 210), 1, 0.1f);
            chilli(c, 200, 185, 0.3f, 34);
            c.box(165, 170, 6, 70, 6, 0, rgb(255, 255, 255), 0.3f, 0);
            break;
        case Look::riceBag:
            c.shadow(210, 275, 110, 22);
            c.box(200, 170, 100, 105, 28, 0, rgb(235, 225, 200), 1, 0.25f);
            c.box(200, 70, 70, 10, 6, 0, rgb(200, 60, 60), 1, 0.3f);
            c.box(200, 180, 70, 45, 8, 0, rgb(40, 120, 60), 1, 0.2f);
            riceMound(c, rng, 200, 185, 45, 22, rgb(250, 248, 240));
            break;
        case Look::dish: {
            const Area a = plate(c, rng, 200, 155, 165, 125);
            // One random number picks a shade between brown and green, so dishes without a look of
            // their own still differ from each other. The other fallbacks vary their main colour
            // in the same way.
            const Rgb base = mix(rgb(200, 110, 50), rgb(120, 160, 60), rng.next());
            c.ellipse(a.cx, a.cy, a.rx * 0.9f, a.ry * 0.85f, 0, base, 1, 0.35f);
            scatter(rng, a.cx, a.cy, a.rx * 0.85f, a.ry * 0.85f, 12,
                    [&](float x, float y, float ang) { leaf(c, x, y, ang, 10, rgb(40, 120, 40)); });
            break;
        }
        case Look::dessert: {
            const Area a = plate(c, rng, 200, 155, 150, 112);
            c.box(a.cx, a.cy, 55, 40, 10, 0.1f, mix(rgb(250, 200, 90), rgb(240, 150, 170), rng.next()), 1,
                  0.4f);
            break;
        }
        case Look::drink:
            glass(c, rng, 200, 280, 62, 220, mix(rgb(240, 150, 40), rgb(120, 200, 120), rng.next()), 0.8f,
                  true, true);
            break;
        case Look::product:
            c.shadow(210, 270, 90, 20);
            c.box(200, 175, 85, 100, 16, 0, mix(rgb(200, 80, 50), rgb(60, 120, 180), rng.next()), 1, 0.35f);
            c.box(200, 180, 60, 40, 6, 0, rgb(245, 235, 210), 1, 0.1f);
            break;
    }
}

std::string renderDish(const DemoDish& d) {
    Canvas c(kWidth, kHeight);
    // Seeded with the label as written, while the look is chosen from its lower-case form:
    // changing only the capitals keeps the kind of dish but rearranges its details.
    Rng rng(d.label);
    drawLook(c, rng, lookOf(d), lower(d.label));
    return c.png();
}

// A category: its first items side by side (two) or in a grid of four.
std::string renderCategory(const std::vector<const DemoDish*>& dishes) {
    Canvas out(kWidth, kHeight);
    // There must be at least one dish, since t % n below divides by it; answerDemoPicture()
    // refuses an empty list first and passes at most four.
    const int n = int(dishes.size());
    // One dish fills the picture, two stand side by side, three or four make a grid. With three, t
    // % n wraps round and the fourth tile repeats the first dish.
    const int cols = n == 1 ? 1 : 2, rows = n <= 2 ? 1 : 2;
    const int tw = kWidth / cols, th = kHeight / rows;
    for (int t = 0; t < cols * rows; ++t) {
        const DemoDish& d = *dishes[size_t(t % n)];
        Canvas tile(kWidth, kHeight);
        // The same seed as in renderDish(), so a tile shows the same picture as the dish itself.
        Rng rng(d.label);
        drawLook(tile, rng, lookOf(d), lower(d.label));
        // Shrink by the whole tile height and crop the width around the middle.
        const float scale = float(kHeight) / float(th);
        // Left edge of the crop in the full-size picture. Two dishes: scale 1, tiles 200 wide, so
        // x0 = (400 - 200) / 2 = 100 and the middle half is kept. Four dishes: scale 2, so x0 = 0
        // and nothing is cut.
        const float x0 = (float(kWidth) - float(tw) * scale) / 2.f;
        const int ox = (t % cols) * tw, oy = (t / cols) * th;
        for (int y = 0; y < th; ++y) {
            for (int x = 0; x < tw; ++x) {
                Rgb sum{0, 0, 0};
                int cnt = 0;
                const int sx0 = int(x0 + float(x) * scale), sy0 = int(float(y) * scale);
                // Side of the block averaged into one output pixel: 1 for side-by-side tiles, 2 in
                // the grid, where four source pixels make one. Averaging keeps thin strands and
                // grains from breaking up.
                const int step = std::max(1, int(scale));
                for (int yy = sy0; yy < std::min(kHeight, sy0 + step); ++yy)
                    for (int xx = std::max(0, sx0); xx < std::min(kWidth, sx0 + step); ++xx, ++cnt) {
                        const Rgb p = tile.at(xx, yy);
                        sum = {sum.r + p.r, sum.g + p.g, sum.b + p.b};
                    }
                if (cnt)
                    out.set(ox + x, oy + y, {sum.r / float(cnt), sum.g / float(cnt), sum.b / float(cnt)});
            }
        }
    }
    // Thin white seams between the tiles.
    if (cols > 1)
        out.box(float(kWidth) / 2, float(kHeight) / 2, 1.5f, float(kHeight) / 2, 0, 0, kWhite, 1, 0);
    // The seams come after the tiles, because set() overwrites pixels and a later tile would erase
    // its side of the line.
    if (rows > 1) out.box(float(kWidth) / 2, float(kHeight) / 2, float(kWidth) / 2, 1.5f, 0, 0, kWhite, 1, 0);
    return out.png();
}

// Drawing takes a few milliseconds; each picture is drawn once. The set is bounded: only demo
// items and demo categories ever get an entry.
std::mutex gCacheMutex;
// Maps a key to finished PNG bytes. Entries are never removed, and the prefixes "item/" and
// "category/" keep the two kinds of picture apart.
std::map<std::string, std::string> gCache;

// The key must name everything that `make` depends on, because a later call with the same key gets
// the first result without running `make`.
template <class Make>
std::string cached(const std::string& key, Make make) {
    {
        // The lock covers only the lookup and is released before drawing, so one slow picture does
        // not hold up requests for others.
        std::lock_guard lock(gCacheMutex);
        if (auto it = gCache.find(key); it != gCache.end()) return it->second;
    }
    std::string png = make();
    std::lock_guard lock(gCacheMutex);
    // Two threads may both miss and draw the same picture. emplace keeps the entry that came first
    // and both return that one. The string is copied out while the lock is still held.
    return gCache.emplace(key, std::move(png)).first->second;
}

bool stemLooksValid(std::string_view s) {
    // Demo stems contain only these characters, so most other text is turned away before any stem
    // is built for comparison. A label whose stem is longer than 80 characters would never get a
    // picture.
    if (s.empty() || s.size() > 80) return false;
    return std::all_of(s.begin(), s.end(), [](char ch) {
        return (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9') || ch == '-';
    });
}

void servePng(httplib::Response& res, const std::string& png) {
    res.status = 200;
    // Clients may keep a picture for a day (86400 seconds), so a changed drawing can take that
    // long to appear for them.
    res.set_header("Cache-Control", "public, max-age=86400");
    res.set_content(png, "image/png");
}

}  // namespace

// An empty string means that no dish has this stem. Labels that differ only in capitals or
// punctuation share a stem, and the first in menu order is the one shown.
std::string demoItemPicture(std::string_view stem) {
    if (!stemLooksValid(stem)) return {};
    for (const DemoDish& d : demoDishes())
        if (demoPictureStem(d.label) == stem)
            return cached("item/" + std::string(stem), [&] { return renderDish(d); });
    return {};
}

// Returns false and leaves `res` alone for paths outside the two prefixes. Inside them it either
// fills `res` and returns true or throws, so an unknown picture ends as a 404 here.
bool answerDemoPicture(Database& db, const httplib::Request& req, httplib::Response& res) {
    static const std::string items = "/uploads/restorants/", categories = "/images/", suffix = ".jpg";
    std::string_view path = req.path;
    const bool item = path.rfind(items, 0) == 0, category = path.rfind(categories, 0) == 0;
    if (!item && !category) return false;
    path.remove_prefix(item ? items.size() : categories.size());
    // Leaves the bare name: "demo-thai-iced-tea_large.jpg" becomes "demo-thai-iced-tea" and
    // "12.jpg" becomes "12". The paths end in .jpg, but the body is PNG and its content type says
    // so.
    const std::string_view tail = item ? std::string_view("_large.jpg") : std::string_view(suffix);
    if (req.method != "GET" || path.size() <= tail.size() || path.substr(path.size() - tail.size()) != tail)
        throw ApiError(404, "no such picture");
    // The length test above guarantees that at least one character remains. It also has to run
    // before the substr there, whose start would otherwise wrap below zero.
    path.remove_suffix(tail.size());

    if (item) {
        const std::string png = demoItemPicture(path);
        if (png.empty()) throw ApiError(404, "no such picture");
        servePng(res, png);
        return true;
    }
    std::int64_t id = 0;
    // Digits only, so signs and spaces are refused, and at most 12 of them, which fits easily in
    // 64 bits.
    if (path.size() > 12 ||
        !std::all_of(path.begin(), path.end(), [](char ch) { return ch >= '0' && ch <= '9'; }) ||
        !jr::parseInteger(path, id))
        throw ApiError(404, "no such picture");
    std::string name;
    {
        // The block ends the statement and the connection handle before any drawing starts. With
        // no matching row, `name` stays empty and the request becomes a 404 below.
        auto conn = db.read();
        auto s = conn->prepare("SELECT name FROM categories WHERE id = ?");
        s.args(id);
        if (s.step()) name = s.text(0);
    }
    // These point into the static list of demoDishes(), which is never changed after it is built,
    // so they stay valid while the picture is drawn.
    std::vector<const DemoDish*> dishes;
    std::string key = "category/";
    for (const DemoDish& d : demoDishes()) {
        // Matches by name, not id, so categories of the same name share one picture, and a renamed
        // category finds no dishes. Only the first four in menu order are taken.
        if (d.category != name || dishes.size() == 4) continue;
        dishes.push_back(&d);
        // The key lists the dishes drawn; for desserts it is
        // "category/demo-mango-sticky-rice/demo-bua-loy-in-coconut-milk/".
        key += demoPictureStem(d.label) + "/";
    }
    if (name.empty() || dishes.empty()) throw ApiError(404, "no such picture");
    servePng(res, cached(key, [&] { return renderCategory(dishes); }));
    return true;
}

void serveDemoPictures(PosServer& server) {
    Database& db = server.database();
    // The handler holds a reference to the database itself, not to the local name, so it stays
    // usable after this function returns as long as the database lives.
    server.addPaths([&db](const httplib::Request& req, httplib::Response& res) {
        return answerDemoPicture(db, req, res);
    });
}

}  // namespace pos::server
