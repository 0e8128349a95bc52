#pragma once
// The overseer: bought for a patrol by a rewarded ad on its pad, it walks the conveyor belts for a
// while and slaps sleeping workers awake, then walks back. Driven by its own state machine.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/navigation/NavMeshAgent.h"
#include "engine/Object.h"
#include "engine/Player.h"
#include "framework/Fsm.h"
#include "tween/Tween.h"
#include "world/TUnit.h"

namespace eng {
class Animator;
class GameObject;
class Material;
class MeshRenderer;
class NavMeshAgent;
class ParticleSystem;
}  // namespace eng

namespace RKGame {

class ConveyorBelt;
class LookAtCamera;

/// One patrol point; `isShout` points are where the belt's workers are judged.
struct NavPointInfo {
    NavPointInfo(eng::Vector3 pos_, ConveyorBelt* belt, bool shout);
    eng::Vector3 pos;
    SpawnRef<ConveyorBelt> conveyorBelt;
    bool isShout = false;
};

enum class OverseerState {
    OverseerNone = 0,
    OverseerWait = 1,
    OverseerMove = 2,
    OverseerJudge = 3,
    OverseerBack = 4,
    OverseerShout = 5,
};
const char* OverseerStateName(OverseerState s);

class Overseer : public TUnit {
    ENG_TYPE(Overseer, TUnit)

public:
    static constexpr float AgentSpeed = 3.0f;
    static constexpr float ArriveDistance = 0.5f;
    static constexpr float TurnSeconds = 0.4f;
    static constexpr float SlapDelay = 0.6f;
    static constexpr float SlapEffectDelay = 0.3f;
    static constexpr float JudgeSeconds = 2.0f;
    static constexpr float BackSettleSeconds = 0.5f;
    static constexpr int SlapEffectId = 12007;
    static constexpr const char* FillProperty = "_Fillpercentage";
    static void Reflect(eng::Reflector<Overseer>& r);

    OverseerState overseerCurrentState = OverseerState::OverseerNone;
    eng::Ref<eng::Animator> animator;
    eng::Ref<eng::ParticleSystem> shoutEffect;
    std::vector<NavPointInfo> NavPath;
    eng::Ref<eng::MeshRenderer> FillMeshRender;
    std::shared_ptr<eng::Material> fillMaterial;
    eng::Ref<LookAtCamera> LookAtCameraTransf;
    eng::Ref<eng::GameObject> CueBgObj;
    bool isTimeUp = false;
    std::function<void()> ActionPlatformAdShow;
    eng::Vector3 OverseerInitPos{0, 0, 0};
    eng::TimerHandle delayTimer1;
    eng::TimerHandle delayTimer2;
    eng::TimerHandle delayTimer3;
    int slapWorkerCount = 0;

    OverseerState OverseerCurrentState() const { return overseerCurrentState; }

    void InitOverseer();
    void InitFsm(const std::string& fsmName);
    void ChangeFsmState(OverseerState s);
    void OnFsmUpdateChangeAction(OverseerState s, const std::function<void()>& action);
    gf::Fsm<Overseer>* OverseerFsm() const;

    void OverseerLaunch(float time, std::function<void()> actionAdShow);
    /// True from a launch that found belts until the overseer stands on its pad again.
    bool IsOnPatrol() const { return onPatrol_; }

    /// The patrol points for the belts in list order (see StartSearchPath); empty when none qualifies.
    static std::vector<NavPointInfo> PatrolPath(const std::vector<ConveyorBelt*>& belts);
    static bool Qualifies(const ConveyorBelt* belt);
    static eng::Vector3 GetBeltForwardPoint(const ConveyorBelt& belt);
    static eng::Vector3 GetBeltShoutPoint(const ConveyorBelt& belt);

    void StartSearchPath();
    void CheckNavNext(bool isFirst);
    bool CheckSleepWorkerAndHit();
    void BackArriveStop();
    void HideSelfFillObj();
    void KillAllTimer();
    void PlayAnimaNormal(const std::string& name);
    void Shout();
    /// Walks toward `target` when active and the agent exists and is enabled.
    void MoveTo(eng::Vector3 target);
    /// The arrival test of the move and back states.
    bool HasArrived() const;
    eng::NavMeshAgent* Agent() const { return agent_.get(); }
    float FillPercentage() const;

    void OnInit(PrefabPoolManager& ppm) override;
    void OnSpawn(PrefabPoolManager& ppm) override;
    void OnDeSpawn(PrefabPoolManager& ppm) override;
    void OnUpdate(float delta) override;

protected:
    void OnDestroy() override;

private:
    void DestroyMachine();
    void Slap(const SpawnRef<ConveyorBelt>& belt);
    void SetFill(float value);
    void SetAgentEnabled(bool on);

    eng::Ref<eng::NavMeshAgent> agent_;
    std::string fsmName_;
    tween::Tween fillTween_;
    std::vector<eng::TimerHandle> effectTimers_;
    bool onPatrol_ = false;
};

class OverseerNone : public gf::FsmState<Overseer> {
public:
    void OnUpdate(gf::Fsm<Overseer>& fsm, float elapse, float realElapse) override;
};
class OverseerWait : public gf::FsmState<Overseer> {
public:
    void OnUpdate(gf::Fsm<Overseer>& fsm, float elapse, float realElapse) override;
};
class OverseerMove : public gf::FsmState<Overseer> {
public:
    void OnEnter(gf::Fsm<Overseer>& fsm) override;
    void OnUpdate(gf::Fsm<Overseer>& fsm, float elapse, float realElapse) override;
};
class OverseerJudge : public gf::FsmState<Overseer> {
public:
    void OnEnter(gf::Fsm<Overseer>& fsm) override;
    void OnUpdate(gf::Fsm<Overseer>& fsm, float elapse, float realElapse) override;
};
class OverseerBack : public gf::FsmState<Overseer> {
public:
    void OnEnter(gf::Fsm<Overseer>& fsm) override;
    void OnUpdate(gf::Fsm<Overseer>& fsm, float elapse, float realElapse) override;
};
class OverseerShout : public gf::FsmState<Overseer> {
public:
    void OnUpdate(gf::Fsm<Overseer>& fsm, float elapse, float realElapse) override;
};

}  // namespace RKGame
