#pragma once
// The runtime: owns the scenes, services and schedulers, and runs one frame at a time.
//
// One frame (Player::Frame), in this order:
//  1. the host or a test sets this frame's input and passes the frame time; Input systems run
//     (input, the sound and video clocks, web requests finished since the last frame);
//  2. Start of components that became active;
//  3. fixed steps of fixedDeltaTime from an accumulator: FixedUpdate, then the Physics systems,
//     then routines waiting for the fixed step;
//  4. Update (the framework's modules, procedures, state machines and forms update from here);
//  5. routines waiting a frame, seconds or a predicate, then one-shot timers;
//  6. Tweens systems; 7. Animation systems; 8. LateUpdate; 9. Render systems;
//  10. routines waiting for the end of the frame, then EndOfFrame systems;
//  11. deferred destroys.
#include <filesystem>
#include <functional>
#include <memory>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace eng {

class Component;
class GameObject;
class Scene;

enum class FramePhase { Input, Physics, Tweens, Animation, Render, EndOfFrame, Count };

/// A per-player facility (resources cache, tween engine, physics world, ...), created on first use
/// and destroyed with the player after every scene.
class PlayerService {
public:
    virtual ~PlayerService() = default;
};

struct PlayerOptions {
    std::filesystem::path userDataDir;    ///< preferences and caches; default $XDG_DATA_HOME/tarnwick
    std::filesystem::path resourcesRoot;  ///< the resources folder; default ./Assets/GameMain/Resources
    std::filesystem::path scenesRoot;     ///< default ./Assets/GameMain/Scenes
};

struct TimeState {
    float deltaTime = 0, unscaledDeltaTime = 0, fixedDeltaTime = 0.02f, maximumDeltaTime = 1.0f / 3.0f;
    double time = 0, unscaledTime = 0, fixedTime = 0, realtimeSinceStartup = 0;
    float timeScale = 1.0f;
    int64_t frameCount = 0;
    bool inFixedStep = false;
};

class Player {
public:
    explicit Player(PlayerOptions options = {});
    ~Player();
    Player(const Player&) = delete;
    Player& operator=(const Player&) = delete;

    static Player* Current();
    static Player& Get();  ///< aborts when no player exists

    /// Runs one frame that took `seconds` of real time.
    void Frame(float seconds);
    /// Runs one frame of 1 / targetFrameRate seconds.
    void Frame();

    void Pause(bool paused);  ///< application pause (true) and resume (false)
    void Focus(bool focused);
    void Quit();  ///< OnApplicationQuit on every live component
    bool quitRequested() const { return quitRequested_; }
    void RequestQuit() { quitRequested_ = true; }
    bool focused() const { return focused_; }

    int targetFrameRate() const { return targetFrameRate_; }
    void set_targetFrameRate(int fps) { targetFrameRate_ = fps; }
    TimeState& time() { return time_; }
    const PlayerOptions& options() const { return options_; }

    int AddSystem(FramePhase phase, std::function<void()> fn);
    void RemoveSystem(int id);

    template <class S>
    S& Service() {
        const size_t slot = ServiceSlot<S>();
        if (slot < serviceSlots_.size() && serviceSlots_[slot]) return static_cast<S&>(*serviceSlots_[slot]);
        auto key = std::type_index(typeid(S));
        auto* s = new S();
        services_.emplace(key, std::unique_ptr<PlayerService>(s));
        serviceOrder_.push_back({key, slot});
        if (serviceSlots_.size() <= slot) serviceSlots_.resize(slot + 1, nullptr);
        serviceSlots_[slot] = s;
        return *s;
    }
    template <class S>
    S* FindService() {
        const size_t slot = ServiceSlot<S>();
        return slot < serviceSlots_.size() ? static_cast<S*>(serviceSlots_[slot]) : nullptr;
    }

    // ---- used by the engine's own objects ----
    std::vector<std::unique_ptr<Scene>>& scenes() { return scenes_; }
    Scene* activeScene() const { return activeScene_; }
    void set_activeScene(Scene* s) { activeScene_ = s; }
    Scene* persistentScene();
    void QueueStart(Component* c);
    void AddToUpdates(Component* c);
    void RemoveFromUpdates(Component* c);
    void QueueDestroy(Object* o, float delay);
    void RunDeferredDestroys();

