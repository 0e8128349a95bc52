/*
 * Runs the pads where porters are hired and upgraded, for coins or for a rewarded ad. Recruitment
 * builds the pads a moment after it spawns, and each pad then creates its own porter and asks the
 * recruitment record for that porter's next step. FreshView turns the answer into an ad ring, a
 * coin pad or no offer. Both ways of paying end in MakeDeal, which records the step and hides the
 * offers. From then on isMakeDealSuccessRecord blocks further deals, until the boss has stepped
 * off and TriggerExit has put up the next offer.
 */
#include "world/AiPorterPlatform.h"

#include <algorithm>

#include "world/actors/AIPorter.h"
#include "ads/ZNAdManager.h"
#include "data/GameText.h"
#include "data/GameUtil.h"
#include "data/records/ProxyManager.h"
#include "engine/GameObject.h"
#include "engine/Material.h"
#include "engine/Transform.h"
#include "engine/physics/Collider.h"
#include "engine/render/Renderer.h"
#include "services/TLog.h"
#include "shell/GameLog.h"
#include "world/EffectBase.h"
#include "world/GameManager.h"
#include "world/LevelColorMgr.h"
#include "world/NewUserGuideManager.h"
#include "world/UnitCreator.h"

namespace RKGame {

using UpgradeType = RecruitmentProxy::RecruitmentUpgradeType;

namespace {
// An unset part is skipped, so callers need not check each reference first.
void Show(const eng::Ref<eng::GameObject>& obj, bool on) {
    if (auto* o = obj.get()) o->SetActive(on);
}
}  // namespace

// ---- the coin pad

void AiPorterPlatformPriceFloor::Reflect(eng::Reflector<AiPorterPlatformPriceFloor>& r) {
    r.Field("ring", &AiPorterPlatformPriceFloor::ring);
}

void AiPorterPlatformPriceFloor::OnInit(PrefabPoolManager& ppm) {
    UnlockItemObject::OnInit(ppm);
    if (auto* r = ring.get()) ringMaterial = r->material();
}

void AiPorterPlatformPriceFloor::InitPlatformPriceFloor(int id, std::function<void()> actionSuccess, int price_,
                                                        int paid_) {
    aiPorterId = id;
    ActionSuccess = std::move(actionSuccess);
    // The saved payment is held between 0 and the price: 620 saved against a price of 500 starts
    // at 500. The inner max keeps the upper bound from falling below 0, which std::clamp does not
    // allow.
    Init(price_, std::clamp(paid_, 0, std::max(price_, 0)));
    FreshRing();
}

void AiPorterPlatformPriceFloor::FreshRing() {
    // The pad is part of the platform's template, so the pool may never have set it up.
    if (!ringMaterial)
        if (auto* r = ring.get()) ringMaterial = r->material();
    if (!ringMaterial) return;
    // Multiplying by 360.0f first keeps the division in floating point: 150 paid of 600 gives 90
    // degrees. A price of 0 shows an empty ring instead of dividing by zero.
    ringMaterial->SetFloat(AiPorterPlatform::AngleProperty,
                           price > 0 ? 360.0f * static_cast<float>(paid) / price : 0.0f);
}

// Stores the running payment under the porter's id, which is where FreshPriceCon reads it back, so
// a partly paid step resumes at the same amount.
void AiPorterPlatformPriceFloor::SaveData() {
    if (RecruitmentProxy* rec = ProxyManager::RecruitmentProxy()) rec->SavePaidPrice(aiPorterId, paid);
    FreshRing();
}

void AiPorterPlatformPriceFloor::CheckEnough() {
    UnlockItemObject::CheckEnough();
    // Saving has to come before the action. MakeDeal(false) sets the stored payment back to 0, and
    // a save after it would write the old amount over that reset.
    SaveData();
    if (isEnough && ActionSuccess) {
        auto action = ActionSuccess;  // the action may set the pad up again
        action();
    }
}

// ---- the porter pad

void AiPorterPlatform::Reflect(eng::Reflector<AiPorterPlatform>& r) {
    r.Field("adRing", &AiPorterPlatform::adRing)
        .Field("AiPorterPlatformPriceFloor", &AiPorterPlatform::aiPorterPlatformPriceFloor)
        .Field("AdConObj", &AiPorterPlatform::AdConObj)
        .Field("PriceConObj", &AiPorterPlatform::PriceConObj)
        .Field("CapacityConObj", &AiPorterPlatform::CapacityConObj)
        .Field("ShoesConObj", &AiPorterPlatform::ShoesConObj)
        .Field("trolleyRenderer", &AiPorterPlatform::trolleyRenderer)
        .Field("AiPorterTransf", &AiPorterPlatform::AiPorterTransf)
        .Field("nameLabel1", &AiPorterPlatform::nameLabel1)
        .Field("nameLabel2", &AiPorterPlatform::nameLabel2)
        .Field("ShowTransf1", &AiPorterPlatform::ShowTransf1)
        .Field("ShowTransf2", &AiPorterPlatform::ShowTransf2);
}

void AiPorterPlatform::OnInit(PrefabPoolManager& ppm) {
    TUnit::OnInit(ppm);
    if (auto* r = adRing.get()) adRingMaterial = r->material();
    trigger = GetComponent<eng::Collider>();
}

void AiPorterPlatform::OnSpawn(PrefabPoolManager& ppm) {
    TUnit::OnSpawn(ppm);
    // A pooled pad can come back with the flag still set from its last use, which would block its
    // first deal.
    isMakeDealSuccessRecord = false;
    if (auto* o = AdConObj.get()) o->transform()->set_localScale(eng::Vector3::one() * AdIdleScale);
    // The list of transforms is empty while show tweens already exist, so spawning again without a
    // despawn does not stack a second set on the same models.
    for (auto* t : showTweens_.empty() ? std::vector<eng::Transform*>{ShowTransf1.get(), ShowTransf2.get()}
                                       : std::vector<eng::Transform*>{}) {
        if (!t) continue;
        // One full turn takes 9 seconds. Linear easing keeps the speed even where one loop joins
        // the next, while the second tween moves the model up and down.
        showTweens_.push_back(
            tween::RotateBy(t, {0, 360, 0}, 9.0f).SetEase(tween::Ease::Linear).SetLoops(-1).SetTarget(this));
        showTweens_.push_back(tween::LocalMoveY(t, 1.0f, 1.0f)
                                  .SetEase(tween::Ease::Linear)
                                  .SetLoops(-1, tween::LoopType::Yoyo)
                                  .SetTarget(this));
    }
}

void AiPorterPlatform::OnDeSpawn(PrefabPoolManager& ppm) {
    TUnit::OnDeSpawn(ppm);
    // The show tweens loop forever and would not end by themselves. Clearing the list afterwards
    // is what lets the next OnSpawn create them again.
    for (auto& t : showTweens_) t.Kill();
    showTweens_.clear();
    ringTween_.Kill();
    adScaleTween_.Kill();
    // The porter was created for this pad in ShowAiPorter, so it goes back to the pool together
    // with the pad.
    if (RKGame::AIPorter* p = AiPorter.get()) p->DoRecycle();
    AiPorter.reset();
}

void AiPorterPlatform::AiPorterPlatformInit(int id) {
    AiPorterPlatformId = id;
    const std::string name = GameText::Format(GameText::PorterName, id);
    if (auto* l = nameLabel1.get()) l->text = name;
    if (auto* l = nameLabel2.get()) l->text = name;
    // The wait grows with the id, so the porters appear one after another: pad 1 waits 0.15 s and
    // pad 3 waits 0.25 s. The offer itself does not wait, as FreshView runs at once below.
    Later(0.1f + 0.05f * static_cast<float>(id), [this] {
        if (auto* r = adRing.get()) r->transform()->set_eulerAngles({90, 180, 35});
        if (auto* o = PriceConObj.get()) o->transform()->set_eulerAngles({0, 145, 0});
        // The turned pad keeps its price reading upright, as on the floor's pads.
        if (AiPorterPlatformPriceFloor* pad = aiPorterPlatformPriceFloor.get())
            if (ItemCountUI* label = pad->countUI.get()) label->transform()->set_eulerAngles(PriceFloor::LabelEuler);
        ShowAiPorter();
    });
    FreshView();
}

void AiPorterPlatform::ShowAiPorter() {
    GameManager* gm = GameManager::Instance();
    // Without a dedicated anchor the porter hangs on the pad's own transform. Either way it is
    // then moved to its parent's origin.
    TUnit* unit = gm ? gm->CreatAIPorter(AiPorterTransf ? AiPorterTransf.get() : transform()) : nullptr;
    auto* porter = dynamic_cast<RKGame::AIPorter*>(unit);
    if (!porter) {
        GameLog("AiPorterPlatform").Error("no AI porter for pad {0}", AiPorterPlatformId);
        // A unit of the wrong type is given back, since nothing here would keep a reference to
        // recycle it later.
        if (unit) unit->DoRecycle();
        return;
    }
    AiPorter = eng::Ref<RKGame::AIPorter>(porter);
    porter->transform()->set_localPosition({0, 0, 0});
    porter->InitAIPorter(AiPorterPlatformId);
}

// Chooses among three views: no offer at the last step, the ad ring, or the coin pad. The cart and
// shoes models are refreshed in each case. Without a recruitment record the view stays as it was.
void AiPorterPlatform::FreshView() {
    RecruitmentProxy* rec = ProxyManager::RecruitmentProxy();
    if (!rec) return;
    const auto next = rec->GetUpgardeNextInfo(AiPorterPlatformId);
    if (next.IsMax) {
        Show(AdConObj, false);
        Show(PriceConObj, false);
        SetAdProcessBarActive(false);
    } else {
        FreshPriceCon(next.Price);
    }
    FreshPlatformCon();
}

void AiPorterPlatform::FreshPriceCon(int price) {
    // A price of -1 marks a step that is paid for with an ad; other prices go to the coin pad. The
    // ring is emptied before it is shown, so it does not appear with an old fill.
    if (price == -1) {
        SetFillZero();
        Show(AdConObj, true);
        Show(PriceConObj, false);
        SetAdProcessBarActive(true);
        return;
    }
    Show(AdConObj, false);
    Show(PriceConObj, true);
    // This also turns the pad's trigger off, so walking over it cannot start an ad while coins are
    // being asked for.
    SetAdProcessBarActive(false);
    RecruitmentProxy* rec = ProxyManager::RecruitmentProxy();
    const auto* data = rec ? rec->GetAiPorterData(AiPorterPlatformId) : nullptr;
    if (auto* pad = aiPorterPlatformPriceFloor.get()) {
        // The coin pad keeps this callback beyond the current call, so it holds a reference that
        // is checked when the payment completes, not a bare pointer.
        eng::Ref<AiPorterPlatform> self(this);
        pad->InitPlatformPriceFloor(
            AiPorterPlatformId,
            [self] {
                if (AiPorterPlatform* p = self.get()) p->MakeDeal(false);
            },
            price, data ? data->PaidPrice : 0);
    }
}

void AiPorterPlatform::FreshPlatformCon() {
    RecruitmentProxy* rec = ProxyManager::RecruitmentProxy();
    const auto* data = rec ? rec->GetAiPorterData(AiPorterPlatformId) : nullptr;
    const bool hired = data && !data->IsLock;
    // The two models show what a hired porter still lacks, cart first. Cart level 0 shows the
    // capacity model; cart level 2 with shoes level 0 shows the shoes; with both raised, or the
    // porter still locked, neither shows.
    Show(CapacityConObj, hired && data->PushCartLevel == 0);
    Show(ShoesConObj, hired && data->PushCartLevel != 0 && data->ShoesLevel == 0);
    if (auto* r = trolleyRenderer.get()) {
        const auto& mats = r->materials();
        // The colour belongs to the third material slot, so a renderer with fewer slots is left
        // alone.
        if (mats.size() > 2 && mats[2])
            mats[2]->set_color(LevelColorMgr::Instance().GetColor(LevelColorType::RecruitmentPorter));
    }
}

float AiPorterPlatform::adAngle() const { return adRingMaterial ? adRingMaterial->GetFloat(AngleProperty) : 0.0f; }
void AiPorterPlatform::SetAngle(float degrees) {
    if (adRingMaterial) adRingMaterial->SetFloat(AngleProperty, degrees);
}
bool AiPorterPlatform::IsAdOffered() const { return AdConObj && AdConObj->activeSelf(); }
bool AiPorterPlatform::IsPriceOffered() const { return PriceConObj && PriceConObj->activeSelf(); }

void AiPorterPlatform::SetFillZero() {
    ringTween_.Kill();
    SetAngle(0);
}

// Ring and trigger switch together, so normally the pad reacts to the boss just while the ring is
// visible. MakeDeal turns the trigger alone back on for its own purpose.
void AiPorterPlatform::SetAdProcessBarActive(bool isTrue) {
    if (auto* r = adRing.get()) r->gameObject()->SetActive(isTrue);
    if (auto* c = trigger.get()) c->set_enabled(isTrue);
}

const char* AiPorterPlatform::AdPlacement(UpgradeType eType) {
    switch (eType) {
        case UpgradeType::Porter: return "tarnwick_porter_number_R";
        case UpgradeType::Capacity: return "tarnwick_porter_capacity_R";
        case UpgradeType::Speed: return "tarnwick_porter_speed_R";
    }
    return "tarnwick_porter_R";
}

void AiPorterPlatform::TriggerEnter(eng::Collider& other) {
    TUnit::TriggerEnter(other);
    // After a deal the boss is often still on the pad, and the flag keeps that from starting
    // another fill.
    if (!UnlockItemObject::IsBoss(other) || isMakeDealSuccessRecord) return;
    StartADFill();
}

void AiPorterPlatform::StartADFill() {
    // Stops a fill that is still running and starts again from 0, so each entry has to last the
    // full FillSeconds.
    SetFillZero();
    auto s = tween::NewSequence();
    if (adRingMaterial)
        s.Append(tween::MaterialFloat(adRingMaterial, 360.0f, FillSeconds, AngleProperty).SetEase(tween::Ease::Linear));
    else
        s.AppendInterval(FillSeconds);
    // The pad may be gone when the fill ends or when the reward arrives, so both callbacks look it
    // up again through this reference.
    SpawnRef<AiPorterPlatform> life(this);
    s.AppendCallback([life] {
        AiPorterPlatform* p = life.get();
        RecruitmentProxy* rec = ProxyManager::RecruitmentProxy();
        ZNAdManager* ads = ZNAdManager::Instance();
        if (!p || !rec || !ads) return;
        // The step is read when the fill ends, not when it starts, so the placement matches what
        // is on offer at that moment.
        const auto next = rec->GetUpgardeNextInfo(p->AiPorterPlatformId);
        if (next.IsMax) return;
        ads->ShowRewardedAD(AdPlacement(next._RecruitmentUpgradeType), nullptr, nullptr, nullptr,
                            [life](const std::string&, const std::string&) {
                                if (AiPorterPlatform* pad = life.get()) pad->MakeDeal(true);
                            });
    });
    s.SetTarget(this);
    ringTween_ = s;
    adScaleTween_.Kill();
    if (auto* o = AdConObj.get()) adScaleTween_ = tween::Scale(o->transform(), 1.0f, 0.5f).SetTarget(this);
}

void AiPorterPlatform::TriggerExit(eng::Collider& other) {
    TUnit::TriggerExit(other);
    if (!UnlockItemObject::IsBoss(other)) return;
    // Killing the sequence also drops its callback, so stepping off before the ring is full opens
    // no ad.
    SetFillZero();
    adScaleTween_.Kill();
    if (auto* o = AdConObj.get()) adScaleTween_ = tween::Scale(o->transform(), AdIdleScale, 0.5f).SetTarget(this);
    // The flag stays set for one more second, so stepping back on within it starts no fill. Then
    // the flag clears and FreshView shows the step after the one just bought.
    if (isMakeDealSuccessRecord)
        Later(1.0f, [this] {
            isMakeDealSuccessRecord = false;
            FreshView();
        });
}

void AiPorterPlatform::ShowUpgradeToast(UpgradeType eType) {
    switch (eType) {
        case UpgradeType::Porter: GameUtil::ShowToast(GameText::Get(GameText::PorterHired)); return;
        case UpgradeType::Capacity: GameUtil::ShowToast(GameText::Get(GameText::PorterCapacityUp)); return;
        case UpgradeType::Speed: GameUtil::ShowToast(GameText::Get(GameText::PorterSpeedUp)); return;
    }
    GameUtil::ShowToast("");
}

void AiPorterPlatform::MakeDeal(bool isAd) {
    RecruitmentProxy* rec = ProxyManager::RecruitmentProxy();
    if (!rec) return;
    // The step is read before UpgardeSuccess records it, so the log and the toast name the step
    // being bought and not the one after it.
    const auto next = rec->GetUpgardeNextInfo(AiPorterPlatformId);
    if (next.IsMax || isMakeDealSuccessRecord) return;  // a late second reward buys nothing more
    TLog::porter_up_show();
    TLog::porter_up_click(AiPorterPlatformId, static_cast<int>(next._RecruitmentUpgradeType), 1, isAd ? 1 : 0);
    ShowUpgradeToast(next._RecruitmentUpgradeType);
    rec->UpgardeSuccess(AiPorterPlatformId);
    if (RKGame::AIPorter* p = AiPorter.get()) p->RefreshAiPorterUpgrade();
    SetFillZero();
    SetAdProcessBarActive(false);
    if (NewUserGuideManager* guide = NewUserGuideManager::Instance()) guide->NextGuide(4);
    isMakeDealSuccessRecord = true;
    Show(AdConObj, false);
    Show(PriceConObj, false);
    // The trigger was just switched off with the ring, but TriggerExit is needed to bring up the
    // next offer. The flag is already set here, so an enter event for a boss still standing on the
    // pad is ignored.
    if (auto* c = trigger.get()) c->set_enabled(true);
    // The coins belonged to the finished step, so the next one starts from 0. An ad deal leaves
    // the stored payment untouched.
    if (!isAd) rec->SavePaidPrice(AiPorterPlatformId, 0);
    Show(CapacityConObj, false);
    Show(ShoesConObj, false);
}

// ---- the recruitment building

void Recruitment::Reflect(eng::Reflector<Recruitment>& r) { r.Field("parent", &Recruitment::parent); }

void Recruitment::OnSpawn(PrefabPoolManager& ppm) {
    Building::OnSpawn(ppm);
    // Drops a creation still pending from an earlier spawn, so one spawn leads to one round of
    // pads.
    timerCreat.Cancel();
    timerCreat = Later(CreateDelay, [this] { InitAiPorterPlatform(); });
    recruitmentModel = ProxyManager::RecruitmentProxy();
}

void Recruitment::InitAiPorterPlatform() {
    // Pads from an earlier call go back first, so calling this again replaces them instead of
    // doubling them.
    for (auto& p : aiPorterPlatforms)
        if (AiPorterPlatform* platform = p.get()) platform->DoRecycle();
    aiPorterPlatforms.clear();
    RecruitmentProxy* rec = ProxyManager::RecruitmentProxy();
    GameManager* gm = GameManager::Instance();
    if (!rec || !gm) return;
    const int count = rec->GetCurrentLevelPorterNum();
    // Porter ids start at 1. An id without a config row or a pad is skipped, so list positions
    // need not match ids: if row 2 of 3 is missing, the list holds pads 1 and 3.
    for (int id = 1; id <= count; ++id) {
        const DRRecruitmentConfig* row = rec->GetDRPorterConfig(id);
        if (!row) continue;
        AiPorterPlatform* platform = gm->CreatAIPorterPlatform(transform(), row->InitPosition(), row->InitEular());
        if (!platform) {
            GameLog("Recruitment").Error("no porter pad for porter {0}", id);
            continue;
        }
        platform->AiPorterPlatformInit(id);
        aiPorterPlatforms.emplace_back(platform);
    }
}

void Recruitment::PlayUnlockEffect() {
    AiPorterPlatform* first = aiPorterPlatforms.empty() ? nullptr : aiPorterPlatforms.front().get();
    if (!first) return;
    // GrowInWithEffect animates from the current scale to 1, so the pad is shrunk first to give it
    // something to grow. Before the delayed creation has run there is no pad, and the call does
    // nothing.
    first->transform()->set_localScale(eng::Vector3::one() * 0.9f);
    GrowInWithEffect(*first->transform());
}

// Takes back the porters alone. The pads stay in the list, where InitAiPorterPlatform can still
// find and recycle them.
void Recruitment::RecruitmentRecycle() {
    for (auto& p : aiPorterPlatforms)
        if (AiPorterPlatform* platform = p.get())
            if (RKGame::AIPorter* porter = platform->AiPorter.get()) porter->DoRecycle();
}

}  // namespace RKGame
