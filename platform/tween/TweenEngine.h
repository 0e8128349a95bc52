#pragma once
// The per-player service behind tween::*: pooled tween records updated in the Tweens phase.
// Game code uses tween/Tween.h; this header is for the tween library itself and for tools.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/Object.h"
#include "engine/Player.h"
#include "tween/Tween.h"

namespace tween {

enum class Kind : uint8_t {
    Position,
    LocalPosition,
    PositionAxis,
    LocalPositionAxis,
    Rotation,
    LocalRotation,
    RotationAdd,
    LookAt,
    Scale,
    Jump,
    LocalJump,
    GroupAlpha,
    GraphicAlpha,
    GraphicColor,
    SizeDelta,
    AnchorPos,
    MaterialFloat,
    MaterialColor,
    MaterialOffset,
    Custom,
    Sequence,
};

/// Fixed-address storage grown a block at a time, so records stay put while callbacks add more.
template <class T, size_t Block = 64>
class BlockPool {
public:
    T& operator[](uint32_t i) { return blocks_[i / Block][i % Block]; }
    const T& operator[](uint32_t i) const { return blocks_[i / Block][i % Block]; }
    size_t capacity() const { return blocks_.size() * Block; }
    void Reserve(size_t n) {
        while (capacity() < n) blocks_.emplace_back(new T[Block]);
    }
    /// A free index: a recycled one, else the next unused, growing when full.
    uint32_t Acquire() {
        if (!free_.empty()) {
            uint32_t i = free_.back();
            free_.pop_back();
            return i;
        }
        if (used_ == capacity()) Reserve(capacity() * 2 + Block);
        return static_cast<uint32_t>(used_++);
    }
    void Release(uint32_t i) { free_.push_back(i); }
    size_t used() const { return used_; }  ///< high-water mark
    void ReserveFreeList(size_t n) { free_.reserve(n); }

private:
    std::vector<std::unique_ptr<T[]>> blocks_;
    std::vector<uint32_t> free_;
    size_t used_ = 0;
};

class TweenEngine : public eng::PlayerService {
public:
    TweenEngine();
    ~TweenEngine() override;

    /// The current player's engine, created on first use.
    static TweenEngine& Get();
    /// The current player's engine if it exists; never creates one.
    static TweenEngine* Find();

    enum class State : uint8_t { Free, Alive, Dead };

    struct Node {
        uint32_t serial = 0;
        State state = State::Free;
        Kind kind = Kind::Custom;
        Ease ease = Ease::OutQuad;
        LoopType loopType = LoopType::Restart;
        uint8_t axis = 0;
        bool started = false;
        bool completed = false;
        bool paused = false;
        bool unscaled = false;
        bool relative = false;
        int loops = 1;
        uint32_t callbackEdits = 0;
        uint16_t depth = 0;          ///< Advance calls on the stack for it
        bool completeAsked = false;  ///< Complete was called from inside its own step
        bool finishing = false;      ///< on its way to the end; further Complete calls wait for nothing
        float duration = 0;
        float delay = 0;
        float timeScale = 1;
        double position = 0;  ///< seconds since it was made, delay included
        int32_t parent = -1;  ///< slot of the sequence that drives it
        int32_t seq = -1;     ///< its timeline, for a sequence
        float from[4] = {};
        float to[4] = {};
        float extra[4] = {};
        eng::Ref<eng::Object> target;             ///< what the value is written to
        eng::Ref<eng::Object> link;               ///< SetTarget's object
        uint64_t targetOwner = 0, linkOwner = 0;  ///< their GameObjects' keys, for KillAll
        std::weak_ptr<eng::Material> material;
        const eng::Material* materialKey = nullptr;
        std::string property;
        std::function<void(float*)> get;
        std::function<void(const float*)> set;
        Callback onStart, onUpdate, onComplete, onKill;
    };

    struct Entry {
        float at = 0;
        float span = 0;
        int32_t child = -1;  ///< -1 for a callback
        Callback fn;
    };

    struct Timeline {
        std::vector<Entry> entries;
        float duration = 0;
        float lastStart = 0;
        int64_t loop = 0;
        float pos = 0;
        bool entered = false;
    };

    // ---- used by tween::* ----
    Node* Lookup(uint32_t slot, uint32_t serial);
    template <class H>
    static H MakeHandle(uint32_t slot, uint32_t serial) {
        H h;
        h.slot_ = slot;
        h.serial_ = serial;
        return h;
    }
    static std::pair<uint32_t, uint32_t> Id(const Handle& h) { return {h.slot_, h.serial_}; }

    Tween MakeTween(Kind kind, eng::Object* target, float duration, const float (&to)[4]);
    /// SetTarget: the object the record is also killed with.
    void SetLink(uint32_t slot, eng::Object* link);
    Sequence MakeSequence();
    void Kill(uint32_t slot, uint32_t serial, bool complete);
    int KillWhere(uint64_t objectKey, const eng::Material* material, bool all, bool complete);

    enum class Place { Append, Prepend, Join, Insert };
    void AddToSequence(const Handle& seq, const Handle& child, Place place, float at);
    void AddInterval(const Handle& seq, float seconds, bool prepend);
    void AddCallback(const Handle& seq, Callback fn, float at, bool append);

    void SetCapacity(int tweens, int sequences);
    Capacity GetCapacity() const;
    Ease defaultEase() const { return defaultEase_; }
    void set_defaultEase(Ease e) { defaultEase_ = e; }
    int liveCount() const { return liveCount_; }

private:
    void Tick();
    bool Advance(uint32_t slot, double position, int64_t inc);
    bool Step(uint32_t slot, double position, int64_t inc);
    bool RenderTimeline(uint32_t slot, int64_t loop, float pos, int64_t inc);
    bool Segment(uint32_t slot, float from, float to, bool inclusive, int64_t inc);
    bool Rewind(uint32_t slot, int64_t inc);
    bool GotoEnd(uint32_t slot);
    void Begin(Node& n);
    void Capture(Node& n);
    void Apply(Node& n, float k);
    void MarkDead(uint32_t slot, bool notify);
    void Release(uint32_t slot);
    void Index(uint64_t key, uint32_t slot);
    void Unindex(uint64_t key, uint32_t slot);
    bool Alive(uint32_t slot, uint32_t serial) const;
    bool TargetsAlive(const Node& n) const;
    /// Runs one of a record's callbacks; false when the record died meanwhile.
    bool Invoke(uint32_t slot, Callback Node::*which);
    Node* SequenceFor(const Handle& seq, const char* what);

    BlockPool<Node> nodes_;
    BlockPool<Timeline, 16> timelines_;
    std::vector<uint32_t> active_;  ///< top-level records in creation order
    std::vector<uint32_t> toRelease_;
    /// Records by the keys they are killed with (target, link and their objects), for KillWhere.
    std::unordered_map<uint64_t, std::vector<uint32_t>> byKey_;
    std::vector<uint32_t> hits_;
    Ease defaultEase_ = Ease::OutQuad;
    int liveCount_ = 0;
    int systemId_ = 0;
    bool dying_ = false;
};

}  // namespace tween
