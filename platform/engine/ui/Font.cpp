#include "engine/EngineTypes.h"
#include "engine/ui/Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cctype>
#include <map>
#include <mutex>
#include <set>

#include "engine/AtomicFile.h"
#include "engine/Log.h"
#include "engine/Resources.h"
#include "engine/render/DataFile.h"
#include "engine/ui/Text.h"

namespace eng {
namespace {

constexpr int kMaxSize = 2048;

// Where Debian's font packages put their files (fonts-dejavu-core, fonts-droid-fallback, fonts-thai-tlwg).
const char* const kFontDirs[] = {
    "/usr/share/fonts/truetype/dejavu", "/usr/share/fonts/truetype/droid", "/usr/share/fonts-droid-fallback/truetype",
    "/usr/share/fonts/truetype/tlwg",   "/usr/share/fonts/truetype",       "/usr/share/fonts/opentype",
};

struct KnownFamily {
    const char* name;
    std::vector<const char*> files;
};
const std::vector<KnownFamily>& KnownFamilies() {
    static const std::vector<KnownFamily> families = {
        {"DejaVu Sans", {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}},
        {"DejaVu Sans Mono", {"/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf"}},
        {"DejaVu Serif", {"/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf"}},
        {"Droid Sans Fallback",
         {"/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
          "/usr/share/fonts-droid-fallback/truetype/DroidSansFallback.ttf"}},
        {"Garuda", {"/usr/share/fonts/truetype/tlwg/Garuda.ttf"}},
    };
    return families;
}
// Generic names a prefab or the game may use for "the usual font".
const std::pair<const char*, const char*> kAliases[] = {
    {"", "DejaVu Sans"},
    {"default", "DejaVu Sans"},
    {"sans", "DejaVu Sans"},
    {"sans-serif", "DejaVu Sans"},
    {"arial", "DejaVu Sans"},
    {"serif", "DejaVu Serif"},
    {"monospace", "DejaVu Sans Mono"},
    {"cjk", "Droid Sans Fallback"},
    {"thai", "Garuda"},
};
const char* const kFallbackFamilies[] = {"DejaVu Sans", "Droid Sans Fallback", "Garuda"};

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
std::string Squash(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && c != '-' && c != '_') out += char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
bool IsFile(const std::filesystem::path& p) {
    std::error_code ec;
    return std::filesystem::is_regular_file(p, ec);
}

FT_Library Lib(void* p) { return static_cast<FT_Library>(p); }

}  // namespace

namespace {
// A ".font" file names its face file beside itself; anything outside that folder is refused.
bool SafeFaceName(const std::filesystem::path& file) {
    if (file.is_absolute() || file.has_root_name() || file.has_root_directory()) return false;
    for (const auto& part : file)
        if (part == "..") return false;
    return true;
}
}  // namespace

std::shared_ptr<Font> LoadFontAsset(const std::filesystem::path& path, const std::string& name, FontLibrary& lib) {
    const std::string leaf = std::filesystem::path(name).filename().string();
    if (Lower(path.extension().string()) != ".font") {
        if (!lib.CanOpen(path)) return nullptr;
        return std::make_shared<Font>(leaf, path);
    }
    auto text = AtomicFile::Read(path);
    if (!text) return nullptr;
    auto j = ParseDataObject(*text, name);
    if (!j) return nullptr;
    DataFileContext ctx(name);
    std::string family = "DejaVu Sans", file;
    int size = 16;
    if (auto it = j->find("family"); it != j->end()) FieldCodec<std::string>::Load(family, *it, ctx);
    if (auto it = j->find("size"); it != j->end()) FieldCodec<int>::Load(size, *it, ctx);
    if (auto it = j->find("file"); it != j->end()) FieldCodec<std::string>::Load(file, *it, ctx);
    std::filesystem::path filePath;
    if (!file.empty()) {
        if (!SafeFaceName(file)) {
            Debug::LogError("Font '" + name + "': the face file '" + file + "' is not a file beside it");
            return nullptr;
        }
        filePath = path.parent_path() / file;
        if (!IsFile(filePath)) {
            Debug::LogError("Font '" + name + "': no face file '" + file + "' beside it");
            return nullptr;
        }
        if (!lib.CanOpen(filePath)) return nullptr;
    }
    auto font = std::make_shared<Font>(family, filePath, size);
    font->set_name(leaf);
    return font;
}

void RegisterFontLoader() {
    Resources::RegisterLoader(typeid(Font), {".ttf", ".otf", ".ttc", ".font"},
                              [](const std::filesystem::path& path, const std::string& name) -> std::shared_ptr<Asset> {
                                  return LoadFontAsset(path, name, Player::Get().Service<FontLibrary>());
                              });
}

// ---- Font ----

Font::Font(std::string family, std::filesystem::path file, int fontSize)
    : family_(std::move(family)), file_(std::move(file)), fontSize_(std::clamp(fontSize, 1, kMaxSize)) {
    set_name(file_.empty() ? family_ : file_.stem().string());
}

std::shared_ptr<Font> Font::Default() {
    static const std::shared_ptr<Font> font = std::make_shared<Font>("DejaVu Sans");
    return font;
}

std::shared_ptr<Font> Font::CreateDynamicFontFromOSFont(std::string_view familyName, int size) {
    return std::make_shared<Font>(std::string(familyName), std::filesystem::path{}, size);
}

std::shared_ptr<Font> Font::ForFamily(std::string_view familyName) {
    static std::mutex mutex;
    static std::map<std::string, std::shared_ptr<Font>, std::less<>> fonts;
    std::lock_guard lock(mutex);
    auto it = fonts.find(familyName);
    if (it == fonts.end())
        it = fonts.emplace(std::string(familyName), std::make_shared<Font>(std::string(familyName))).first;
    return it->second;
}

void FieldCodec<std::shared_ptr<Font>>::Load(std::shared_ptr<Font>& f, const Json& j, LoadContext& ctx) {
    if (j.is_null() || (j.is_string() && j.get_ref<const std::string&>().empty())) {
        f.reset();
        return;
    }
    if (!j.is_string()) {
        ctx.Error("expected a font name, got " + j.dump());
        return;
    }
    const std::string& name = j.get_ref<const std::string&>();
    if (Resources::Exists(name)) {
        f = std::dynamic_pointer_cast<Font>(ctx.LoadAsset(name, typeid(Font)));
        return;
    }
    auto* lib = FontLibrary::Current();
    if (lib && !lib->FindFamily(name).empty()) {
        f = Font::ForFamily(name);
        return;
    }
    ctx.Error("no font resource or installed font family named '" + name + "'");
}

bool Font::HasCharacter(char32_t ch) const {
    auto* lib = FontLibrary::Current();
    return lib && lib->HasOwnGlyph(*this, ch);
}

bool Font::GetCharacterInfo(char32_t ch, CharacterInfo& info, int size, FontStyle style) const {
    auto* lib = FontLibrary::Current();
    if (!lib) {
        Debug::LogError("Font '" + name() + "': glyphs are measured only while a player runs");
        return false;
    }
    if (size <= 0) size = fontSize_;
    const GlyphMetrics g = lib->Glyph(*this, ch, size, style);
    info = CharacterInfo{};
    info.index = ch;
    info.size = size;
    info.style = style;
    info.advance = g.advance;
    info.minX = g.minX;
    info.maxX = g.maxX;
    info.minY = g.minY;
    info.maxY = g.maxY;
    return g.found;
}

void Font::RequestCharactersInTexture(std::string_view utf8, int size, FontStyle style) const {
    auto* lib = FontLibrary::Current();
    if (!lib) return;
    if (size <= 0) size = fontSize_;
    for (char32_t ch : DecodeUtf8(utf8)) lib->Glyph(*this, ch, size, style);
}

float Font::lineHeight(int size) const {
    auto* lib = FontLibrary::Current();
    return lib ? lib->LineHeight(*this, size > 0 ? size : fontSize_) : 0.0f;
}
float Font::ascent(int size) const {
    auto* lib = FontLibrary::Current();
    return lib ? lib->Ascent(*this, size > 0 ? size : fontSize_) : 0.0f;
}
float Font::descent(int size) const {
    auto* lib = FontLibrary::Current();
    return lib ? lib->Descent(*this, size > 0 ? size : fontSize_) : 0.0f;
}

// ---- FontLibrary ----

struct FontLibrary::Face {
    FT_Face face = nullptr;
    std::filesystem::path path;
    int size = -1;
    Face* variants[4] = {};  ///< per FontStyle, resolved on first use
    bool resolved[4] = {};
};

struct FontLibrary::FaceSet {
    uint64_t id = 0;
    std::vector<Face*> chain;  ///< the font's own face first (when found), then the fallbacks
    bool hasOwn = false;
};

FontLibrary* FontLibrary::Current() {
    Player* p = Player::Current();
    return p ? &p->Service<FontLibrary>() : nullptr;
}

FontLibrary::FontLibrary() {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) {
        Debug::LogError("FontLibrary: FreeType did not start; text measures as empty");
        lib = nullptr;
    }
    library_ = lib;
    for (const char* family : kFallbackFamilies) {
        auto file = FindFamily(family);
        if (!file.empty()) fallbacks_.push_back(std::move(file));
    }
}

