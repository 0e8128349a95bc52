// tw-sprite-maker <atlases.json> <SpriteAtlas dir> [--check]: draws the interface's sprite atlases
// from shapes and writes "<Name>#<id>.png" with its ".spriteatlas" beside it. With --check nothing
// is written; it fails when a packaged atlas differs from what the data draws.
//
// The data: {"templates": {name: [shape...]}, "atlases": [{"name", "id", "width", "sprites": [
//   {"name", "size": [w, h], "border": [l, b, r, t], "template": name, "vars": {"$x": "#rrggbb"},
//    "under": [shape...], "shapes": [shape...]}]}]}
// A shape is one of circle [cx, cy, r], ellipse [cx, cy, rx, ry], ring [cx, cy, r, width],
// rect [x0, y0, x1, y1] (+ "radius"), poly [[x, y]...], star [cx, cy, outer, inner, points],
// line [x0, y0, x1, y1] (+ "width"), painted with "fill" or a top-to-bottom "gradient" [from, to],
// optionally "stroke" + "strokeWidth", or "cut": true to erase. Coordinates are the sprite's
// pixels from its top-left corner; "rotate" (degrees) turns a shape about the sprite's centre, then
// "scale" and "move" [x, y] place it (a sprite's "templateScale" and "templateMove" do that to
// every shape of its template; its "under" shapes are drawn before the template, "shapes" after).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <stb_image_write.h>

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

// Channels run from 0 to 1 and are not premultiplied. The default is fully transparent black,
// which is what an unpainted pixel keeps.
struct Rgba {
    float r = 0, g = 0, b = 0, a = 0;
};

// Takes "#rrggbb" or "#rrggbbaa" and writes out only on success. "#ff800040" gives r 1, g 128/255
// = 0.502, b 0 and a 64/255 = 0.251; the seven-character form keeps the preset alpha of 255.
bool ParseColor(const std::string& s, Rgba& out) {
    if (s.size() != 7 && s.size() != 9) return false;
    if (s[0] != '#') return false;
    unsigned v[4] = {0, 0, 0, 255};
    for (size_t i = 0; i < (s.size() - 1) / 2; ++i) {
        const std::string byte = s.substr(1 + i * 2, 2);
        char* end = nullptr;
        v[i] = unsigned(std::strtoul(byte.c_str(), &end, 16));
        // strtoul stops at the first character that is not a hex digit, so a pair such as "0g"
        // leaves end on the "g" and the colour is refused.
        if (!end || *end) return false;
    }
    out = {v[0] / 255.0f, v[1] / 255.0f, v[2] / 255.0f, v[3] / 255.0f};
    return true;
}

struct Point {
    float x, y;
};

// Signed distance in pixels from a point to a shape's edge: negative inside.
class Shape {
public:
    explicit Shape(const Json& j, float w, float h) : cx_(w * 0.5f), cy_(h * 0.5f) {
        // Degrees in the data, radians from here on. As y grows downwards, a positive angle turns
        // the shape clockwise on screen.
        rotate_ = j.value("rotate", 0.0f) * 3.14159265f / 180.0f;
        scale_ = j.value("scale", 1.0f);
        // Distance divides by the scale, and a negative one would also swap inside and outside.
        if (scale_ <= 0) throw std::runtime_error("a shape's scale must be positive");
        if (j.contains("move")) {
            moveX_ = j["move"].at(0).get<float>();
            moveY_ = j["move"].at(1).get<float>();
        }
        // The first key found in this order decides the kind, so a shape should carry just one of
        // them.
        if (j.contains("circle")) {
            kind_ = Kind::Circle;
            Read(j["circle"], 3);
        } else if (j.contains("ellipse")) {
            kind_ = Kind::Ellipse;
            Read(j["ellipse"], 4);
        } else if (j.contains("ring")) {
            kind_ = Kind::Ring;
            Read(j["ring"], 4);
        } else if (j.contains("rect")) {
            kind_ = Kind::Rect;
            Read(j["rect"], 4);
            radius_ = j.value("radius", 0.0f);
        } else if (j.contains("line")) {
            kind_ = Kind::Line;
            Read(j["line"], 4);
            radius_ = j.value("width", 4.0f) * 0.5f;
        } else if (j.contains("poly")) {
            kind_ = Kind::Poly;
            for (const Json& p : j["poly"]) poly_.push_back({p.at(0).get<float>(), p.at(1).get<float>()});
            if (poly_.size() < 3) throw std::runtime_error("a poly needs three points");
        } else if (j.contains("star")) {
            kind_ = Kind::Poly;
            Read(j["star"], 5);
            // The point count is cut to a whole number and raised to at least 3.
            const int n = std::max(3, int(a_[4]));
            for (int i = 0; i < 2 * n; ++i) {
                // The outline alternates between outer and inner radius, starting straight up at
                // -90 degrees. Five points give ten corners 36 degrees apart, with even ones on
                // the outer radius. From then on the star is an ordinary poly.
                const float angle = -3.14159265f / 2 + 3.14159265f * float(i) / float(n);
                const float r = i % 2 ? a_[3] : a_[2];
                poly_.push_back({a_[0] + r * std::cos(angle), a_[1] + r * std::sin(angle)});
            }
        } else {
            throw std::runtime_error("unknown shape " + j.dump());
        }
    }

