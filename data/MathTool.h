#pragma once
// Label texts of coin and diamond amounts.
#include <string>

namespace RKGame {

class MathTool {
public:
    MathTool() = default;
    /// Below 1000 the plain number; from 1000 on thousands with one decimal, English digit grouping,
    /// halves away from zero, and "k" (1250 is "1.3k", 1234567 is "1,234.6k").
    static std::string TranslateNum(int num);
};

}  // namespace RKGame
