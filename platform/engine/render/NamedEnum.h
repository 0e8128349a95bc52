/*
 * Converts a JSON name or integer to an enum value through a table of names, and a value back to
 * its name. Input that fits neither is reported through ctx and leaves the target as it was.
 */
#pragma once
// Enum fields that prefabs may write by name ("Orthographic") or by number.
#include <array>
#include <string>

#include "engine/Reflection.h"

namespace eng {

// Names must list the enumerators in order from 0, since an index is cast straight to the enum:
// with kTextAnchorNames, "MiddleCenter" and 4 load the same value.
template <class E, const auto& Names>
struct NamedEnumCodec {
    static void Load(E& v, const Json& j, LoadContext& ctx) {
        if (j.is_string()) {
            const std::string& s = j.get_ref<const std::string&>();
            for (size_t i = 0; i < Names.size(); ++i)
                if (s == Names[i]) {
                    v = static_cast<E>(i);
                    return;
                }
            std::string expected;
            for (const char* n : Names) expected += (expected.empty() ? "" : ", ") + std::string(n);
            ctx.Error("unknown value '" + s + "'; expected one of " + expected);
            return;
        }
        if (j.is_number_integer()) {
            auto i = j.get<long long>();
            if (i >= 0 && static_cast<size_t>(i) < Names.size()) {
                v = static_cast<E>(i);
                return;
            }
        }
        ctx.Error("bad value " + j.dump() + ": expected a name or an index below " + std::to_string(Names.size()));
    }
    static void Copy(const E& s, E& d, const CloneContext&) { d = s; }
    static const char* Name(E v) {
        auto i = static_cast<size_t>(v);
        return i < Names.size() ? Names[i] : "?";
    }
};

}  // namespace eng
