/*
 * Looks up the layer ids together on the first request and keeps them, so layers named later are
 * not noticed.
 */
#include "shell/Constant.h"

#include <string>

#include "engine/Layers.h"
#include "shell/GameLog.h"

namespace RKGame::Constant::Layer {

namespace {
constexpr int kBuildingLayer = 8;  ///< the game's first own layer

// An existing layer of that name wins; otherwise the slot is claimed, but only if it has no name
// yet. If both fail, the error is logged and the negative id is returned.
int GameLayer(const char* name, int slot) {
    int id = eng::LayerMask::NameToLayer(name);
    if (id < 0 && eng::LayerMask::LayerToName(slot).empty() && eng::LayerMask::SetLayerName(slot, name)) id = slot;
    if (id < 0) GameLog().Error("Layer '{0}' is not defined.", name);
    return id;
}

struct LayerIds {
    int defaultId = eng::LayerMask::NameToLayer(DefaultLayerName);
    int ui = eng::LayerMask::NameToLayer(UILayerName);
    int fx = eng::LayerMask::NameToLayer(FXLayerName);
    int building = GameLayer(BuildingLayerName, kBuildingLayer);  // named here unless the host already did
};
const LayerIds& Ids() {
    static const LayerIds ids;
    return ids;
}
}  // namespace

int DefaultLayerId() { return Ids().defaultId; }
int UILayerId() { return Ids().ui; }
int FXLayerId() { return Ids().fx; }
int BuildingLayerId() { return Ids().building; }

}  // namespace RKGame::Constant::Layer
