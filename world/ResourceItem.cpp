/*
 * Runs the pooled life of goods items and gives some kinds of them a random look. A spawn goes
 * through the base OnSpawn first, then the subclass picks a model or tints a material. While the
 * item is out, its slot index, belt and OnLeaveProducer callback tie it to whoever holds it, and
 * despawning cuts those ties so the next life starts unattached. The unnamed helpers do the random
 * picks and the material copying that the subclasses share.
 */
#include "world/ResourceItem.h"

#include <array>
#include <initializer_list>
#include <memory>

#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Random.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "engine/physics/Collider.h"
#include "tween/Tween.h"
#include "world/Building.h"
#include "world/ConveyorBelt.h"

namespace RKGame {

void ResourceItem::Reflect(eng::Reflector<ResourceItem>& r) { r.Field("canSeeThrough", &ResourceItem::canSeeThrough); }

void ResourceItem::Init(const DRItem& row) {
    drItem = row;
    // Tweens still running on this object would go on moving the item after it got its new row.
    tween::KillAll(gameObject());
}

void ResourceItem::SetColliderEnabled(bool enabled) {
    if (auto* c = GetComponent<eng::Collider>()) c->set_enabled(enabled);
}

void ResourceItem::SetConveyorBelt(ConveyorBelt* b) { belt = b; }

void ResourceItem::LeaveConveyorBelt() {
    // The belt is told first, while the item still refers to it; the reference is dropped even
    // when the belt is already gone.
    if (ConveyorBelt* b = belt.get()) b->OnUnitLeave(*this);
    belt.reset();
}

void ResourceItem::OnCollected() {
    SetColliderEnabled(false);
    // The slot is saved and cleared before the callback, so IsInsideProducer() is already false
    // inside it. The callback is copied too, so a handler may replace or clear OnLeaveProducer
    // while it runs.
    const int index = indexInProducer;
    indexInProducer = -1;
    if (auto leave = OnLeaveProducer) leave(index);
}

void ResourceItem::OnDeSpawn(PrefabPoolManager& ppm) {
    TUnit::OnDeSpawn(ppm);
    // Undoes the switch-off in OnCollected, since the same object is handed out again.
    SetColliderEnabled(true);
    OnLeaveProducer = nullptr;
    indexInProducer = -1;
    belt.reset();
    inPlace = false;
}

void ResourceItem::DoRecycle() {
    TUnit::DoRecycle();
    tween::KillAll(gameObject());
}

namespace {
std::vector<eng::Color> Palette(std::initializer_list<std::array<int, 3>> rgb) {
    std::vector<eng::Color> out;
    // Scales 0..255 channels to 0..1 with full alpha: 149 becomes about 0.584.
    for (const auto& c : rgb) out.push_back({c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, 1});
    return out;
}

template <class T>
T* PickOne(const std::vector<eng::Ref<T>>& list) {
    // Dead references are dropped before the draw, so the index always hits a live entry; this
    // relies on Range leaving out its upper bound.
    std::vector<T*> live;
    for (const auto& r : list)
        if (T* p = r.get()) live.push_back(p);
    return live.empty() ? nullptr : live[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(live.size())))];
}

/// The first mesh renderer of the item or its children.
eng::MeshRenderer* FirstRenderer(eng::Component& c) { return c.GetComponentInChildren<eng::MeshRenderer>(true); }

/// Gives `renderer` a private copy of material `slot`, coloured at random from `palette`.
void TintSlot(eng::MeshRenderer* renderer, size_t slot, const std::vector<eng::Color>& palette) {
    if (!renderer || palette.empty()) return;
    auto mats = renderer->sharedMaterials();
    if (mats.size() <= slot || !mats[slot]) return;
    // The shared material is copied so that the colour stays on this renderer and other users of
    // the material keep theirs.
    auto copy = std::make_shared<eng::Material>(*mats[slot]);
    copy->SetColor("_Color", palette[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(palette.size())))]);
    mats[slot] = std::move(copy);
    renderer->set_sharedMaterials(std::move(mats));
}
}  // namespace

void Gear::Reflect(eng::Reflector<Gear>& r) { r.Field("gears", &Gear::gears); }

void Gear::OnSpawn(PrefabPoolManager& ppm) {
    ResourceItem::OnSpawn(ppm);
    // The old model is hidden before the pick because the draw may choose the same one again,
    // which is then simply shown.
    if (eng::MeshFilter* old = currentGear.get()) old->gameObject()->SetActive(false);
    currentGear = PickOne(gears);
    height = 0;
    if (eng::MeshFilter* shown = currentGear.get()) {
        shown->gameObject()->SetActive(true);
        // Stays 0 when no model or mesh is found, and GetItemHeight() then reports 0 rather than
        // the table's size.
        if (const auto& mesh = shown->sharedMesh()) height = mesh->bounds().size().y;
    }
}

Lipstick::Lipstick()
    : lipsticksColor(Palette({{149, 46, 40}, {185, 60, 81}, {231, 101, 104}, {226, 73, 58}, {241, 49, 135}})) {}

void Lipstick::Reflect(eng::Reflector<Lipstick>& r) { r.Field("lipsticksColor", &Lipstick::lipsticksColor); }

void Lipstick::OnSpawn(PrefabPoolManager& ppm) {
    ResourceItem::OnSpawn(ppm);
    TintSlot(FirstRenderer(*this), 1, lipsticksColor);
}

MBean::MBean()
    : lipsticksColor(Palette({{128, 65, 45}, {219, 175, 48}, {48, 127, 219}, {198, 47, 47}, {58, 174, 109}})) {}

void MBean::Reflect(eng::Reflector<MBean>& r) { r.Field("lipsticksColor", &MBean::lipsticksColor); }

void MBean::OnSpawn(PrefabPoolManager& ppm) {
    ResourceItem::OnSpawn(ppm);
    TintSlot(FirstRenderer(*this), 0, lipsticksColor);
}

void PokemonMiddle::Reflect(eng::Reflector<PokemonMiddle>& r) { r.Field("pokemons", &PokemonMiddle::pokemons); }

void PokemonMiddle::OnSpawn(PrefabPoolManager& ppm) {
    ResourceItem::OnSpawn(ppm);
    if (eng::GameObject* old = currentPokemon.get()) old->SetActive(false);
    currentPokemon = PickOne(pokemons);
    if (eng::GameObject* shown = currentPokemon.get()) shown->SetActive(true);
}

}  // namespace RKGame