    // Moves the point back into the shape's own coordinates instead of moving the shape. Scaling
    // is about the sprite's top-left corner: circle [10, 10, 4] with scale 2 and move [3, 0] lands
    // at (23, 20) with radius 8. Multiplying the result by the scale returns it to sprite pixels,
    // so Paint's soft edge does not widen with the scale.
    float Distance(float x, float y) const { return Local((x - moveX_) / scale_, (y - moveY_) / scale_) * scale_; }

    /// The vertical extent, for gradients.
    void Extent(float& top, float& bottom) const {
        // The rotation is left out here, so a turned shape spreads its gradient over the height it
        // has unturned.
        LocalExtent(top, bottom);
        top = top * scale_ + moveY_;
        bottom = bottom * scale_ + moveY_;
    }

private:
    float Local(float x, float y) const {
        if (rotate_ != 0) {
            // Turning the point by the opposite angle about the sprite's centre equals turning the
            // shape. It comes after the move and scale are undone, so the rotation is the first
            // transform a shape receives.
            const float dx = x - cx_, dy = y - cy_, c = std::cos(-rotate_), s = std::sin(-rotate_);
            x = cx_ + dx * c - dy * s;
            y = cy_ + dx * s + dy * c;
        }
        switch (kind_) {
            case Kind::Circle: return std::hypot(x - a_[0], y - a_[1]) - a_[2];
            case Kind::Ellipse: {
                const float nx = (x - a_[0]) / a_[2], ny = (y - a_[1]) / a_[3];
                // An approximation that is zero exactly on the edge but too small beyond the long
                // ends: with radii 10 and 5, a point 2 pixels past the wide tip has nx 1.2 and
                // yields 0.2 * 5 = 1.
                return (std::sqrt(nx * nx + ny * ny) - 1) * std::min(a_[2], a_[3]);
            }
            // The radius is that of the band's middle line: radius 10 with width 4 covers 8 to 12
            // pixels from the centre.
            case Kind::Ring: return std::fabs(std::hypot(x - a_[0], y - a_[1]) - a_[2]) - a_[3] * 0.5f;
            case Kind::Rect: {
                const float hx = (a_[2] - a_[0]) * 0.5f, hy = (a_[3] - a_[1]) * 0.5f;
                // The corner radius is capped at half the shorter side, so rect [0, 0, 20, 10]
                // with radius 8 uses 5 and becomes a capsule.
                const float r = std::min({radius_, hx, hy});
                const float qx = std::fabs(x - (a_[0] + hx)) - hx + r, qy = std::fabs(y - (a_[1] + hy)) - hy + r;
                // The first term measures outwards from the rounded corner or side, the second
                // gives the negative depth inside. For that capsule, the point (20, 10) has qx =
                // qy = 5, so the result is 7.07 - 5 = 2.07, outside.
                return std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f)) + std::min(std::max(qx, qy), 0.0f) - r;
            }
            case Kind::Line: return SegmentDistance({x, y}, {a_[0], a_[1]}, {a_[2], a_[3]}) - radius_;
            case Kind::Poly: {
                float d = 1e9f;
                bool inside = false;
                // j trails i by one and starts at the last corner, so the edge that closes the
                // outline is included.
                for (size_t i = 0, j = poly_.size() - 1; i < poly_.size(); j = i++) {
                    const Point& p = poly_[i];
                    const Point& q = poly_[j];
                    d = std::min(d, SegmentDistance({x, y}, p, q));
                    // Each edge crossed by a ray to the right flips the side, so overlapping parts
                    // of an outline follow the even-odd rule. The first test also keeps horizontal
                    // edges out of the division by q.y - p.y.
                    if ((p.y > y) != (q.y > y) && x < (q.x - p.x) * (y - p.y) / (q.y - p.y) + p.x) inside = !inside;
                }
                return inside ? -d : d;
            }
        }
        return 1e9f;
    }

    void LocalExtent(float& top, float& bottom) const {
        switch (kind_) {
            case Kind::Circle:
            case Kind::Ring:
                top = a_[1] - a_[2];
                bottom = a_[1] + a_[2];
                break;
            case Kind::Ellipse:
                top = a_[1] - a_[3];
                bottom = a_[1] + a_[3];
                break;
            case Kind::Rect:
                top = a_[1];
                bottom = a_[3];
                break;
            case Kind::Line:
                top = std::min(a_[1], a_[3]) - radius_;
                bottom = std::max(a_[1], a_[3]) + radius_;
                break;
            case Kind::Poly:
                top = 1e9f;
                bottom = -1e9f;
                for (const Point& p : poly_) {
                    top = std::min(top, p.y);
                    bottom = std::max(bottom, p.y);
                }
                break;
        }
    }

    enum class Kind { Circle, Ellipse, Ring, Rect, Line, Poly };

    // The count must match exactly, and n may not exceed the five slots of a_, which the star
    // fills completely.
    void Read(const Json& j, size_t n) {
        if (!j.is_array() || j.size() != n)
            throw std::runtime_error("expected " + std::to_string(n) + " numbers, got " + j.dump());
        for (size_t i = 0; i < n; ++i) a_[i] = j[i].get<float>();
    }

    // Projects the point onto the segment and clamps to its ends, which is what gives lines round
    // caps. From (0, 0) to (10, 0), the point (13, 4) projects to t 1.3, clamped to 1, and the
    // distance is 5.
    static float SegmentDistance(Point p, Point a, Point b) {
        const float bx = b.x - a.x, by = b.y - a.y, px = p.x - a.x, py = p.y - a.y;
        const float len = bx * bx + by * by;
        // len is the squared length. A segment whose ends coincide would divide by zero, so it is
        // treated as a single point.
        const float t = len > 0 ? std::clamp((px * bx + py * by) / len, 0.0f, 1.0f) : 0.0f;
        return std::hypot(px - bx * t, py - by * t);
    }

    Kind kind_ = Kind::Circle;
    // The shape's numbers in the order of the data; their meaning depends on kind_, and polys
    // leave them unused once poly_ is filled.
    float a_[5] = {};
    float radius_ = 0;
    float rotate_ = 0, scale_ = 1, moveX_ = 0, moveY_ = 0;
    float cx_, cy_;
    std::vector<Point> poly_;
};

