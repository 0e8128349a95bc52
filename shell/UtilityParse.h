#pragma once
// Text-to-number parsing with defaults, and bit masks on integer states.
#include <any>
#include <cstdint>
#include <string_view>

namespace RKGame::Utility {

namespace Parse {
/// Each gives `defaultValue` when the whole text (surrounding spaces allowed) is not a number of that kind.
int32_t parseInt(std::string_view text, int32_t defaultValue);
uint8_t parseByte(std::string_view text, uint8_t defaultValue);
int64_t parseLong(std::string_view text, int64_t defaultValue);
float parseFloat(std::string_view text, float defaultValue);
/// "true" or "false", case ignored.
bool parseBool(std::string_view text, bool defaultValue);
/// An empty value gives the default; numbers and texts are read as their decimal text.
int32_t parseObjInt(const std::any& obj, int32_t defaultValue);
}  // namespace Parse

namespace Bitwise {
/// `flag` is a mask.
inline bool IsBit(int32_t state, int32_t flag) { return (state & flag) != 0; }
inline void SetBit(int32_t& state, int32_t flag, bool value) { state = value ? (state | flag) : (state & ~flag); }
inline bool IsByteBit(uint8_t state, uint8_t flag) { return (state & flag) != 0; }
inline void SetByteBit(uint8_t& state, uint8_t flag, bool value) {
    state = value ? uint8_t(state | flag) : uint8_t(state & ~flag);
}
}  // namespace Bitwise

}  // namespace RKGame::Utility
