/*
 * Ends the program when a Singleton lookup finds no instance, logging the type's name first.
 */
#include "shell/Singleton.h"

#include <cxxabi.h>

#include <cstdlib>
#include <string>

#include "shell/GameLog.h"

namespace RKGame::detail {

void ManagerMissing(const char* mangledName) {
    int status = 0;
    char* readable = abi::__cxa_demangle(mangledName, nullptr, nullptr, &status);
    std::string name = status == 0 && readable ? readable : mangledName;
    // The demangler allocates with malloc, hence free, which also accepts null.
    std::free(readable);
    GameLog().Error(name + " is asked for, but the running player has none: it is made at launch and goes at quit.");
    std::abort();
}

}  // namespace RKGame::detail