struct Picture {
    int w = 0, h = 0;
    std::vector<Rgba> px;  // straight alpha, row 0 at the top

    // Source-over blending without bounds checks: x and y must lie inside the picture. Colours are
    // weighted by alpha and divided by the result. Half-opaque blue over half-opaque red gives
    // alpha 0.5 + 0.5 * 0.5 = 0.75, with blue 0.667 and red 0.333.
    void Over(int x, int y, Rgba c, float coverage) {
        const float a = c.a * coverage;
        if (a <= 0) return;
        Rgba& d = px[size_t(y) * w + x];
        const float outA = a + d.a * (1 - a);
        if (outA <= 0) return;
        d.r = (c.r * a + d.r * d.a * (1 - a)) / outA;
        d.g = (c.g * a + d.g * d.a * (1 - a)) / outA;
        d.b = (c.b * a + d.b * d.a * (1 - a)) / outA;
        d.a = outA;
    }
};

Rgba Color(const Json& j, const std::string& where) {
    Rgba c;
    if (!j.is_string() || !ParseColor(j.get<std::string>(), c))
        throw std::runtime_error(where + ": bad colour " + j.dump());
    return c;
}

Rgba Mix(Rgba a, Rgba b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}

// Paints one shape onto what the picture already holds. A gradient takes precedence over a fill,
// and the stroke comes last, on top of both, even for a cut.
void Paint(Picture& pic, const Json& j, const std::string& where) {
    const Shape shape(j, float(pic.w), float(pic.h));
    const bool cut = j.value("cut", false);
    const bool gradient = j.contains("gradient");
    Rgba fill, from, to, stroke;
    const bool filled = j.contains("fill") || gradient || cut;
    if (j.contains("fill")) fill = Color(j["fill"], where);
    if (gradient) {
        from = Color(j["gradient"].at(0), where);
        to = Color(j["gradient"].at(1), where);
    }
    const bool stroked = j.contains("stroke");
    if (stroked) stroke = Color(j["stroke"], where);
    const float strokeHalf = j.value("strokeWidth", 2.0f) * 0.5f;
    float top = 0, bottom = 1;
    shape.Extent(top, bottom);
    // Keeps the gradient's division valid for a shape without height.
    const float span = std::max(1.0f, bottom - top);
    for (int y = 0; y < pic.h; ++y)
        for (int x = 0; x < pic.w; ++x) {
            // Distances are taken at pixel centres, hence the half pixel.
            const float d = shape.Distance(float(x) + 0.5f, float(y) + 0.5f);
            if (filled) {
                // A one-pixel antialiased edge: d -0.5 gives full coverage, 0 gives half and 0.5
                // gives none.
                const float coverage = std::clamp(0.5f - d, 0.0f, 1.0f);
                if (cut) {
                    // Erasing lowers alpha alone and affects only shapes painted earlier.
                    pic.px[size_t(y) * pic.w + x].a *= 1 - coverage;
                } else if (coverage > 0) {
                    const Rgba c =
                        gradient ? Mix(from, to, std::clamp((float(y) + 0.5f - top) / span, 0.0f, 1.0f)) : fill;
                    pic.Over(x, y, c, coverage);
                }
            }
            // The stroke straddles the edge. With width 2 it is solid up to 0.5 pixels on either
            // side and gone at 1.5.
            if (stroked) pic.Over(x, y, stroke, std::clamp(0.5f - (std::fabs(d) - strokeHalf), 0.0f, 1.0f));
        }
}

