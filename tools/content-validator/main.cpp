// tw-content-validator <resources dir>: checks the packaged game data; exit 1 on any violation.
#include <iostream>

#include "tools/content-validator/ContentValidator.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: tw-content-validator <resources dir>\n";
        return 2;
    }
    const auto violations = RKGame::ValidateContent(argv[1]);
    for (const auto& line : violations) std::cout << line << "\n";
    if (!violations.empty()) return 1;
    std::cout << "content ok\n";
    return 0;
}
