/*
 * Runs the pad where the boss buys a patrol: entering fills the ring, a full ring shows a rewarded
 * ad, and the reward launches the overseer. Shortly after spawning, the pad creates its own
 * overseer, which it recycles when it despawns. Each step asks OverseerWaits first, so nothing
 * starts while a patrol runs. Ring and trigger are hidden during the patrol and come back through
 * the callback given to OverseerLaunch.
 */
#include "world/actors/OverseerPlatform.h"

#include "world/actors/Overseer.h"
#include "ads/ZNAdManager.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "services/TLog.h"
#include "shell/GameLog.h"
#include "world/GameManager.h"
#include "world/PriceFloor.h"
#include "world/RewardedPropsManager.h"

namespace RKGame {

void OverseerPlatform::Reflect(eng::Reflector<OverseerPlatform>& r) { r.Field("ring", &OverseerPlatform::ring); }

void OverseerPlatform::OnInit(PrefabPoolManager& ppm) {
    TUnit::OnInit(ppm);
    if (auto* r = ring.get()) ringMaterial = r->material();
    trigger = GetComponent<eng::Collider>();
}

void OverseerPlatform::OnSpawn(PrefabPoolManager& ppm) {
    TUnit::OnSpawn(ppm);
    SetAngle(0);
    transform()->set_localRotation(eng::Quaternion::identity());
    SetAdProcessBarActive(true);
    // Until this fires there is no overseer, so OverseerWaits is false and stepping on the pad
    // fills nothing.
    Later(ShowDelay, [this] {
        transform()->set_localRotation(eng::Quaternion::identity());
        if (auto* r = ring.get()) r->transform()->set_eulerAngles({90, 180, 35});
        ShowOverSeer();
    });
}

void OverseerPlatform::OnDeSpawn(PrefabPoolManager& ppm) {
    TUnit::OnDeSpawn(ppm);
    fillTween_.Kill();
    if (Overseer* o = overseer.get()) o->DoRecycle();
    overseer.reset();
}

void OverseerPlatform::ShowOverSeer() {
    GameManager* gm = GameManager::Instance();
    TUnit* unit = gm ? gm->CreatOverseer(transform(), transform()->position(), {0, 0, 0}) : nullptr;
    auto* o = dynamic_cast<Overseer*>(unit);
    if (!o) {
        GameLog("OverseerPlatform").Error("no overseer to stand on the pad");
        // A unit of another type goes back to the pool instead of staying on the pad.
        if (unit) unit->DoRecycle();
        return;
    }
    overseer = o;
    o->InitOverseer();
}

bool OverseerPlatform::OverseerWaits() const {
    const Overseer* o = overseer.get();
    // Both tests are needed: BackArriveStop requests Wait before it clears the patrol flag.
    return o && o->OverseerCurrentState() == OverseerState::OverseerWait && !o->IsOnPatrol();
}

void OverseerPlatform::SetAngle(float degrees) {
    if (ringMaterial) ringMaterial->SetFloat(AngleProperty, degrees);
}

float OverseerPlatform::angle() const { return ringMaterial ? ringMaterial->GetFloat(AngleProperty) : 0.0f; }

void OverseerPlatform::TriggerEnter(eng::Collider& other) {
    TUnit::TriggerEnter(other);
    if (UnlockItemObject::IsBoss(other)) StartFill();
}

void OverseerPlatform::TriggerExit(eng::Collider& other) {
    TUnit::TriggerExit(other);
    // EndFill also kills the overseer's fill tween, which is the clock during a patrol, so leaving
    // the pad must not reach it then.
    if (UnlockItemObject::IsBoss(other) && OverseerWaits()) EndFill();
}

void OverseerPlatform::StartFill() {
    if (!OverseerWaits()) return;
    fillTween_.Kill();
    SetAngle(0);
    auto s = tween::NewSequence();
    // The ring turns evenly, 180 degrees after half a second. Without a material a plain interval
    // keeps the same wait before the ad.
    if (ringMaterial) s.Append(tween::MaterialFloat(ringMaterial, 360.0f, FillSeconds, AngleProperty).SetEase(tween::Ease::Linear));
    else s.AppendInterval(FillSeconds);
    SpawnRef<OverseerPlatform> life(this);
    s.AppendCallback([life] {
        ZNAdManager* ads = ZNAdManager::Instance();
        if (!life.get() || !ads) return;
        // The reward may come after the floor was left: only the same life of the pad takes it.
        ads->ShowRewardedAD(AdPlacement, nullptr, nullptr, nullptr, [life](const std::string&, const std::string&) {
            OverseerPlatform* pad = life.get();
            if (!pad) return;
            TLog::Overseer_unlock();
            pad->OverseerStart();
        });
    });
    s.SetTarget(this);
    fillTween_ = s;
}

void OverseerPlatform::EndFill() {
    fillTween_.Kill();
    SetAngle(0);
    if (Overseer* o = overseer.get()) o->HideSelfFillObj();
}

void OverseerPlatform::OverseerStart() {
    Overseer* o = overseer.get();
    if (!OverseerWaits()) return;  // a second reward buys nothing more
    // Must come before the launch, because it would kill the clock that OverseerLaunch starts.
    EndFill();
    // Hidden before the launch, since a patrol with no belts runs the callback inside
    // OverseerLaunch. In the other order the pad would stay hidden.
    SetAdProcessBarActive(false);
    SpawnRef<OverseerPlatform> life(this);
    o->OverseerLaunch(PatrolSeconds, [life] {
        if (OverseerPlatform* pad = life.get()) pad->SetAdProcessBarActive(true);
    });
    if (!o->IsOnPatrol()) return;  // no belt to walk: the pad was given back at once
    if (RewardedPropsManager* props = RewardedPropsManager::Instance())
        props->RegistRewardedPropsEvent(RewardedPropsEventType::OverseerActivate, nullptr, nullptr);
}

void OverseerPlatform::SetAdProcessBarActive(bool isTrue) {
    // Ring and trigger switch together, so a hidden ring can't be filled.
    if (auto* r = ring.get()) r->gameObject()->SetActive(isTrue);
    if (auto* c = trigger.get()) c->set_enabled(isTrue);
}

}  // namespace RKGame
