/*
 * Drives the game one frame at a time and looks after what lives across frames: scenes, systems,
 * components, routines, timers and pending destroys. Frame advances the clocks, then runs its
 * phases in a fixed order from input to deferred destroys. Callbacks may change the lists being
 * walked, so the walks over systems, components and routines stop at the size they started with,
 * and removed entries are dropped only once no walk is under way. One Player exists at a time; the
 * Time and Application functions here reach it through Player::Get, which aborts when there is
 * none.
 */
#include "engine/Player.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "engine/EngineTypes.h"
#include "engine/GameObject.h"
#include "engine/Log.h"
#include "engine/RoutineState.h"
#include "engine/Scene.h"
#include "engine/SceneGraph.h"
#include "engine/StoreHealth.h"
#include "engine/Transform.h"

namespace eng {
namespace {
Player* g_current = nullptr;

std::filesystem::path DefaultUserDir() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg) return std::filesystem::path(xdg) / "tarnwick";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local/share/tarnwick";
    return std::filesystem::temp_directory_path() / "tarnwick";
}

}  // namespace

Player::Player(PlayerOptions options) : options_(std::move(options)) {
    if (g_current) {
        std::fprintf(stderr, "only one Player may exist at a time\n");
        std::abort();
    }
    g_current = this;
    StoreHealth::Reset();
    RegisterEngineTypes();
    if (options_.userDataDir.empty()) options_.userDataDir = DefaultUserDir();
    if (options_.resourcesRoot.empty()) options_.resourcesRoot = "Assets/GameMain/Resources";
    if (options_.scenesRoot.empty()) options_.scenesRoot = "Assets/GameMain/Scenes";
    std::error_code ec;
    std::filesystem::create_directories(options_.userDataDir, ec);
    persistent_ = std::make_unique<Scene>();
    persistent_->name_ = "DontDestroyOnLoad";
    SceneManager::CreateScene("Untitled");
}

Player::~Player() {
    // Scenes go first (OnDisable, OnDestroy), then routines, then services in reverse order.
    while (!scenes_.empty()) SceneManager::UnloadScene(scenes_.back().get());
    while (!persistent_->roots_.empty()) SceneGraph::DestroyObjectNow(persistent_->roots_.back().get());
    // A coroutine handle doesn't free its frame, so suspended routines are destroyed by hand.
    // Ended ones were already destroyed in FinishRoutine, which also marked them dead.
    for (auto& s : routines_)
        if (!s->dead && s->handle) s->handle.destroy();
    routines_.clear();
    routineById_.clear();
    timers_.clear();
    systems_.clear();
    for (auto it = serviceOrder_.rbegin(); it != serviceOrder_.rend(); ++it) {
        // Gone from lookups first: a service's teardown may look for the others.
        serviceSlots_[it->slot] = nullptr;
        services_.erase(it->key);
    }
    // Cleared last, so Player::Get still answers while scenes, systems and services are torn down.
    g_current = nullptr;
}

Player* Player::Current() { return g_current; }

size_t Player::NewServiceSlot() {
    static std::atomic<size_t> next{0};
    return next++;
}

Player& Player::Get() {
    if (!g_current) {
        std::fprintf(stderr, "no Player is running\n");
        std::abort();
    }
    return *g_current;
}

Scene* Player::persistentScene() { return persistent_.get(); }

// ---- the frame ----

void Player::Frame() { Frame(1.0f / static_cast<float>(targetFrameRate_ > 0 ? targetFrameRate_ : 60)); }

void Player::Frame(float seconds) {
    seconds = std::max(0.0f, seconds);
    TimeState& t = time_;
    ++t.frameCount;
    // A long hitch is capped for game time but not for realtimeSinceStartup. With a maximum of
    // 0.25 and timeScale 0.5, a frame of 2 s adds 0.25 to unscaledTime, 0.125 to time and 2 to
    // realtimeSinceStartup.
    t.unscaledDeltaTime = std::min(seconds, t.maximumDeltaTime);
    t.deltaTime = t.unscaledDeltaTime * t.timeScale;
    t.realtimeSinceStartup += seconds;
    t.unscaledTime += t.unscaledDeltaTime;
    t.time += t.deltaTime;

    RunSystems(FramePhase::Input);
    RunStarts();
    RunFixedSteps();
    ForEachUpdatable([](Component* c) { c->Update(); });
    // Each call is a pass of its own. A routine resumed here that then waits on a predicate can be
    // tested further down in the same frame, while frame and time waits hold until the next frame.
    ResumeRoutines(WaitKind::Frame);
    ResumeRoutines(WaitKind::Seconds);
    ResumeRoutines(WaitKind::RealSeconds);
    ResumeRoutines(WaitKind::Predicate);
    RunTimers();
    RunSystems(FramePhase::Tweens);
    RunSystems(FramePhase::Animation);
    ForEachUpdatable([](Component* c) { c->LateUpdate(); });
    RunSystems(FramePhase::Render);
    ResumeRoutines(WaitKind::EndOfFrame);
    RunSystems(FramePhase::EndOfFrame);
    // Comes after the render and end of frame phases, so an object destroyed without delay still
    // takes part in them.
    RunDeferredDestroys();
    CompactRoutines();
}