FontLibrary::~FontLibrary() {
    for (auto& [path, face] : faces_)
        if (face && face->face) FT_Done_Face(face->face);
    if (library_) FT_Done_FreeType(Lib(library_));
}

std::filesystem::path FontLibrary::FindFamily(std::string_view familyIn) const {
    std::string family(familyIn);
    for (auto& [alias, real] : kAliases)
        if (Lower(familyIn) == alias) family = real;
    for (auto& known : KnownFamilies()) {
        if (Lower(known.name) != Lower(family)) continue;
        for (const char* f : known.files)
            if (IsFile(f)) return f;
    }
    // Any installed file named after the family ("Loma" -> Loma.ttf).
    const std::string want = Squash(family);
    for (const char* dir : kFontDirs) {
        std::error_code ec;
        for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            const auto& p = it->path();
            const std::string ext = Lower(p.extension().string());
            if ((ext == ".ttf" || ext == ".otf" || ext == ".ttc") && Squash(p.stem().string()) == want && IsFile(p))
                return p;
        }
    }
    return {};
}

FontLibrary::Face* FontLibrary::Open(const std::filesystem::path& file) {
    const std::string key = file.string();
    if (auto it = faces_.find(key); it != faces_.end()) return it->second.get();
    std::unique_ptr<Face> face;
    if (library_) {
        FT_Face ft = nullptr;
        const FT_Error err = FT_New_Face(Lib(library_), key.c_str(), 0, &ft);
        if (err == 0) {
            face = std::make_unique<Face>();
            face->face = ft;
            face->path = file;
        } else {
            Debug::LogError("FontLibrary: cannot read font file " + key + " (FreeType error " + std::to_string(err) +
                            ")");
        }
    }
    Face* raw = face.get();
    faces_.emplace(key, std::move(face));
    return raw;
}