/// Replaces "$name" strings by the sprite's values.
Json Substitute(const Json& j, const Json& vars) {
    if (j.is_string()) {
        const std::string& s = j.get_ref<const std::string&>();
        if (!s.empty() && s[0] == '$') {
            if (!vars.contains(s)) throw std::runtime_error("no value for " + s);
            return vars[s];
        }
        return j;
    }
    if (j.is_array() || j.is_object()) {
        Json out = j;
        for (auto& [k, v] : out.items()) v = Substitute(v, vars);
        return out;
    }
    return j;
}

struct Placed {
    std::string name;
    // Position of the top-left corner in the atlas, with rows counted from the top.
    int x, y, w, h;
    Json border;
    Picture pic;
};

struct Atlas {
    std::string file;  // without extension
    int width = 256, height = 0;
    std::vector<Placed> sprites;
};

Atlas Draw(const Json& atlas, const Json& templates) {
    Atlas out;
    out.file = atlas.at("name").get<std::string>() + "#" + std::to_string(atlas.at("id").get<int>());
    out.width = atlas.value("width", 256);
    // Shelves from the top, one pixel apart so filtering never bleeds a neighbour in.
    int shelfX = 0, shelfY = 0, shelfH = 0;
    for (const Json& s : atlas.at("sprites")) {
        Placed p;
        p.name = s.at("name").get<std::string>();
        const std::string where = out.file + ":" + p.name;
        p.w = s.at("size").at(0).get<int>();
        p.h = s.at("size").at(1).get<int>();
        // A sprite no wider than the atlas is certain to fit on an empty shelf, which the wrapping
        // below relies on.
        if (p.w <= 0 || p.h <= 0 || p.w > out.width) throw std::runtime_error(where + ": bad size");
        p.border = s.value("border", Json());
        // The gap after the last sprite is not counted, so a sprite may end flush with the right
        // edge. In a 256-wide atlas, three sprites 100 wide get x 0 and 102, then 204 + 100 is too
        // wide and the third starts a shelf.
        if (shelfX + p.w > out.width) {
            // The next shelf starts below the tallest sprite of this one: heights 40 and 30 put it
            // at y 42.
            shelfY += shelfH + 2;
            shelfX = 0;
            shelfH = 0;
        }
        p.x = shelfX;
        p.y = shelfY;
        shelfX += p.w + 2;
        shelfH = std::max(shelfH, p.h);
        p.pic.w = p.w;
        p.pic.h = p.h;
        // Each sprite is painted in its own buffer, so shapes reaching past its borders are
        // clipped and never touch a neighbour.
        p.pic.px.assign(size_t(p.w) * p.h, Rgba{});
        Json shapes = s.value("under", Json::array());
        if (s.contains("template")) {
            const std::string t = s["template"].get<std::string>();
            if (!templates.contains(t)) throw std::runtime_error(where + ": no template " + t);
            for (const Json& shape : templates[t]) {
                Json placed = Substitute(shape, s.value("vars", Json::object()));
                // These replace the shape's own scale and move instead of combining with them.
                if (s.contains("templateScale")) placed["scale"] = s["templateScale"];
                if (s.contains("templateMove")) placed["move"] = s["templateMove"];
                shapes.push_back(std::move(placed));
            }
        }
        for (const Json& shape : s.value("shapes", Json::array())) shapes.push_back(shape);
        for (const Json& shape : shapes) Paint(p.pic, shape, where);
        out.sprites.push_back(std::move(p));
    }
    // Rounds the used height up to a multiple of 64: 62 becomes 64, and 65 becomes 128.
    out.height = (shelfY + shelfH + 63) / 64 * 64;
    return out;
}