    // Routines.
    RoutineHandle StartRoutine(Component* owner, Routine::Handle h, RoutineState* parent = nullptr);
    bool IsRoutineRunning(uint64_t id) const;
    void StopRoutine(uint64_t id);
    void StopRoutinesOf(Component* owner);
    void SetWait(RoutineState* s, WaitKind kind, double until = 0, std::function<bool()> pred = {},
                 bool predUntil = true);
    void WaitForRoutine(RoutineState* s, uint64_t other);
    size_t routineCount() const;

    // One-shot timers.
    uint64_t AddTimer(Object* owner, float delay, std::function<void()> fn, bool realTime);
    bool CancelTimer(uint64_t id);
    bool IsTimerPending(uint64_t id) const;

private:
    void RunStarts();
    void RunFixedSteps();
    void RunSystems(FramePhase phase);
    template <class Fn>
    void ForEachUpdatable(Fn&& fn);
    void CompactUpdates();
    void ResumeRoutines(WaitKind kind);
    void StepRoutine(RoutineState* s);
    void FinishRoutine(RoutineState* s);
    void StopRoutineState(RoutineState* s, bool resumeParent);
    void CompactRoutines();
    void RunTimers();
    template <class Fn>
    void BroadcastToLive(Fn&& fn);

    PlayerOptions options_;
    TimeState time_;
    int targetFrameRate_ = 60;
    bool quitRequested_ = false;
    bool focused_ = true;
    float fixedAccumulator_ = 0;

    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene* activeScene_ = nullptr;
    std::unique_ptr<Scene> persistent_;

    std::vector<Ref<Component>> startQueue_;
    std::vector<Component*> updates_;
    int updateIterating_ = 0;
    size_t updateHoles_ = 0;

    struct PendingDestroy {
        Ref<Object> target;
        double at;
    };
    std::vector<PendingDestroy> destroys_;

    struct SystemEntry {
        int id;
        FramePhase phase;
        std::function<void()> fn;
        bool removed = false;
    };
    std::vector<std::unique_ptr<SystemEntry>> systems_;  ///< boxed, so a running system may add others
    int systemPasses_ = 0;
    int nextSystemId_ = 1;

    std::vector<std::unique_ptr<RoutineState>> routines_;
    std::unordered_map<uint64_t, RoutineState*> routineById_;
    uint64_t nextRoutineId_ = 1;
    uint64_t waitSeq_ = 0;
    int routinePasses_ = 0;

    struct TimerEntry {
        uint64_t id;
        Ref<Object> owner;
        double due;
        bool real;
        uint64_t seq;
        std::function<void()> fn;
    };
    std::vector<TimerEntry> timers_;
    uint64_t nextTimerId_ = 1;

    /// A small number per service type, so finding a service (on every hot path) is one index.
    static size_t NewServiceSlot();
    template <class S>
    static size_t ServiceSlot() {
        static const size_t slot = NewServiceSlot();
        return slot;
    }

    struct ServiceEntry {
        std::type_index key;
        size_t slot;
    };
    std::unordered_map<std::type_index, std::unique_ptr<PlayerService>> services_;
    std::vector<ServiceEntry> serviceOrder_;
    std::vector<PlayerService*> serviceSlots_;  ///< by ServiceSlot; null when not made yet
};

/// The frame's clock, read from the current player.
class Time {
public:
    static float deltaTime();  ///< scaled; the fixed step inside FixedUpdate
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static float time();  ///< scaled seconds since start
    static float unscaledTime();
    static float realtimeSinceStartup();
    static int frameCount();
    static float timeScale();
    static void set_timeScale(float s);
};

class Application {
public:
    static int targetFrameRate();
    static void set_targetFrameRate(int fps);
    static std::filesystem::path persistentDataPath();
    static bool isFocused();
    static void Quit();
    /// Hands an address (a web page, a "mailto:") to the system; the host installs the opener, and
    /// without one the request is only logged.
    static void OpenURL(std::string_view url);
    static void SetOpenURLHandler(std::function<void(std::string_view)> handler);
};

/// One-shot timers bound to an owner: they survive the owner's deactivation and die with it.
struct TimerHandle {
    uint64_t id = 0;
    bool IsPending() const;
    void Cancel();
};
class Timers {
public:
    static TimerHandle Once(Object* owner, float delay, std::function<void()> fn);
    static TimerHandle OnceRealtime(Object* owner, float delay, std::function<void()> fn);
};

}  // namespace eng
