/*
 * Defines the entry-point pointers, null until loaded, and fills them in table order, stopping at
 * the first name the lookup cannot resolve.
 */
#include "host/GlApi.h"

namespace host::gl {

#define TW_GL_DEFINE(type, name, symbol) type name = nullptr;
TW_GL_FUNCTIONS(TW_GL_DEFINE)
#undef TW_GL_DEFINE

bool Load(void* (*getProc)(const char*), const char** missing) {
// The early return leaves earlier pointers set and later ones unchanged.
#define TW_GL_LOAD(type, name, symbol)               \
    name = reinterpret_cast<type>(getProc(#symbol)); \
    if (!name) {                                     \
        if (missing) *missing = #symbol;             \
        return false;                                \
    }
    TW_GL_FUNCTIONS(TW_GL_LOAD)
#undef TW_GL_LOAD
    return true;
}

}  // namespace host::gl