void Player::RunStarts() {
    // Components woken by a Start get theirs in the same pass.
    for (int round = 0; round < 16 && !startQueue_.empty(); ++round) {
        std::vector<Ref<Component>> queue;
        // Swapping empties startQueue_, so a Start that wakes others appends to it without
        // disturbing this loop. The 16 rounds bound an endless chain; what is left stays queued
        // for the next frame.
        queue.swap(startQueue_);
        for (auto& r : queue) {
            Component* c = r.get();
            if (!c) continue;
            c->startQueued_ = false;
            if (c->started_ || !c->enableCalled_) continue;
            c->started_ = true;
            SafeInvoke([c] { c->Start(); });
            // Start may have destroyed or disabled the component, so r is resolved again before c
            // is touched.
            if (r && c->enableCalled_ && c->ReceivesUpdates()) AddToUpdates(c);
        }
    }
}

void Player::RunFixedSteps() {
    TimeState& t = time_;
    fixedAccumulator_ += t.deltaTime;
    const float step = t.fixedDeltaTime;
    // Game time is spent in whole steps and the rest is kept: 0.05 s at a step of 0.02 runs two
    // steps and leaves 0.01. The 1e-6 keeps rounding from delaying a due step but can leave the
    // sum slightly below zero, hence the reset after the loop. The step must be above zero for the
    // loop to end.
    while (fixedAccumulator_ + 1e-6f >= step) {
        fixedAccumulator_ -= step;
        // While set, Time::deltaTime and Time::time answer with the fixed step values.
        t.inFixedStep = true;
        t.fixedTime += step;
        ForEachUpdatable([](Component* c) { c->FixedUpdate(); });
        RunSystems(FramePhase::Physics);
        ResumeRoutines(WaitKind::FixedStep);
        t.inFixedStep = false;
    }
    if (fixedAccumulator_ < 0) fixedAccumulator_ = 0;
}

void Player::RunSystems(FramePhase phase) {
    // Systems added while running wait for the next pass; removed ones are skipped, then dropped.
    ++systemPasses_;
    const size_t n = systems_.size();
    for (size_t i = 0; i < n; ++i) {
        SystemEntry* s = systems_[i].get();
        if (s->phase == phase && !s->removed) SafeInvoke(s->fn);
    }
    if (--systemPasses_ == 0) std::erase_if(systems_, [](auto& s) { return s->removed; });
}

int Player::AddSystem(FramePhase phase, std::function<void()> fn) {
    int id = nextSystemId_++;
    systems_.push_back(std::make_unique<SystemEntry>(SystemEntry{id, phase, std::move(fn)}));
    return id;
}

void Player::RemoveSystem(int id) {
    for (auto& s : systems_)
        if (s->id == id) s->removed = true;
    // During a pass the entry is only marked: a system may remove itself, and erasing it would
    // destroy the function being executed.
    if (systemPasses_ == 0) std::erase_if(systems_, [](auto& s) { return s->removed; });
}

template <class Fn>
void Player::ForEachUpdatable(Fn&& fn) {
    ++updateIterating_;
    const size_t n = updates_.size();
    for (size_t i = 0; i < n; ++i)
        if (Component* c = updates_[i]) SafeInvoke([&] { fn(c); });
    if (--updateIterating_ == 0 && updateHoles_ > 0) CompactUpdates();
}

// Closes the gaps in place and keeps the order. Each survivor gets its new index, since
// RemoveFromUpdates finds it by updateSlot_: [A, null, C] becomes [A, C] and C moves from slot 2
// to 1.
void Player::CompactUpdates() {
    size_t w = 0;
    for (size_t r = 0; r < updates_.size(); ++r)
        if (Component* c = updates_[r]) {
            c->updateSlot_ = static_cast<int>(w);
            updates_[w++] = c;
        }
    updates_.resize(w);
    updateHoles_ = 0;
}