// Copies the sprites into one RGBA buffer, top row first, as the PNG writer takes it. Gaps stay
// transparent black.
std::vector<uint8_t> Pixels(const Atlas& a) {
    std::vector<uint8_t> px(size_t(a.width) * a.height * 4, 0);
    for (const Placed& p : a.sprites)
        for (int y = 0; y < p.h; ++y)
            for (int x = 0; x < p.w; ++x) {
                const Rgba& c = p.pic.px[size_t(y) * p.w + x];
                uint8_t* d = &px[(size_t(p.y + y) * a.width + p.x + x) * 4];
                d[0] = uint8_t(std::lround(std::clamp(c.r, 0.0f, 1.0f) * 255));
                d[1] = uint8_t(std::lround(std::clamp(c.g, 0.0f, 1.0f) * 255));
                d[2] = uint8_t(std::lround(std::clamp(c.b, 0.0f, 1.0f) * 255));
                d[3] = uint8_t(std::lround(std::clamp(c.a, 0.0f, 1.0f) * 255));
            }
    return px;
}

// The text must come out identical on each run because --check compares it byte for byte; the
// ordered JSON type keeps keys as inserted.
std::string AtlasText(const Atlas& a) {
    Json sprites = Json::array();
    for (const Placed& p : a.sprites) {
        // The atlas file counts rows from the bottom.
        Json s = {{"name", p.name}, {"rect", {p.x, a.height - p.y - p.h, p.w, p.h}}, {"pivot", {0.5, 0.5}}};
        if (!p.border.is_null()) s["border"] = p.border;
        sprites.push_back(std::move(s));
    }
    Json doc = {{"texture", a.file + ".png"}, {"pixelsPerUnit", 100}, {"sprites", std::move(sprites)}};
    return doc.dump(1) + "\n";
}

// A file that cannot be opened yields an empty string: --check then sees a difference, and parsing
// the data file throws.
std::string ReadFile(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// Called by the PNG writer with pieces of the file; context is the std::string that collects them.
void AppendBytes(void* context, void* data, int size) {
    auto* out = static_cast<std::string*>(context);
    out->append(static_cast<const char*>(data), size_t(size));
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || argc > 4 || (argc == 4 && std::string(argv[3]) != "--check")) {
        std::cerr << "usage: tw-sprite-maker <atlases.json> <SpriteAtlas dir> [--check]\n";
        return 2;
    }
    const bool check = argc == 4;
    const fs::path dir = argv[2];
    int failures = 0, count = 0;
    try {
        const Json data = Json::parse(ReadFile(argv[1]));
        const Json templates = data.value("templates", Json::object());
        for (const Json& atlasData : data.at("atlases")) {
            const Atlas atlas = Draw(atlasData, templates);
            const std::vector<uint8_t> px = Pixels(atlas);
            std::string png;
            // A setting global to stb. The same level must apply when writing and checking, or
            // equal pictures would encode to different bytes.
            stbi_write_png_compression_level = 9;
            if (!stbi_write_png_to_func(&AppendBytes, &png, atlas.width, atlas.height, 4, px.data(), atlas.width * 4)) {
                std::cerr << atlas.file << ": cannot encode the picture\n";
                ++failures;
                continue;
            }
            const std::string text = AtlasText(atlas);
            const fs::path pngPath = dir / (atlas.file + ".png"), textPath = dir / (atlas.file + ".spriteatlas");
            ++count;
            if (check) {
                if (ReadFile(pngPath) != png || ReadFile(textPath) != text) {
                    std::cerr << atlas.file << " is not what " << argv[1] << " draws; run tw-sprite-maker again\n";
                    ++failures;
                }
                continue;
            }
            // The temporary streams close at the end of their statements, so the files are
            // finished before the test below.
            std::ofstream(pngPath, std::ios::binary | std::ios::trunc) << png;
            std::ofstream(textPath, std::ios::binary | std::ios::trunc) << text;
            if (!fs::exists(pngPath) || !fs::exists(textPath)) {
                std::cerr << "cannot write " << pngPath.string() << "\n";
                ++failures;
            }
        }
    } catch (const std::exception& e) {
        // Bad data ends the whole run; atlases already written stay on disk.
        std::cerr << argv[1] << ": " << e.what() << "\n";
        return 1;
    }
    if (failures) return 1;
    std::cout << (check ? "checked " : "wrote ") << count << " atlases in " << dir.string() << "\n";
    return 0;
}
