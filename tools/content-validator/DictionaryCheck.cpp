#include "tools/content-validator/ContentValidator.h"

namespace RKGame {

void CheckDictionaries(const std::filesystem::path&, std::vector<std::string>&) {}

}  // namespace RKGame
