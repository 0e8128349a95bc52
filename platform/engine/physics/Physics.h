#pragma once
// The physics step (push-out of bodies, trigger contacts) and the scene queries.
#include <cstdint>
#include <limits>
#include <unordered_map>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Player.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"

namespace eng {

class Transform;

struct RaycastHit {
    Collider* collider = nullptr;
    Vector3 point{};
    Vector3 normal{};
    float distance = 0;
    Transform* transform = nullptr;  ///< the body's transform when the collider has a rigidbody
    Rigidbody* rigidbody = nullptr;
};

/// Registers the physics component types for prefabs; the physics world does it when made.
void RegisterPhysicsTypes();

/// Scene queries against the colliders as they are now, and the layer collision matrix.
class Physics {
public:
    static constexpr int AllLayers = -1;
    static constexpr int IgnoreRaycastLayer = 1 << 2;
    static constexpr int DefaultRaycastLayers = ~IgnoreRaycastLayer;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    static std::vector<Collider*> OverlapSphere(Vector3 center, float radius, int layerMask = AllLayers,
                                                bool includeTriggers = true);
    /// As OverlapSphere, into `results` (cleared first); returns the count.
    static int OverlapSphereNonAlloc(Vector3 center, float radius, std::vector<Collider*>& results,
                                     int layerMask = AllLayers, bool includeTriggers = true);
    static bool CheckSphere(Vector3 center, float radius, int layerMask = DefaultRaycastLayers,
                            bool includeTriggers = true);
    static std::vector<Collider*> OverlapBox(Vector3 center, Vector3 halfExtents,
                                             Quaternion orientation = Quaternion::identity(), int layerMask = AllLayers,
                                             bool includeTriggers = true);

    /// The nearest collider along the ray; a collider the ray starts inside is not hit.
    static bool Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance = kInfinity,
                        int layerMask = DefaultRaycastLayers, bool includeTriggers = true);
    static bool Raycast(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
                        int layerMask = DefaultRaycastLayers, bool includeTriggers = true);
    /// Every collider along the ray, nearest first.
    static std::vector<RaycastHit> RaycastAll(Vector3 origin, Vector3 direction, float maxDistance = kInfinity,
                                              int layerMask = DefaultRaycastLayers, bool includeTriggers = true);

    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
};

/// The player's physics: the live colliders, their grid and contacts. Runs one step per fixed step.
class PhysicsWorld : public PlayerService {
public:
    PhysicsWorld();
    ~PhysicsWorld() override;

    /// One physics step: pending body moves, push-out, then trigger contacts and their callbacks.
    void Step();

    void IgnoreLayerCollision(int a, int b, bool ignore);
    bool GetIgnoreLayerCollision(int a, int b) const;
    bool LayersCollide(int a, int b) const;

    /// Side of the square grid cells (world units, on X and Z) of the broad phase.
    float cellSize() const { return cellSize_; }
    void set_cellSize(float size);

    size_t colliderCount() const { return liveCount_; }
    size_t contactCount() const { return pairs_.size(); }
    /// Colliders the next step looks at; the others rest (a collider removed since counts until then).
    size_t awakeCount() const { return awake_.size(); }

    /// Calls fn(collider, worldShape) for each live collider that passes the filter, with its current shape.
    template <class Fn>
    void ForEachCollider(int layerMask, bool includeTriggers, Fn&& fn) const {
        phys::Shape shape;
        for (size_t i = 0; i < entries_.size(); ++i) {
            Collider* c = entries_[i].col;
            if (!c || (!includeTriggers && c->isTrigger())) continue;
            if (!(static_cast<unsigned>(layerMask) & (1u << (c->gameObject()->layer() & 31)))) continue;
            shape = c->WorldShape();
            fn(c, shape);
        }
    }

private:
    friend class Collider;
    friend class Rigidbody;

