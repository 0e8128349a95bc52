#include "tools/content-validator/ContentValidator.h"

namespace RKGame {

void CheckAssetTable(const std::filesystem::path&, std::vector<std::string>&) {}

}  // namespace RKGame