bool FontLibrary::CanOpen(const std::filesystem::path& file) { return Open(file) != nullptr; }

FontLibrary::FaceSet& FontLibrary::SetFor(const Font& font) {
    const std::string key = font.file().empty() ? "family:" + Lower(font.family()) : "file:" + font.file().string();
    if (auto it = sets_.find(key); it != sets_.end()) return *it->second;
    auto set = std::make_unique<FaceSet>();
    set->id = sets_.size() + 1;
    std::filesystem::path own = font.file();
    if (own.empty()) {
        own = FindFamily(font.family());
        if (own.empty() && !fallbacks_.empty())
            Debug::LogWarning("FontLibrary: no installed font of family '" + font.family() + "'; using " +
                              fallbacks_.front().filename().string());
    }
    std::set<std::string> seen;
    auto add = [&](const std::filesystem::path& p) {
        if (p.empty() || !seen.insert(p.string()).second) return;
        if (Face* f = Open(p)) set->chain.push_back(f);
    };
    add(own);
    set->hasOwn = !set->chain.empty();
    for (auto& f : fallbacks_) add(f);
    if (set->chain.empty() && !reportedNoFonts_) {
        reportedNoFonts_ = true;
        Debug::LogError(
            "FontLibrary: no usable font file under /usr/share/fonts (install fonts-dejavu-core, fonts-droid-fallback "
            "and "
            "fonts-thai-tlwg); text measures as empty");
    }
    return *sets_.emplace(key, std::move(set)).first->second;
}

FontLibrary::Face* FontLibrary::StyleFace(Face* regular, FontStyle style, bool& syntheticItalic, bool& syntheticBold) {
    const int s = int(style);
    if (!regular->resolved[s]) {
        regular->resolved[s] = true;
        const auto dir = regular->path.parent_path();
        const std::string stem = regular->path.stem().string(), ext = regular->path.extension().string();
        std::vector<std::string> suffixes;
        if (style == FontStyle::Bold) suffixes = {"-Bold"};
        if (style == FontStyle::Italic) suffixes = {"-Oblique", "-Italic"};
        if (style == FontStyle::BoldAndItalic) suffixes = {"-BoldOblique", "-BoldItalic"};
        for (auto& suffix : suffixes) {
            const auto p = dir / (stem + suffix + ext);
            if (IsFile(p)) {
                if (Face* f = Open(p)) {
                    regular->variants[s] = f;
                    break;
                }
            }
        }
    }
    if (Face* f = regular->variants[s]) {
        syntheticBold = syntheticItalic = false;
        return f;
    }
    // No file for the style: take the nearest one and make up the rest.
    if (style == FontStyle::BoldAndItalic) {
        bool i = false, b = false;
        Face* bold = StyleFace(regular, FontStyle::Bold, i, b);
        if (bold != regular) {
            syntheticBold = false;
            syntheticItalic = true;
            return bold;
        }
        Face* italic = StyleFace(regular, FontStyle::Italic, i, b);
        syntheticBold = true;
        syntheticItalic = italic == regular;
        return italic;
    }
    syntheticBold = IsBold(style);
    syntheticItalic = IsItalic(style);
    return regular;
}

