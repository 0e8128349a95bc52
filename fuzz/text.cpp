// Dictionary texts on their way to the screen: a text used as a composite format (its arguments a
// number, a fraction and a text), and the same text shaped right to left.
#include "FuzzWorld.h"
#include "data/ArabicShaper.h"
#include "engine/ui/Text.h"
#include "framework/Text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text = fuzz::Text(data, size);
    const std::vector<gf::FormatArg> args{int64_t(1234), 0.5, std::string("x")};
    try {
        (void)gf::Text::FormatArgs(text, args);
    } catch (const gf::FormatError&) {}
    (void)RKGame::ArabicShaper::Shape(text);
    (void)eng::EncodeUtf8(eng::DecodeUtf8(text));
    return 0;
}
