#pragma once
// The boss's controller: its state machine and the request/poll protocol that drives it, the
// two-layer animator, the special-state flags, the suitcase and slapping.
#include <cstdint>
#include <functional>
#include <string>

#include "world/actors/Boss.h"
#include "engine/Component.h"
#include "engine/Object.h"
#include "framework/Fsm.h"

namespace RKGame {

class BossContorl : public eng::Component {
    ENG_TYPE(BossContorl, eng::Component)

public:
    static constexpr int SlapEffect = 12007;
    static void Reflect(eng::Reflector<BossContorl>& r);
    bool ReceivesUpdates() const override { return false; }

    eng::Ref<eng::Animator> bossAniamtor;  ///< layer 0 whole body, layer 1 upper body
    eng::Ref<Suitcase> suitcase;
    eng::Ref<eng::Transform> transfLiftPoint;
    int32_t BossSpStateNum = 0;
    BossState bossCurrentState = BossState::BossIdleState;
    int slapWorkerCount = 0;

    Boss* boss() const { return boss_.get(); }
    /// The machine, looked up by its name: it lives in the framework, which may go first.
    gf::Fsm<Boss>* BossFsm() const;

    void OnInit(Boss& owner);
    void InitFsm(const std::string& name);
    void Onspawn();
    void OnUpdate() {}

    /// The request: caches the state and raises the datum named after it; a repeat is dropped.
    void ChangeFsmState(BossState s);
    /// The poll: runs `action` once when the datum for `s` is raised.
    void OnFsmUpdateChangeAction(BossState s, const std::function<void()>& action);
    BossState GetBossState() const { return bossCurrentState; }

    void SetSpState(BossSpState flag, bool on);
    bool GetSpState(BossSpState flag) const { return (BossSpStateNum & static_cast<int32_t>(flag)) != 0; }
    void SetCollectPoint(bool isCarry);

    void PlayAnimaNormal(const std::string& name);
    void PlayAnimaUpBody(bool isPlay, const std::string& name);
    void PlayTransportationMoveAnima();
    void PlayTransportationIdleAnima();
    void FreshBossTransportAnima();
    void PlayCollectMoneyAnim();
    void OnCheckHitWorker(Worker& worker);

protected:
    void OnDestroy() override;

private:
    eng::Ref<Boss> boss_;
    std::string fsmName_;
};

/// The states of the boss's machine; each polls its targets after its own work.
class BossIdleState : public gf::FsmState<Boss> {
public:
    void OnEnter(gf::Fsm<Boss>& fsm) override;
    void OnUpdate(gf::Fsm<Boss>& fsm, float elapse, float realElapse) override;
};
class BossMoveState : public gf::FsmState<Boss> {
public:
    void OnEnter(gf::Fsm<Boss>& fsm) override;
    void OnUpdate(gf::Fsm<Boss>& fsm, float elapse, float realElapse) override;
};
class BossTakeLiftState : public gf::FsmState<Boss> {};
class BossHitWorkerState : public gf::FsmState<Boss> {
public:
    static constexpr float Duration = 1.2f;
    void OnUpdate(gf::Fsm<Boss>& fsm, float elapse, float realElapse) override;
};
class BossTransportState : public gf::FsmState<Boss> {
public:
    void OnUpdate(gf::Fsm<Boss>& fsm, float elapse, float realElapse) override;
};

}  // namespace RKGame
