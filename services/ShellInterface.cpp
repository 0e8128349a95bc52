#include "services/ShellInterface.h"

#include <fstream>
#include <iterator>

#include "shell/GameLog.h"

namespace RKGame {

std::vector<std::string> ShellInterface::CommandLine() {
    std::ifstream in("/proc/self/cmdline", std::ios::binary);
    const std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> args;
    size_t start = 0;
    while (start < all.size()) {
        size_t end = all.find('\0', start);
        if (end == std::string::npos) end = all.size();
        args.push_back(all.substr(start, end - start));
        start = end + 1;
    }
    return args;
}

std::map<std::string, std::string> ShellInterface::GetArgs(const std::string& methodName) {
    return GetArgs(methodName, CommandLine());
}

std::map<std::string, std::string> ShellInterface::GetArgs(const std::string& methodName,
                                                           const std::vector<std::string>& args) {
    std::map<std::string, std::string> out;
    bool seen = false;
    for (const std::string& arg : args) {
        if (!seen) {
            seen = arg == methodName;
            continue;
        }
        if (arg.rfind("--", 0) != 0) continue;
        const size_t eq = arg.find('=', 2);
        if (eq == std::string::npos)
            out[arg.substr(2)] = "true";
        else
            out[arg.substr(2, eq - 2)] = arg.substr(eq + 1);
    }
    return out;
}

void ShellInterface::Build() {
    for (const auto& [key, value] : GetArgs("ShellInterface.Build"))
        GameLog().Error("   key = " + key + "       value= " + value);
}

}  // namespace RKGame
