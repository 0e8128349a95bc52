// The font loader: a ".font" file ({"family", "size", "file"}) or a face file itself, opened with FreeType
// and then measured in every style at a few sizes. Input: "font\n<json>" (a "Face.ttf" lies beside it) or
// "face\n<font file>". Each input gets its own library, so no face or glyph stays cached between inputs.
#include <fstream>

#include "FuzzWorld.h"
#include "engine/Log.h"
#include "engine/ui/Font.h"
#include "engine/ui/Text.h"

namespace {

struct Folder {
    Folder() {
        eng::Debug::SetEchoToStderr(false);
        dir = fuzz::MakeScratchFolder("tarnwick-fuzz-font-");
        std::error_code ec;
        std::filesystem::copy_file("/usr/share/fonts/truetype/tlwg/Garuda.ttf", dir / "Face.ttf", ec);
    }
    ~Folder() {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path Write(const std::string& name, std::string_view content) const {
        std::ofstream(dir / name, std::ios::binary | std::ios::trunc)
            .write(content.data(), std::streamsize(content.size()));
        return dir / name;
    }
    std::filesystem::path dir;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const Folder folder;
    auto [header, body] = fuzz::SplitHeader(fuzz::Text(data, size));
    std::filesystem::path path;
    if (header == "font")
        path = folder.Write("In.font", body);
    else if (header == "face")
        path = folder.Write("In.ttf", body);
    else
        return -1;

    eng::FontLibrary fonts;
    const auto font = eng::LoadFontAsset(path, "Fonts/In", fonts);
    if (!font) return 0;
    std::u32string chars = U"Ag\u4F60\u0E44\uFFFD ";
    for (char32_t c : eng::DecodeUtf8(body.substr(0, 16))) chars += c;
    for (int s : {font->fontSize(), 1, 13, 2048}) {
        (void)fonts.LineHeight(*font, s);
        (void)fonts.Ascent(*font, s);
        (void)fonts.Descent(*font, s);
        for (auto style :
             {eng::FontStyle::Normal, eng::FontStyle::Bold, eng::FontStyle::Italic, eng::FontStyle::BoldAndItalic})
            for (char32_t c : chars) (void)fonts.Glyph(*font, c, s, style);
    }
    for (char32_t c : chars) (void)fonts.HasOwnGlyph(*font, c);
    return 0;
}
