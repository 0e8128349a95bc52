#pragma once

namespace RKGame {

/// Registers the ads components and forms that scenes and prefabs name.
void RegisterAdsTypes();

}  // namespace RKGame