    struct CellRange {
        int x0 = 0, z0 = 0, x1 = -1, z1 = -1;
        bool operator==(const CellRange&) const = default;
    };
    /// The fields of a collider its shape is built from, besides the matrix.
    struct ShapeKey {
        float v[7] = {};
        int kind = -1;  ///< -1 until first built
        bool operator==(const ShapeKey&) const = default;
    };
    /// What the shape is built from, by the collider's class (fixed for its life): box, sphere, capsule.
    enum class ShapeClass : int8_t { Other = -1, Box, Sphere, Capsule };
    struct alignas(64) Entry {
        // What each step reads of a collider at rest, in the first line.
        Collider* col = nullptr;  ///< null for a free slot
        Transform* transform = nullptr;
        uint64_t moved = 0;  ///< the transform's change stamp when last read
        Rigidbody* rb = nullptr;
        ShapeKey key;  ///< what the shape was last built from, besides the matrix
        // What the broad phase reads first.
        phys::Aabb box;
        uint32_t stamp = 0;
        int layer = 0;
        ShapeClass shapeClass = ShapeClass::Other;
        bool trigger = false;
        bool kinematic = false;
        bool oversized = false;  ///< too big for the grid: tested against everything
        bool inGrid = false;
        bool changed = false;  ///< its shape, box, layer, kind or body changed in this step
        bool awake = false;    ///< listed in awake_: the step looks at it
        uint64_t serial = 0;
        CellRange cells;
        phys::Shape shape;
        Matrix4x4 placed;  ///< the world matrix the shape was built from
    };
    struct Pair {
        uint64_t lo, hi;  ///< the two colliders' serials, lo < hi
        int slotLo, slotHi;
        bool operator<(const Pair& o) const { return lo != o.lo ? lo < o.lo : hi < o.hi; }
        bool operator==(const Pair& o) const { return lo == o.lo && hi == o.hi; }
    };
    enum class Kind : uint8_t { Enter, Stay, Exit };
    struct Event {
        Kind kind;
        Ref<Collider> a, b;
        uint64_t serialA, serialB;
    };
    /// A grid cell: its colliders, and the contacts found among them while none of them changed.
    struct Cell {
        std::vector<int> slots;
        std::vector<Pair> found;
        bool dirty = true;
    };
    struct CellHash {
        size_t operator()(uint64_t k) const {
            return static_cast<size_t>((k ^ (k >> 29)) * 0xbf58476d1ce4e5b9ull >> 16);
        }
    };

    void Add(Collider* c);
    void Remove(Collider* c);
    void QueueMove(Rigidbody* rb);

    void ApplyMoves();
    /// Brings a resting collider back into the step.
    void Wake(int slot);
    void WakeAll();
    void WakeBody(const Rigidbody* rb);
    static void WakeCollidersOf(GameObject& go);
    bool Rests(const Entry& e) const;
    void Sync(int slot);
    void MarkChanged(int slot);
    static ShapeKey KeyOf(ShapeClass type, const Collider& c);
    static ShapeClass ClassOf(const Collider& c);
    void PlaceInGrid(int slot);
    void TakeOutOfGrid(int slot);
    template <class Fn>
    void ForEachCandidate(int slot, Fn&& fn);
    void PushOut();
    void MoveBody(Rigidbody* rb, Vector3 delta);
    void FindContacts();
    bool Meets(int a, int b) const;
    void AddContact(std::vector<Pair>& into, int a, int b);
    void DiffContacts();
    void Dispatch();
    void Deliver(Kind kind, Collider& self, Collider& other);
    bool Live(const Ref<Collider>& r, uint64_t serial) const;
    Cell& CellAt(int x, int z);
    void FindOversizedContacts();

    int systemId_ = 0;
    float cellSize_ = 4.0f;
    float invCellSize_ = 0.25f;
    uint32_t collisionMask_[32];
    std::vector<Entry> entries_;
    std::vector<int> freeSlots_;
    size_t liveCount_ = 0;
    uint64_t nextSerial_ = 1;
    uint32_t stamp_ = 0;
    std::unordered_map<uint64_t, Cell, CellHash> grid_;
    std::vector<int> oversized_;
    bool oversizedDirty_ = true;  ///< an oversized collider came, went or changed, or the layers did
    std::vector<Pair> oversizedFound_;
    std::vector<int> changed_;  ///< slots that changed in this step
    /// The colliders the step looks at. The others rest: nothing of theirs changed since the step last
    /// looked, and whatever changes them (placement, shape fields, layer, body) wakes them again.
    std::vector<int> awake_;
    uint64_t bodyEpoch_ = 0;   ///< Rigidbody::layoutEpoch() as the last step saw it
    std::vector<int> bodies_;  ///< slots with a rigidbody this step
    std::vector<int> pushed_;  ///< of those, the solid ones that are pushed out of solids
    std::vector<Pair> pairs_, found_;
    std::vector<Event> events_;
    std::vector<Ref<Component>> receivers_;
    std::vector<Ref<Rigidbody>> moves_;
    std::vector<int> candidates_;
    struct Sweep {
        float from, to;
        int slot;
    };
    std::vector<Sweep> sweep_;
    std::vector<Sweep> open_[4];
    bool stepping_ = false;
};

}  // namespace eng
