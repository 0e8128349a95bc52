#pragma once
// A hired porter: fetches goods from a storage, walks them to a counter (gears to a gear part),
// waits until it is unloaded, and starts again. Driven by its own state machine.
#include <functional>
#include <string>
#include <vector>

#include "world/actors/AICarryItemHelper.h"
#include "world/actors/Porter.h"
#include "data/SoundIds.h"
#include "data/records/RecruitmentProxy.h"
#include "engine/Object.h"
#include "framework/Fsm.h"

namespace eng {
class Animator;
class GameObject;
class NavMeshAgent;
class Renderer;
}  // namespace eng

namespace RKGame {

class Building;
class GoodsStorage;

enum class AIPorterState {
    AiInitState = 0,
    AiSearchState = 1,
    AiMoveToResoure = 2,
    AiMoveToSettlement = 3,
    AiWaitSettlement = 4,
    AiNoneState = 5,
    AiWaitLaunchState = 6,
};
const char* AIPorterStateName(AIPorterState s);

class AIPorter : public Porter {
    ENG_TYPE(AIPorter, Porter)

public:
    static constexpr float AiporterBaseSpeed = 2.0f;
    static constexpr float AiporterShoesSpeed = 3.0f;
    static constexpr int AiporterBaseCapacity = 4;
    static constexpr int AiporterCartCapacity = 8;
    static constexpr float ArriveDistance = 1.0f;
    static constexpr float RetrySeconds = 2.0f;
    static constexpr int LoadSound = SoundId::Carry;
    static constexpr const char* Tag = "AIPorter";
    static void Reflect(eng::Reflector<AIPorter>& r);

    eng::Ref<eng::Animator> aniamtor;  ///< layer 0 whole body, layer 1 upper body
    eng::Ref<eng::Renderer> bodyRenderer;
    eng::Ref<eng::Renderer> trolleyRenderer;
    eng::Ref<eng::GameObject> feetSkinObj;
    eng::Ref<eng::GameObject> shoesLeftObj;
    eng::Ref<eng::GameObject> shoesRightObj;
    eng::Ref<eng::GameObject> pushCartObj;
    eng::Ref<AICarryItemHelper> AICarryItemHelper_;

    bool isPlayUpBody = false;
    AIPorterState aIPorterCurrentState = AIPorterState::AiInitState;
    SpawnRef<GoodsStorage> goodsStorageFind;  ///< the storage this porter has claimed
    int AiId = 0;

    void InitAIPorter(int porterId);
    void RefreshAiPorterUpgrade();

    bool AddItem(ResourceItem& item) override;
    ResourceItem* ReduceStackItem(ItemCollectType type) override;

    void ChangeFsmState(AIPorterState s);
    void OnFsmUpdateChangeAction(AIPorterState s, const std::function<void()>& action);
    void InitFsm(const std::string& name);
    gf::Fsm<AIPorter>* AIPorterFsm() const;

    void PlayAnimaNormal(const std::string& name);
    void PlayAnimaUpBody(bool isPlay, const std::string& name);
    void SetPorterColor();
    int GetResourceItemsCount() const;
    bool IsPushCart() const { return aiPorterData.PushCartLevel != 0; }
    const RecruitmentProxy::AiPorterData& AiPorterData() const { return aiPorterData; }
    AIPorterState AIPorterCurrentState() const { return aIPorterCurrentState; }
    eng::NavMeshAgent* Agent() const;
    /// Walks toward `target` when the agent exists and is enabled.
    void MoveTo(eng::Vector3 target);
    void SetAgentAndColliderEnabled(bool on);

    // The search step and the delivery set-out, run by the states.
    void StartSeaching();
    void SetOutToDeliver();
    /// The stand-still test of the search state.
    void SearchStandStill(float& actionTime, float interWaitTime, float elapse);
    bool HasArrived() const;
    bool HasDeliveryTarget() const { return !DeliveryPlaces().empty(); }
    /// Where the carried goods may go: the gear parts for gears, else the counters.
    std::vector<Building*> DeliveryPlaces() const;
    /// The spot to walk to at such a place: a gear part's porter spot, or this porter's own spot at a counter.
    eng::Vector3 DeliverySpot(Building& place) const;
    void CancelRetry();
    bool RetryPending() const { return retry_.IsPending(); }

    void OnInit(PrefabPoolManager& ppm) override;
    void OnSpawn(PrefabPoolManager& ppm) override;
    void OnDeSpawn(PrefabPoolManager& ppm) override;

protected:
    void OnDestroy() override;

private:
    AICarryItemHelper* Stack();
    void DestroyMachine();
    void ReleaseClaim();
    void ArmRetry();

    RecruitmentProxy::AiPorterData aiPorterData;
    eng::Ref<eng::NavMeshAgent> agent_;
    std::string fsmName_;
    eng::TimerHandle retry_;
};

class AiSearchState : public gf::FsmState<AIPorter> {
public:
    float actionTime = 0;
    float interWaitTime = 1.0f;
    void OnEnter(gf::Fsm<AIPorter>& fsm) override;
    void OnUpdate(gf::Fsm<AIPorter>& fsm, float elapse, float realElapse) override;
    void OnLeave(gf::Fsm<AIPorter>& fsm, bool isShutdown) override;
};
class AiMoveToResoure : public gf::FsmState<AIPorter> {
public:
    void OnEnter(gf::Fsm<AIPorter>& fsm) override;
    void OnUpdate(gf::Fsm<AIPorter>& fsm, float elapse, float realElapse) override;
};
class AiMoveToSettlement : public gf::FsmState<AIPorter> {
public:
    void OnEnter(gf::Fsm<AIPorter>& fsm) override;
    void OnUpdate(gf::Fsm<AIPorter>& fsm, float elapse, float realElapse) override;
};
class AiWaitSettlement : public gf::FsmState<AIPorter> {
public:
    void OnInit(gf::Fsm<AIPorter>& fsm) override;
    void OnUpdate(gf::Fsm<AIPorter>& fsm, float elapse, float realElapse) override;
};
class AiNoneState : public gf::FsmState<AIPorter> {
public:
    void OnUpdate(gf::Fsm<AIPorter>& fsm, float elapse, float realElapse) override;
};
class AiWaitLaunchState : public gf::FsmState<AIPorter> {
public:
    void OnEnter(gf::Fsm<AIPorter>& fsm) override;
    void OnUpdate(gf::Fsm<AIPorter>& fsm, float elapse, float realElapse) override;
    void OnLeave(gf::Fsm<AIPorter>& fsm, bool isShutdown) override;
};

}  // namespace RKGame
