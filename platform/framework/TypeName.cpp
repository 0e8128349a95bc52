/*
 * Turns a runtime type into readable text by demangling its ABI name, keeping the raw name if
 * demangling fails.
 */
#include "framework/TypeName.h"

#include <cxxabi.h>

#include <cstdlib>

namespace gf {

std::string TypeName(std::type_index type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string s = status == 0 && demangled ? demangled : type.name();
    std::free(demangled);
    return s;
}

}  // namespace gf