void FontLibrary::Measure(Face* face, unsigned glyphIndex, int size, bool bold, GlyphMetrics& out) {
    FT_Face ft = face->face;
    if (face->size != size) {
        if (FT_Set_Pixel_Sizes(ft, 0, FT_UInt(size)) != 0 && ft->num_fixed_sizes > 0) FT_Select_Size(ft, 0);
        face->size = size;
    }
    if (FT_Load_Glyph(ft, glyphIndex, FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP) != 0 &&
        FT_Load_Glyph(ft, glyphIndex, FT_LOAD_DEFAULT) != 0) {
        out.advance = float(size) * 0.5f;  // a damaged glyph still takes room
        return;
    }
    const FT_GlyphSlot g = ft->glyph;
    out.advance = FT_IS_SCALABLE(ft) ? float(g->linearHoriAdvance) / 65536.0f : float(g->advance.x) / 64.0f;
    out.minX = float(g->metrics.horiBearingX) / 64.0f;
    out.maxX = out.minX + float(g->metrics.width) / 64.0f;
    out.maxY = float(g->metrics.horiBearingY) / 64.0f;
    out.minY = out.maxY - float(g->metrics.height) / 64.0f;
    if (bold) {
        const float extra = float(size) / 24.0f;
        out.advance += extra;
        out.maxX += extra;
    }
    out.face = &face->path;
}

GlyphMetrics FontLibrary::Glyph(const Font& font, char32_t ch, int size, FontStyle style) {
    size = std::clamp(size, 1, kMaxSize);
    FaceSet& set = SetFor(font);
    const uint64_t key = (set.id << 35) | (uint64_t(size) << 23) | (uint64_t(style) << 21) | (uint64_t(ch) & 0x1FFFFF);
    if (auto it = glyphs_.find(key); it != glyphs_.end()) return it->second;

    GlyphMetrics m;
    for (Face* regular : set.chain) {
        if (FT_Get_Char_Index(regular->face, FT_ULong(ch)) == 0) continue;
        bool italic = false, bold = false;
        Face* face = StyleFace(regular, style, italic, bold);
        unsigned gi = FT_Get_Char_Index(face->face, FT_ULong(ch));
        if (gi == 0) {  // the styled file lacks it: slant or thicken the regular one instead
            face = regular;
            gi = FT_Get_Char_Index(face->face, FT_ULong(ch));
            bold = IsBold(style);
            italic = IsItalic(style);
        }
        Measure(face, gi, size, bold, m);
        m.found = true;
        m.syntheticItalic = italic;
        break;
    }
    if (!m.found && !set.chain.empty()) {
        Measure(set.chain.front(), 0, size, IsBold(style), m);
        m.syntheticItalic = IsItalic(style);
    }
    glyphs_.emplace(key, m);
    return m;
}

bool FontLibrary::HasOwnGlyph(const Font& font, char32_t ch) {
    FaceSet& set = SetFor(font);
    return set.hasOwn && FT_Get_Char_Index(set.chain.front()->face, FT_ULong(ch)) != 0;
}

namespace {
float Scaled(FT_Face f, FT_Short units, int size) {
    return f->units_per_EM ? float(units) * float(size) / float(f->units_per_EM) : 0.0f;
}
}  // namespace

float FontLibrary::LineHeight(const Font& font, int size) {
    FaceSet& set = SetFor(font);
    if (set.chain.empty()) return 0;
    FT_Face f = set.chain.front()->face;
    return FT_IS_SCALABLE(f) ? Scaled(f, f->height, size) : float(size) * 1.2f;
}
float FontLibrary::Ascent(const Font& font, int size) {
    FaceSet& set = SetFor(font);
    if (set.chain.empty()) return 0;
    FT_Face f = set.chain.front()->face;
    return FT_IS_SCALABLE(f) ? Scaled(f, f->ascender, size) : float(size) * 0.8f;
}
float FontLibrary::Descent(const Font& font, int size) {
    FaceSet& set = SetFor(font);
    if (set.chain.empty()) return 0;
    FT_Face f = set.chain.front()->face;
    return FT_IS_SCALABLE(f) ? Scaled(f, f->descender, size) : float(size) * -0.2f;
}

}  // namespace eng