void Player::QueueStart(Component* c) {
    if (c->startQueued_) return;
    c->startQueued_ = true;
    startQueue_.emplace_back(c);
}

void Player::AddToUpdates(Component* c) {
    // A crowd of objects that do nothing each frame (piled coins) costs the loop nothing.
    if (c->updateSlot_ >= 0) return;
    // The type info must describe the exact class to allow the shortcut. A subclass that reports
    // its base's info might override Update, so it stays in the loop.
    if (const TypeInfo* type = c->GetTypeInfo(); !type->takesFrameHooks && type->cppType == typeid(*c)) return;
    c->updateSlot_ = static_cast<int>(updates_.size());
    updates_.push_back(c);
}

void Player::RemoveFromUpdates(Component* c) {
    if (c->updateSlot_ < 0) return;
    updates_[static_cast<size_t>(c->updateSlot_)] = nullptr;
    c->updateSlot_ = -1;
    ++updateHoles_;
    if (updateIterating_ == 0) CompactUpdates();
}

void Player::QueueDestroy(Object* o, float delay) {
    // Counted on scaled time, so a delayed destroy stands still while timeScale is 0.
    destroys_.push_back({Ref<Object>(o), time_.time + std::max(0.0f, delay)});
}

void Player::RunDeferredDestroys() {
    if (destroys_.empty()) return;
    std::vector<PendingDestroy> due;
    std::vector<PendingDestroy> later;
    for (auto& d : destroys_) (d.at <= time_.time ? due : later).push_back(d);
    // Replaced before anything is destroyed, so a destroy queued by a teardown callback goes into
    // the new list and waits for the next frame.
    destroys_ = std::move(later);
    for (auto& d : due)
        if (Object* o = d.target.get()) DestroyImmediate(o);
}

// ---- application events ----

template <class Fn>
void Player::BroadcastToLive(Fn&& fn) {
    // Targets are gathered before the first call, as a callback may change the hierarchy being
    // walked. The Refs then skip components destroyed along the way.
    std::vector<Ref<Component>> targets;
    std::function<void(GameObject*)> walk = [&](GameObject* g) {
        if (!g->activeInHierarchy()) return;
        for (auto& c : g->components_)
            if (c->awoken_) targets.emplace_back(c.get());
        for (auto& ch : g->children_) walk(ch.get());
    };
    for (auto& s : scenes_)
        for (auto& r : s->roots_) walk(r.get());
    for (auto& r : persistent_->roots_) walk(r.get());
    for (auto& r : targets)
        if (Component* c = r.get()) SafeInvoke([&] { fn(c); });
}

void Player::Pause(bool paused) {
    BroadcastToLive([paused](Component* c) { c->OnApplicationPause(paused); });
}

void Player::Focus(bool focused) {
    focused_ = focused;
    BroadcastToLive([focused](Component* c) { c->OnApplicationFocus(focused); });
}

void Player::Quit() {
    BroadcastToLive([](Component* c) { c->OnApplicationQuit(); });
}

// ---- routines ----

RoutineHandle Player::StartRoutine(Component* owner, Routine::Handle h, RoutineState* parent) {
    if (!h) return {};
    auto state = std::make_unique<RoutineState>();
    RoutineState* s = state.get();
    s->id = nextRoutineId_++;
    s->handle = h;
    s->owner = owner;
    s->parentId = parent ? parent->id : 0;
    h.promise().state = s;
    routines_.push_back(std::move(state));
    routineById_[s->id] = s;
    if (owner) ++owner->routineCount_;
    // The first step runs here, before the caller has the handle; a routine that never suspends is
    // already finished on return.
    uint64_t id = s->id;
    StepRoutine(s);
    return RoutineHandle{id};
}

bool Player::IsRoutineRunning(uint64_t id) const {
    auto it = routineById_.find(id);
    return it != routineById_.end() && !it->second->dead && !it->second->stopped;
}

size_t Player::routineCount() const { return routineById_.size(); }

// Two stamps hold a new wait back: waitSeq keeps the pass now running from serving it, and
// waitFrame holds frame and time waits until a later frame.
void Player::SetWait(RoutineState* s, WaitKind kind, double until, std::function<bool()> pred, bool predUntil) {
    s->wait = kind;
    s->waitSeq = waitSeq_;
    s->waitFrame = time_.frameCount;
    s->resumeAt = until;
    s->predicate = std::move(pred);
    s->predicateUntil = predUntil;
}

