#include "data/MathTool.h"

#include <cstdint>

namespace RKGame {
namespace {
std::string Grouped(int64_t v) {
    std::string digits = std::to_string(v);
    std::string out;
    const int n = static_cast<int>(digits.size());
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out;
}
}  // namespace

std::string MathTool::TranslateNum(int num) {
    if (num < 1000) return std::to_string(num);
    // Tenths of a thousand, rounded on the exact decimal value rather than a float's approximation.
    const int64_t tenths = (int64_t(num) + 50) / 100;
    return Grouped(tenths / 10) + "." + std::to_string(tenths % 10) + "k";
}

}  // namespace RKGame
