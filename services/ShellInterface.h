#pragma once
// Options a build tool passes on the process's command line after a method name:
// `tool ... ShellInterface.Build --out=dir --dev` gives {out: dir, dev: true}.
#include <map>
#include <string>
#include <vector>

namespace RKGame {

class ShellInterface {
public:
    /// The options after `methodName` on the process's own command line.
    static std::map<std::string, std::string> GetArgs(const std::string& methodName);
    /// The same over a given argument list.
    static std::map<std::string, std::string> GetArgs(const std::string& methodName,
                                                      const std::vector<std::string>& args);
    /// Logs the options after "ShellInterface.Build", one error line each.
    static void Build();
    /// The process's command line (argv[0] first), read from the system.
    static std::vector<std::string> CommandLine();
};

}  // namespace RKGame