// Links both sides by id rather than pointer, so a waiter that has ended is simply not found.
// childId lets FinishRoutine check that the waiter is still waiting for this very routine.
void Player::WaitForRoutine(RoutineState* s, uint64_t other) {
    SetWait(s, WaitKind::Child);
    s->childId = other;
    auto it = routineById_.find(other);
    if (it != routineById_.end()) it->second->waiters.push_back(s->id);
}

void Player::StepRoutine(RoutineState* s) {
    if (s->dead || s->stopped) return;
    s->wait = WaitKind::None;
    // While this is set, StopRoutineState only marks the routine, as a coroutine's frame can't be
    // destroyed while it executes.
    s->running = true;
    s->handle.resume();
    s->running = false;
    if (s->handle.done()) {
        if (auto err = s->handle.promise().error) {
            try {
                std::rethrow_exception(err);
            } catch (const std::exception& e) {
                Debug::LogException(e);
            } catch (...) {
                Debug::LogException("unknown exception in a routine");
            }
        }
        FinishRoutine(s);
    } else if (s->stopped) {
        // Stopped during its own step; the frame can go now that it is suspended.
        FinishRoutine(s);
    }
}

void Player::FinishRoutine(RoutineState* s) {
    if (s->dead) return;
    // Marked first, since destroying the frame runs destructors that may lead back here. The state
    // itself stays in routines_ until CompactRoutines erases it.
    s->dead = true;
    s->stopped = true;
    if (s->handle) s->handle.destroy();
    s->handle = {};
    routineById_.erase(s->id);
    if (Component* o = s->owner.get()) --o->routineCount_;
    // Whoever waited for this routine goes on: at once when it ended by itself, which is what a
    // nested routine's parent expects.
    auto waiters = std::move(s->waiters);
    for (uint64_t w : waiters) {
        auto it = routineById_.find(w);
        if (it == routineById_.end()) continue;
        RoutineState* ws = it->second;
        if (ws->dead || ws->stopped || ws->wait != WaitKind::Child || ws->childId != s->id) continue;
        if (ws->running) continue;
        StepRoutine(ws);
    }
}

// Stopping goes down the chain: a routine waiting on a child it started takes the child along,
// while one that merely waits for another's routine leaves that running. The child gets
// resumeWaiters false because its parent is the one being stopped.
void Player::StopRoutineState(RoutineState* s, bool resumeWaiters) {
    if (s->dead || s->stopped) return;
    s->stopped = true;
    if (s->wait == WaitKind::Child) {
        auto it = routineById_.find(s->childId);
        if (it != routineById_.end() && it->second->parentId == s->id) StopRoutineState(it->second, false);
    }
    if (!resumeWaiters) s->waiters.clear();
    if (!s->running) FinishRoutine(s);
}

void Player::StopRoutine(uint64_t id) {
    auto it = routineById_.find(id);
    if (it != routineById_.end()) StopRoutineState(it->second, true);
}

void Player::StopRoutinesOf(Component* owner) {
    if (owner->routineCount_ <= 0) return;
    // Ids are collected first because stopping a routine edits routineById_. Sorted, they follow
    // the order of starting, and StopRoutine looks each one up again in case an earlier stop ended
    // it.
    std::vector<uint64_t> ids;
    for (auto& [id, s] : routineById_)
        if (s->owner.get() == owner) ids.push_back(id);
    std::sort(ids.begin(), ids.end());
    for (uint64_t id : ids) StopRoutine(id);
}

void Player::ResumeRoutines(WaitKind kind) {
    const uint64_t pass = ++waitSeq_;
    ++routinePasses_;
    const size_t n = routines_.size();
    for (size_t i = 0; i < n; ++i) {
        RoutineState* s = routines_[i].get();
        if (s->dead || s->stopped || s->running || s->wait != kind || s->waitSeq >= pass) continue;
        bool ready = true;
        switch (kind) {
            case WaitKind::Frame: ready = time_.frameCount > s->waitFrame; break;
            case WaitKind::Seconds: ready = time_.frameCount > s->waitFrame && time_.time >= s->resumeAt; break;
            case WaitKind::RealSeconds:
                ready = time_.frameCount > s->waitFrame && time_.realtimeSinceStartup >= s->resumeAt;
                break;
            case WaitKind::Predicate: {
                bool v = false;
                SafeInvoke([&] { v = s->predicate(); });
                // predicateUntil tells two uses apart: true waits until the predicate holds, false
                // waits while it holds.
                ready = v == s->predicateUntil;
                break;
            }
            // Fixed step and end of frame waits are ready in the first pass after they were set.
            // Child waits aren't polled; FinishRoutine resumes them.
            default: break;
        }
        if (ready) StepRoutine(s);
    }
    --routinePasses_;
}

void Player::CompactRoutines() {
    if (routinePasses_ > 0) return;
    std::erase_if(routines_, [](auto& s) { return s->dead && !s->running; });
}

// ---- timers ----

uint64_t Player::AddTimer(Object* owner, float delay, std::function<void()> fn, bool realTime) {
    uint64_t id = nextTimerId_++;
    double now = realTime ? time_.realtimeSinceStartup : time_.time;
    // The sequence stamp keeps a timer added by a timer callback out of the running pass, even
    // with no delay. A null owner gives an empty Ref, and RunTimers drops such a timer unrun.
    timers_.push_back({id, Ref<Object>(owner), now + std::max(0.0f, delay), realTime, waitSeq_, std::move(fn)});
    return id;
}

bool Player::CancelTimer(uint64_t id) {
    for (auto& t : timers_)
        if (t.id == id && t.fn) {
            // Only emptied, since RunTimers may be in the middle of its work; it erases empty
            // entries at the end.
            t.fn = nullptr;
            return true;
        }
    return false;
}

bool Player::IsTimerPending(uint64_t id) const {
    for (auto& t : timers_)
        if (t.id == id) return t.fn && t.owner;
    return false;
}

void Player::RunTimers() {
    const uint64_t pass = ++waitSeq_;
    std::vector<std::pair<double, uint64_t>> due;
    for (auto& t : timers_) {
        if (!t.fn || !t.owner || t.seq >= pass) continue;
        double now = t.real ? time_.realtimeSinceStartup : time_.time;
        if (now >= t.due) due.emplace_back(t.due, t.id);
    }
    // Pairs sort by due time, then by id, so timers with the same due time fire in the order they
    // were added.
    std::stable_sort(due.begin(), due.end());
    for (auto& entry : due) {
        const auto id = entry.second;
        // Looked up again: an earlier callback may have cancelled it or killed its owner.
        auto it = std::find_if(timers_.begin(), timers_.end(), [id](auto& t) { return t.id == id; });
        if (it == timers_.end() || !it->fn || !it->owner) continue;
        // Moved out because the callback may add timers and reallocate timers_, which would
        // invalidate the iterator. The explicit null marks the timer as spent, as a moved-from
        // std::function has no specified state.
        auto fn = std::move(it->fn);
        it->fn = nullptr;
        SafeInvoke(fn);
    }
    std::erase_if(timers_, [](auto& t) { return !t.fn || !t.owner; });
}

bool TimerHandle::IsPending() const {
    Player* p = Player::Current();
    return id && p && p->IsTimerPending(id);
}

void TimerHandle::Cancel() {
    // Uses Current rather than Get, so cancelling after the Player is gone does nothing instead of
    // aborting.
    if (Player* p = Player::Current(); p && id) p->CancelTimer(id);
    id = 0;
}

TimerHandle Timers::Once(Object* owner, float delay, std::function<void()> fn) {
    return {Player::Get().AddTimer(owner, delay, std::move(fn), false)};
}

TimerHandle Timers::OnceRealtime(Object* owner, float delay, std::function<void()> fn) {
    return {Player::Get().AddTimer(owner, delay, std::move(fn), true)};
}

// ---- Time and Application ----

float Time::deltaTime() {
    const TimeState& t = Player::Get().time();
    return t.inFixedStep ? t.fixedDeltaTime : t.deltaTime;
}
float Time::unscaledDeltaTime() { return Player::Get().time().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return Player::Get().time().fixedDeltaTime; }
float Time::time() {
    const TimeState& t = Player::Get().time();
    return static_cast<float>(t.inFixedStep ? t.fixedTime : t.time);
}
float Time::unscaledTime() { return static_cast<float>(Player::Get().time().unscaledTime); }
float Time::realtimeSinceStartup() { return static_cast<float>(Player::Get().time().realtimeSinceStartup); }
int Time::frameCount() { return static_cast<int>(Player::Get().time().frameCount); }
float Time::timeScale() { return Player::Get().time().timeScale; }
// Negative scales become 0, so game time can stop but not run backwards.
void Time::set_timeScale(float s) { Player::Get().time().timeScale = std::max(0.0f, s); }

int Application::targetFrameRate() { return Player::Get().targetFrameRate(); }
void Application::set_targetFrameRate(int fps) { Player::Get().set_targetFrameRate(fps); }
std::filesystem::path Application::persistentDataPath() { return Player::Get().options().userDataDir; }
bool Application::isFocused() { return Player::Get().focused(); }
void Application::Quit() { Player::Get().RequestQuit(); }

}  // namespace eng
