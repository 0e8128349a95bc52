/*
 * Keeps world-space copies of colliders and turns their overlaps into push-outs and trigger calls,
 * once per physics phase. Colliders sit in slots of entries_; grid cells, the awake list and
 * contact pairs name them by slot, and a serial number tells apart colliders that used the same
 * slot. Step fixes the order: queued moves, sync, push-out, contact search, comparison with the
 * last step's pairs, dispatch. Later stages rely on the flags earlier ones set: resting colliders
 * leave the awake list, and a cell not marked dirty keeps its old pairs. The queries at the end
 * run outside the step, through ForEachCollider.
 */
#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <typeinfo>

#include "engine/Log.h"
#include "engine/Transform.h"

namespace eng {

void RegisterPhysicsTypes() {
    RegisterType<Collider>();
    RegisterType<BoxCollider>();
    RegisterType<SphereCollider>();
    RegisterType<CapsuleCollider>();
    RegisterType<Rigidbody>();
}

namespace {

// A collider covering more cells than this is kept out of the grid and tested against everything.
constexpr int kMaxCells = 64;
// Cell indices are clamped to plus or minus this, so the cast from float to int stays defined and
// a cell range is at most 2097153 wide, which still fits an int.
constexpr int kCellLimit = 1 << 20;
constexpr float kInf = std::numeric_limits<float>::infinity();

// Each index goes through uint32_t so that a negative z is not sign-extended over the x half: (-1,
// 2) gives 0xFFFFFFFF00000002. FindContacts splits the key the same way.
uint64_t CellKey(int x, int z) { return (uint64_t(uint32_t(x)) << 32) | uint32_t(z); }

// Floor rather than a plain cast keeps cells equally wide around zero: -0.5 with an inverse size
// of 0.25 gives floor(-0.125) = -1, where truncation would give 0.
int CellOf(float v, float inverseSize) {
    float f = std::floor(v * inverseSize);
    if (!(f > -kCellLimit)) return -kCellLimit;  // also NaN
    if (!(f < kCellLimit)) return kCellLimit;
    return static_cast<int>(f);
}

// Null when there is no current player or it has no physics world; the queries then report nothing
// found.
PhysicsWorld* World() {
    Player* p = Player::Current();
    return p ? p->FindService<PhysicsWorld>() : nullptr;
}

bool SameMatrix(const Matrix4x4& a, const Matrix4x4& b) {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (!(a.m[i][j] == b.m[i][j])) return false;
    return true;
}

// Compares only the fields that the kind in use reads, so leftovers in the fields of the other
// kind do not count as a change.
bool SameShape(const phys::Shape& s, const phys::Shape& t) {
    if (s.kind != t.kind) return false;
    if (s.kind == phys::Shape::Kind::Capsule) return s.a == t.a && s.b == t.b && s.radius == t.radius;
    return s.center == t.center && s.half == t.half && s.axis[0] == t.axis[0] && s.axis[1] == t.axis[1] &&
           s.axis[2] == t.axis[2];
}

// Layers index collisionMask_ and are also bit positions in its 32-bit entries, hence the limit of
// 32.
bool ValidLayer(int layer) {
    if (layer >= 0 && layer < 32) return true;
    Debug::LogError("physics: layer " + std::to_string(layer) + " is out of range 0..31");
    return false;
}

}  // namespace

// ---- the world ----

PhysicsWorld::ShapeClass PhysicsWorld::ClassOf(const Collider& c) {
    // The exact type is compared, so a class derived from BoxCollider counts as Other. KeyOf could
    // not tell whether such a class builds its shape from further fields.
    const std::type_info& type = typeid(c);
    if (type == typeid(BoxCollider)) return ShapeClass::Box;
    if (type == typeid(SphereCollider)) return ShapeClass::Sphere;
    if (type == typeid(CapsuleCollider)) return ShapeClass::Capsule;
    return ShapeClass::Other;
}

// Packs the collider's own fields that decide its shape, unused places zero, so that Sync can spot
// an edit with one comparison. The last number keeps kinds apart: 0 box, 1 sphere, 2 to 4 capsule
// by direction.
PhysicsWorld::ShapeKey PhysicsWorld::KeyOf(ShapeClass type, const Collider& c) {
    const Vector3 o = c.center();
    switch (type) {
        case ShapeClass::Box: {
            const Vector3 z = static_cast<const BoxCollider&>(c).size();
            return {{o.x, o.y, o.z, z.x, z.y, z.z, 0}, 0};
        }
        case ShapeClass::Sphere: return {{o.x, o.y, o.z, static_cast<const SphereCollider&>(c).radius(), 0, 0, 0}, 1};
        case ShapeClass::Capsule: {
            const auto& k = static_cast<const CapsuleCollider&>(c);
            // The clamp makes out-of-range directions share a key with the nearest valid one: 7
            // becomes 2 and yields kind 4.
            return {{o.x, o.y, o.z, k.radius(), k.height(), 0, 0}, 2 + std::clamp(k.direction(), 0, 2)};
        }
        case ShapeClass::Other: break;
    }
    return {};  // a shape of another kind is rebuilt every step
}

PhysicsWorld::PhysicsWorld() {
    RegisterPhysicsTypes();
    // All bits set: at the start every layer collides with every other and with itself.
    std::fill(std::begin(collisionMask_), std::end(collisionMask_), ~0u);
    // The hook is static and takes just the object; WakeCollidersOf finds the world through each
    // collider's own world_ pointer.
    GameObject::s_physicsChanged = &PhysicsWorld::WakeCollidersOf;
    // The lambda captures this, so the destructor has to remove the system before the world is
    // gone.
    systemId_ = Player::Get().AddSystem(FramePhase::Physics, [this] { Step(); });
}

PhysicsWorld::~PhysicsWorld() {
    // Colliders may outlive the world. Their back pointers are cleared so that they no longer
    // refer to it, and the per-object count is given back.
    for (Entry& e : entries_)
        if (e.col) {
            --e.col->gameObject()->physicsColliders_;
            e.col->world_ = nullptr;
            e.col->slot_ = -1;
            e.col->serial_ = 0;
        }
    if (Player* p = Player::Current()) p->RemoveSystem(systemId_);
}

void PhysicsWorld::Add(Collider* c) {
    int slot;
    if (!freeSlots_.empty()) {
        slot = freeSlots_.back();
        freeSlots_.pop_back();
    } else {
        slot = static_cast<int>(entries_.size());
        entries_.emplace_back();
    }
    Entry& e = entries_[slot];
    // The flag mirrors membership in awake_. It is carried over the reset so that Wake below does
    // not list the slot twice.
    const bool listed = e.awake;  // a freed slot may still be listed
    e = Entry{};
    e.awake = listed;
    e.col = c;
    e.shapeClass = ClassOf(*c);
    // Serials only count up, so a collider that is removed and added again gets a new one, and old
    // pairs and events do not match it.
    e.serial = nextSerial_++;
    c->world_ = this;
    c->slot_ = slot;
    c->serial_ = e.serial;
    ++c->gameObject()->physicsColliders_;
    ++liveCount_;
    Wake(slot);
}

void PhysicsWorld::Wake(int slot) {
    Entry& e = entries_[slot];
    // Testing the flag keeps awake_ free of duplicates without searching it; a duplicate slot
    // would be synced and pushed out twice in one step.
    if (e.awake) return;
    e.awake = true;
    awake_.push_back(slot);
}

void PhysicsWorld::WakeAll() {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].col) Wake(static_cast<int>(i));
}

// Matches the body cached by the last Sync, so a collider whose body has changed since then is
// found under its former one.
void PhysicsWorld::WakeBody(const Rigidbody* rb) {
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].col && entries_[i].rb == rb) Wake(static_cast<int>(i));
}

void PhysicsWorld::WakeCollidersOf(GameObject& go) {
    for (auto& c : go.components_)
        if (auto* col = ComponentCast<Collider>(c.get()); col && col->world_) col->world_->Wake(col->slot_);
}

// A collider rests once a step found nothing of it changed. A moving body's colliders never rest: the
// push-out moves them without a step looking at them first.
bool PhysicsWorld::Rests(const Entry& e) const {
    // A negative key kind means the shape must be rebuilt next step. A collider in neither the
    // grid nor the oversized list still has to be placed. Colliders of kinematic bodies may rest,
    // since the push-out does not move them.
    return !e.changed && e.key.kind >= 0 && (e.inGrid || e.oversized) && (!e.rb || e.kinematic);
}

void PhysicsWorld::Remove(Collider* c) {
    int slot = c->slot_;
    // The collider's side is cleared before the slot is checked, so it ends up detached even when
    // the slot turns out not to be its own.
    c->world_ = nullptr;
    c->slot_ = -1;
    c->serial_ = 0;
    if (slot < 0 || slot >= static_cast<int>(entries_.size()) || entries_[slot].col != c) return;
    // This also marks the cells or the oversized list dirty, so cached pairs with this collider
    // are dropped in the next contact search.
    TakeOutOfGrid(slot);
    Entry& e = entries_[slot];
    e.col = nullptr;
    // With the serial gone, DiffContacts no longer recognises the collider in last step's pairs
    // and sends no Exit for it.
    e.serial = 0;
    e.rb = nullptr;
    // The awake flag is left alone: if the slot is still listed, either Step drops it or Add takes
    // the listing over.
    freeSlots_.push_back(slot);
    --c->gameObject()->physicsColliders_;
    --liveCount_;
}

// The queue holds references, so a body destroyed before the next step is skipped by ApplyMoves.
void PhysicsWorld::QueueMove(Rigidbody* rb) { moves_.emplace_back(rb); }

void PhysicsWorld::IgnoreLayerCollision(int a, int b, bool ignore) {
    if (!ValidLayer(a) || !ValidLayer(b)) return;
    // The cached pairs were found under the old mask and a change of mask moves no collider, so
    // without this they would stay as they are.
    for (auto& [key, cell] : grid_) cell.dirty = true;
    oversizedDirty_ = true;
    if (ignore) {
        // Both rows are written to keep the table symmetric: ignoring 3 and 5 clears bit 5 of row
        // 3 and bit 3 of row 5. LayersCollide reads one row and relies on this.
        collisionMask_[a] &= ~(1u << b);
        collisionMask_[b] &= ~(1u << a);
    } else {
        collisionMask_[a] |= 1u << b;
        collisionMask_[b] |= 1u << a;
    }
}

// An out-of-range layer logs an error and answers false, the same as a pair that does collide.
bool PhysicsWorld::GetIgnoreLayerCollision(int a, int b) const {
    if (!ValidLayer(a) || !ValidLayer(b)) return false;
    return !LayersCollide(a, b);
}

bool PhysicsWorld::LayersCollide(int a, int b) const { return (collisionMask_[a & 31] >> (b & 31)) & 1u; }

void PhysicsWorld::set_cellSize(float size) {
    // Written as a negation so that NaN is refused along with zero and negative sizes.
    if (!(size > 0) || !std::isfinite(size)) {
        Debug::LogError("physics: cell size must be a positive number");
        return;
    }
    for (size_t i = 0; i < entries_.size(); ++i)
        if (entries_[i].col) TakeOutOfGrid(static_cast<int>(i));
    grid_.clear();
    // Resting colliders have just lost their cells too. Unless woken they would not be synced, and
    // so would stay out of the grid.
    WakeAll();
    cellSize_ = size;
    invCellSize_ = 1.0f / size;
}

// ---- the grid ----

PhysicsWorld::Cell& PhysicsWorld::CellAt(int x, int z) { return grid_[CellKey(x, z)]; }

// Uses the cell range stored at placement, not the current box, which may have moved since. Order
// within a list carries no meaning, so the last element fills the gap. The touched cells become
// dirty because their cached pairs may name this slot.
void PhysicsWorld::TakeOutOfGrid(int slot) {
    Entry& e = entries_[slot];
    if (e.oversized) {
        auto it = std::find(oversized_.begin(), oversized_.end(), slot);
        if (it != oversized_.end()) {
            *it = oversized_.back();
            oversized_.pop_back();
        }
        oversizedDirty_ = true;
    } else if (e.inGrid) {
        for (int x = e.cells.x0; x <= e.cells.x1; ++x)
            for (int z = e.cells.z0; z <= e.cells.z1; ++z) {
                auto found = grid_.find(CellKey(x, z));
                if (found == grid_.end()) continue;
                found->second.dirty = true;
                auto& list = found->second.slots;
                auto it = std::find(list.begin(), list.end(), slot);
                if (it != list.end()) {
                    *it = list.back();
                    list.pop_back();
                }
            }
    }
    e.oversized = e.inGrid = false;
}

void PhysicsWorld::PlaceInGrid(int slot) {
    Entry& e = entries_[slot];
    const float k = invCellSize_;
    // The grid is flat, over x and z only. With a cell size of 4, a box from -1 to 5 in x and 0 to
    // 3 in z covers columns -1 to 1 and row 0, three cells.
    CellRange r{CellOf(e.box.min.x, k), CellOf(e.box.min.z, k), CellOf(e.box.max.x, k), CellOf(e.box.max.z, k)};
    // Both ends are inclusive, hence the + 1. The product is taken in 64 bits because two clamped
    // ranges of 2097153 cells would overflow an int.
    const bool big = int64_t(r.x1 - r.x0 + 1) * (r.z1 - r.z0 + 1) > kMaxCells;
    // Nothing to relist when the cells are the same or the collider stays oversized. No cell is
    // marked dirty here; that is left to MarkChanged.
    if ((e.inGrid && r == e.cells) || (e.oversized && big)) {
        e.cells = r;
        return;
    }
    TakeOutOfGrid(slot);
    e.cells = r;
    if (big) {
        e.oversized = true;
        oversized_.push_back(slot);
        oversizedDirty_ = true;
        return;
    }
    for (int x = r.x0; x <= r.x1; ++x)
        for (int z = r.z0; z <= r.z1; ++z) {
            Cell& cell = CellAt(x, z);
            cell.slots.push_back(slot);
            cell.dirty = true;
        }
    e.inGrid = true;
}

// Calls fn once for each other collider that shares a cell with this one, and for each oversized
// one. A collider listed in several shared cells is recognised by the stamp of the current call.
template <class Fn>
void PhysicsWorld::ForEachCandidate(int slot, Fn&& fn) {
    // When the counter wraps to 0, stamps left from long ago could equal new ones, so all are
    // reset and counting restarts at 1.
    if (++stamp_ == 0) {
        for (Entry& x : entries_) x.stamp = 0;
        stamp_ = 1;
    }
    const uint32_t stamp = stamp_;
    // Stamping the collider itself first keeps it from being its own candidate.
    entries_[slot].stamp = stamp;
    auto visit = [&](int j) {
        Entry& o = entries_[j];
        if (o.stamp == stamp || !o.col) return;
        o.stamp = stamp;
        fn(j);
    };
    const Entry& e = entries_[slot];
    // An oversized collider is listed in no cell and its range may be huge, so walking the entries
    // is the cheaper way.
    if (e.oversized) {
        for (size_t j = 0; j < entries_.size(); ++j) visit(static_cast<int>(j));
        return;
    }
    for (int x = e.cells.x0; x <= e.cells.x1; ++x)
        for (int z = e.cells.z0; z <= e.cells.z1; ++z) {
            auto it = grid_.find(CellKey(x, z));
            if (it == grid_.end()) continue;
            for (int j : it->second.slots) visit(j);
        }
    for (int j : oversized_) visit(j);
}

// ---- the step ----

void PhysicsWorld::Step() {
    // A trigger callback that leads back here returns at once; a nested step would overwrite the
    // lists being walked.
    if (stepping_) return;
    stepping_ = true;
    ApplyMoves();
    bodies_.clear();
    pushed_.clear();
    changed_.clear();
    // A body made or destroyed may be the one of any collider.
    if (bodyEpoch_ != Rigidbody::layoutEpoch()) {
        bodyEpoch_ = Rigidbody::layoutEpoch();
        WakeAll();
    }
    // In slot order, as every collider was once looked at: bodies are pushed out in that order.
    std::sort(awake_.begin(), awake_.end());
    size_t kept = 0;
    // Slots woken while this loop runs are appended behind this mark and wait for the next step.
    // The erase below cuts out only the gap: with 5 listed, 2 kept and 1 newly woken, elements 2
    // to 4 go and 3 remain.
    const size_t listed = awake_.size();
    for (size_t i = 0; i < listed; ++i) {
        const int slot = awake_[i];
        Entry& e = entries_[slot];
        if (!e.col) {
            e.awake = false;
            continue;
        }
        // The flag stays set through the contact search, which reads it. Rests keeps a changed
        // collider listed, so the next step gets here to clear it.
        e.changed = false;
        Sync(slot);
        if (e.rb) {
            bodies_.push_back(slot);
            // Only solid colliders of non-kinematic bodies are pushed out; triggers pass through
            // things and kinematic bodies stay where they were put.
            if (!e.kinematic && !e.trigger) pushed_.push_back(slot);
        }
        if (Rests(e))
            e.awake = false;
        else
            awake_[kept++] = slot;
    }
    awake_.erase(awake_.begin() + static_cast<ptrdiff_t>(kept), awake_.begin() + static_cast<ptrdiff_t>(listed));
    // Contacts are searched after the push-out, so triggers see bodies where they end up and not
    // inside a wall.
    PushOut();
    FindContacts();
    DiffContacts();
    Dispatch();
    stepping_ = false;
}

void PhysicsWorld::ApplyMoves() {
    for (auto& ref : moves_) {
        Rigidbody* rb = ref.get();
        if (!rb) continue;
        rb->queued_ = false;
        if (rb->hasPendingRotation_) rb->transform()->set_rotation(rb->pendingRotation_);
        if (rb->hasPendingPosition_) rb->transform()->set_position(rb->pendingPosition_);
        rb->hasPendingPosition_ = rb->hasPendingRotation_ = false;
    }
    moves_.clear();
}

// Dirties the cells the collider is listed in now. Sync calls this before PlaceInGrid, so the
// cells being left drop their old pairs while PlaceInGrid dirties the new ones.
void PhysicsWorld::MarkChanged(int slot) {
    Entry& e = entries_[slot];
    if (e.changed) return;
    e.changed = true;
    changed_.push_back(slot);
    if (e.oversized) oversizedDirty_ = true;
    if (!e.inGrid) return;
    for (int x = e.cells.x0; x <= e.cells.x1; ++x)
        for (int z = e.cells.z0; z <= e.cells.z1; ++z)
            if (auto it = grid_.find(CellKey(x, z)); it != grid_.end()) it->second.dirty = true;
}

// Most colliders lie still: the shape is rebuilt only when the world matrix or the collider's own fields
// changed. Floats compare exactly (a NaN never compares equal, so such a shape is always rebuilt).
void PhysicsWorld::Sync(int slot) {
    Entry& e = entries_[slot];
    Collider* c = e.col;
    GameObject* go = c->gameObject();
    Transform* t = go->transform();
    const ShapeKey key = KeyOf(e.shapeClass, *c);
    bool changed = false;
    // The change stamp spares reading and comparing the matrix of a transform that did not move.
    if (key.kind < 0 || !(key == e.key) || t != e.transform || t->changeStamp() != e.moved) {
        // The matrix is compared as well, because the stamp can differ while the resulting matrix
        // is the same.
        const Matrix4x4& world = t->localToWorldMatrix();
        e.transform = t;
        e.moved = t->changeStamp();
        if (key.kind < 0 || !(key == e.key) || !SameMatrix(world, e.placed)) {
            const phys::Shape before = e.shape;
            c->BuildShape(world, e.shape);
            e.box = e.shape.bounds();
            // A negative old key means a first build, a shape of another kind, or one that
            // MoveBody shifted; these count as changed without comparing.
            changed = e.key.kind < 0 || !SameShape(before, e.shape);
            e.key = key;
            e.placed = world;
        }
    }
    Rigidbody* rb = c->attachedRigidbody();
    const int layer = go->layer() & 31;
    // Body, layer and trigger flag decide which pairs may meet, so a change in them counts
    // although the shape is the same. Being kinematic is left out because Meets does not ask for
    // it.
    changed = changed || rb != e.rb || layer != e.layer || c->isTrigger() != e.trigger;
    e.rb = rb;
    e.kinematic = rb && rb->isKinematic();
    e.layer = layer;
    e.trigger = c->isTrigger();
    if (!changed && (e.inGrid || e.oversized)) return;  // same box, same cells
    if (changed) MarkChanged(slot);
    PlaceInGrid(slot);
}

// Moves the transform and shifts the cached shapes of the body's colliders by the same amount, so
// the next obstacle in the same pass is tested against the new place without a rebuild. Searching
// bodies_ is enough, as colliders of a moving body do not rest.
void PhysicsWorld::MoveBody(Rigidbody* rb, Vector3 delta) {
    Transform* t = rb->transform();
    t->set_position(t->position() + delta);
    for (int s : bodies_) {
        Entry& e = entries_[s];
        if (e.rb != rb) continue;
        e.shape.Translate(delta);
        e.box.min += delta;
        e.box.max += delta;
        e.key = ShapeKey{};  // the shape no longer matches the matrix it was built from
        MarkChanged(s);
    }
}

void PhysicsWorld::PushOut() {
    for (int slot : pushed_) {
        Rigidbody* rb = entries_[slot].rb;
        bool movedAtAll = false;
        // A few passes settle a body wedged in a corner between two walls.
        for (int pass = 0; pass < 4; ++pass) {
            candidates_.clear();
            ForEachCandidate(slot, [&](int j) { candidates_.push_back(j); });
            bool moved = false;
            for (int j : candidates_) {
                const Entry& o = entries_[j];
                const Entry& e = entries_[slot];
                // Only solids that are static or kinematic push. Two moving bodies do not push
                // each other apart.
                if (o.trigger || o.rb == rb || (o.rb && !o.kinematic) || !LayersCollide(e.layer, o.layer)) continue;
                if (!e.box.Overlaps(o.box)) continue;
                Vector3 push;
                // The limit is on the squared length, so pushes shorter than 0.000001 are dropped.
                // Otherwise rounding leftovers could use up the passes.
                if (!phys::Penetration(e.shape, o.shape, push) || push.sqrMagnitude() < 1e-12f) continue;
                MoveBody(rb, push);
                moved = true;
            }
            if (!moved) break;
            movedAtAll = true;
        }
        // The passes shifted the boxes but left the cell lists alone. All colliders of the body
        // are relisted before the next slot is pushed and before contacts are searched by cell.
        if (movedAtAll)
            for (int s : bodies_)
                if (entries_[s].rb == rb) PlaceInGrid(s);
    }
}

// A pair meets when one side has a body (two colliders of one body never meet), one side is a trigger,
// their layers collide and the shapes overlap. The narrow test runs with the body first; of two bodies,
// the lower slot first.
bool PhysicsWorld::Meets(int a, int b) const {
    const Entry& x = entries_[a];
    const Entry& y = entries_[b];
    if (!x.rb && !y.rb) return false;
    if (x.rb == y.rb || (!x.trigger && !y.trigger)) return false;
    // The fixed order makes the narrow test independent of which side the caller names first, so
    // rounding cannot flip a touching pair from step to step.
    const bool xFirst = x.rb && (!y.rb || a < b);
    const Entry& e = xFirst ? x : y;
    const Entry& o = xFirst ? y : x;
    return LayersCollide(e.layer, o.layer) && e.box.Overlaps(o.box) && phys::Overlap(e.shape, o.shape);
}

// Gives a pair one form whichever way it was found: serial 12 in slot 0 and serial 7 in slot 3
// always become {7, 12, 3, 0}. Sorting and the comparison with the last step need this.
void PhysicsWorld::AddContact(std::vector<Pair>& into, int a, int b) {
    const Entry& x = entries_[a];
    const Entry& y = entries_[b];
    if (x.serial < y.serial)
        into.push_back({x.serial, y.serial, a, b});
    else
        into.push_back({y.serial, x.serial, b, a});
}

void PhysicsWorld::FindContacts() {
    found_.clear();
    // Pairs are kept in serial order, so the order they are found in does not matter: each grid cell is
    // swept along its widest axis, and a pair sharing several cells is taken only in the first cell of
    // their common range. A cell where nothing changed keeps the pairs it found last.
    for (auto& slot : grid_) {
        const auto key = slot.first;
        auto& cell = slot.second;
        if (!cell.dirty) continue;
        cell.dirty = false;
        // Cleared before the size check, so a cell left with fewer than two colliders also loses
        // its old pairs.
        cell.found.clear();
        const auto& list = cell.slots;
        const size_t n = list.size();
        if (n < 2) continue;
        const int cx = static_cast<int>(static_cast<uint32_t>(key >> 32));
        const int cz = static_cast<int>(static_cast<uint32_t>(key));
        // Keeps a pair from being reported once per shared cell. If one covers columns 2 to 5 and
        // the other 4 to 7, they share 4 and 5, and only column 4 takes the pair; rows work alike.
        auto firstShared = [&](const Entry& x, const Entry& y) {
            return std::max(x.cells.x0, y.cells.x0) == cx && std::max(x.cells.z0, y.cells.z0) == cz;
        };
        // Cheap tests go first: flags, then boxes, then the cell rule, and the exact shape test
        // only for what is left.
        auto consider = [&](int a, int b) {
            const Entry& x = entries_[a];
            const Entry& y = entries_[b];
            if ((!x.rb && !y.rb) || (!x.trigger && !y.trigger) || x.rb == y.rb) return;
            if (!x.box.Overlaps(y.box) || !firstShared(x, y)) return;
            if (Meets(a, b)) AddContact(cell.found, a, b);
        };
        // At most 28 pairs here, so testing them all is simpler than building and sorting a sweep.
        if (n <= 8) {
            for (size_t i = 0; i < n; ++i)
                for (size_t j = i + 1; j < n; ++j) consider(list[i], list[j]);
            continue;
        }
        // The widest spread of centres picks the axis.
        Vector3 lo{kInf, kInf, kInf}, hi{-kInf, -kInf, -kInf};
        for (int s : list) {
            const phys::Aabb& b = entries_[s].box;
            const Vector3 c = (b.min + b.max) * 0.5f;
            lo = Vector3{std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
            hi = Vector3{std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
        }
        const Vector3 spread = hi - lo;
        // On a tie y wins, then x. A spread of (10, 2, 30) gives axis 2, where the fewest
        // intervals are likely to overlap.
        const int axis = spread.y >= spread.x && spread.y >= spread.z ? 1 : (spread.x >= spread.z ? 0 : 2);
        sweep_.clear();
        for (int s : list) {
            const phys::Aabb& b = entries_[s].box;
            const float from = axis == 0 ? b.min.x : axis == 1 ? b.min.y : b.min.z;
            const float to = axis == 0 ? b.max.x : axis == 1 ? b.max.y : b.max.z;
            if (!(from <= to)) continue;  // NaN or inverted bounds overlap nothing
            sweep_.push_back({from, to, s});
        }
        std::sort(sweep_.begin(), sweep_.end(),
                  [](const Sweep& p, const Sweep& q) { return p.from != q.from ? p.from < q.from : p.slot < q.slot; });
        // Open colliders by kind (body or not, trigger or not): a newcomer is only tested against the
        // kinds it can meet, so a crowd of static solids costs nothing among itself.
        for (auto& open : open_) open.clear();
        for (const Sweep& p : sweep_) {
            const Entry& x = entries_[p.slot];
            // 0 is a static solid, 1 a static trigger, 2 a solid with a body, 3 a trigger with a
            // body.
            const int kind = (x.rb ? 2 : 0) | (x.trigger ? 1 : 0);
            for (int k = 0; k < 4; ++k) {
                // Between them the two kinds must supply a body and a trigger. So 0 is tested only
                // against 3, 1 against 2 and 3, 2 against 1 and 3, and 3 against all four.
                if (!((kind | k) & 2) || !((kind | k) & 1)) continue;
                auto& open = open_[k];
                for (size_t i = 0; i < open.size();) {
                    // Starts come in ascending order, so an interval that ends before this one
                    // begins cannot reach a later one either. The test is strict because touching
                    // boxes count as overlapping. The index stays put, since the last element now
                    // sits in its place.
                    if (open[i].to < p.from) {
                        open[i] = open.back();
                        open.pop_back();
                        continue;
                    }
                    consider(open[i].slot, p.slot);
                    ++i;
                }
            }
            // Added after the tests, so that a collider does not meet itself.
            open_[kind].push_back(p);
        }
    }
    // Gathers from clean cells too: found_ has to hold the full set of current pairs, or
    // DiffContacts would take the missing ones for ended.
    for (auto& [key, cell] : grid_) found_.insert(found_.end(), cell.found.begin(), cell.found.end());
    FindOversizedContacts();
    found_.insert(found_.end(), oversizedFound_.begin(), oversizedFound_.end());
    std::sort(found_.begin(), found_.end());
}

// Oversized colliders against everything else: all pairs again when one of them changed, else only the
// pairs of colliders that changed.
void PhysicsWorld::FindOversizedContacts() {
    if (oversized_.empty()) {
        oversizedFound_.clear();
        oversizedDirty_ = false;
        return;
    }
    auto test = [&](int a, int b) {
        if (b == a || !entries_[b].col) return;
        // Of oversized slots 4 and 9, test(4, 9) goes on and test(9, 4) stops here.
        if (entries_[b].oversized && b < a) return;  // that pair was taken from the other side
        if (Meets(a, b)) AddContact(oversizedFound_, a, b);
    };
    if (oversizedDirty_) {
        oversizedFound_.clear();
        for (int a : oversized_)
            for (size_t j = 0; j < entries_.size(); ++j) test(a, static_cast<int>(j));
        oversizedDirty_ = false;
        return;
    }
    // Pairs whose other side is gone or changed are found again below, if they still meet.
    std::erase_if(oversizedFound_, [&](const Pair& p) {
        const Entry& lo = entries_[p.slotLo];
        const Entry& hi = entries_[p.slotHi];
        return lo.serial != p.lo || hi.serial != p.hi || lo.changed || hi.changed;
    });
    // A changed oversized collider would have set the dirty flag and taken the branch above, so
    // the changed ones here are in the grid and no pair is added twice.
    for (int b : changed_)
        for (int a : oversized_) test(a, b);
}

// Walks two lists sorted by serial side by side. With A and B from the last step and B and C found
// now, A gives Exit, B gives Stay and C gives Enter. Events are only recorded here, so callbacks
// cannot disturb the walk.
void PhysicsWorld::DiffContacts() {
    events_.clear();
    auto event = [&](Kind kind, const Pair& p) {
        events_.push_back(
            {kind, Ref<Collider>(entries_[p.slotLo].col), Ref<Collider>(entries_[p.slotHi].col), p.lo, p.hi});
    };
    size_t i = 0, j = 0;
    while (i < pairs_.size() || j < found_.size()) {
        if (j == found_.size() || (i < pairs_.size() && pairs_[i] < found_[j])) {
            // Ended: an Exit only when both colliders are still the ones that met.
            const Pair& p = pairs_[i++];
            if (entries_[p.slotLo].serial == p.lo && entries_[p.slotHi].serial == p.hi) event(Kind::Exit, p);
        } else if (i == pairs_.size() || found_[j] < pairs_[i]) {
            event(Kind::Enter, found_[j++]);
        } else {
            event(Kind::Stay, found_[j]);
            ++i;
            ++j;
        }
    }
    // The current pairs become the ones to compare with next time; the old list is cleared at the
    // next search.
    pairs_.swap(found_);
}

// A live reference is not enough: a collider removed and added again during the callbacks is the
// same object with a new serial, and no longer the one that met.
bool PhysicsWorld::Live(const Ref<Collider>& r, uint64_t serial) const {
    Collider* c = r.get();
    return c && c->serial_ == serial;
}

void PhysicsWorld::Dispatch() {
    // Exits go out before Enters and Enters before Stays, across all pairs, so a collider that
    // changes zones leaves the old one before it enters the new.
    for (Kind kind : {Kind::Exit, Kind::Enter, Kind::Stay})
        for (const Event& ev : events_) {
            if (ev.kind != kind) continue;
            if (!Live(ev.a, ev.serialA) || !Live(ev.b, ev.serialB)) continue;
            Deliver(kind, *ev.a, *ev.b);
            // Checked again because the first delivery may have destroyed or removed either side.
            if (!Live(ev.a, ev.serialA) || !Live(ev.b, ev.serialB)) continue;
            Deliver(kind, *ev.b, *ev.a);
        }
}

void PhysicsWorld::Deliver(Kind kind, Collider& self, Collider& other) {
    // The receivers are collected before any is called, since a callback may add or remove
    // components and upset the list being walked. The shared member is enough because Step does
    // not nest.
    receivers_.clear();
    // Most contacts that last are between coins and zones nobody listens to: those cost no call.
    auto take = [&](GameObject* go) {
        for (auto& c : go->components())
            if (kind != Kind::Stay || c->GetTypeInfo()->hearsTriggerStay) receivers_.emplace_back(c.get());
    };
    GameObject* go = self.gameObject();
    take(go);
    // A body also hears about the contacts of colliders on its children.
    if (Rigidbody* rb = self.attachedRigidbody(); rb && rb->gameObject() != go) take(rb->gameObject());
    if (receivers_.empty()) return;
    Ref<Collider> otherRef(&other);
    for (const Ref<Component>& r : receivers_) {
        Component* c = r.get();
        // An earlier receiver may have destroyed this one. If the other collider is gone, the loop
        // ends, as there is nothing left to pass on.
        if (!c) continue;
        Collider* o = otherRef.get();
        if (!o) break;
        SafeInvoke([&] {
            switch (kind) {
                case Kind::Enter: c->OnTriggerEnter(*o); break;
                case Kind::Stay: c->OnTriggerStay(*o); break;
                case Kind::Exit: c->OnTriggerExit(*o); break;
            }
        });
    }
}

// ---- queries ----

int Physics::OverlapSphereNonAlloc(Vector3 center, float radius, std::vector<Collider*>& results, int layerMask,
                                   bool includeTriggers) {
    // Cleared before the world is looked up, so the caller gets no stale results even without a
    // world.
    results.clear();
    PhysicsWorld* w = World();
    if (!w) return 0;
    const phys::Shape probe = phys::Shape::Sphere(center, radius);
    const phys::Aabb box = probe.bounds();
    w->ForEachCollider(layerMask, includeTriggers, [&](Collider* c, const phys::Shape& s) {
        // The box test spares the costlier shape test for colliders that are far away.
        if (s.bounds().Overlaps(box) && phys::Overlap(probe, s)) results.push_back(c);
    });
    return static_cast<int>(results.size());
}

std::vector<Collider*> Physics::OverlapSphere(Vector3 center, float radius, int layerMask, bool includeTriggers) {
    std::vector<Collider*> out;
    OverlapSphereNonAlloc(center, radius, out, layerMask, includeTriggers);
    return out;
}

bool Physics::CheckSphere(Vector3 center, float radius, int layerMask, bool includeTriggers) {
    PhysicsWorld* w = World();
    if (!w) return false;
    const phys::Shape probe = phys::Shape::Sphere(center, radius);
    const phys::Aabb box = probe.bounds();
    bool hit = false;
    w->ForEachCollider(layerMask, includeTriggers, [&](Collider*, const phys::Shape& s) {
        // The walk goes on after a hit, but the short circuit skips further shape tests.
        hit = hit || (s.bounds().Overlaps(box) && phys::Overlap(probe, s));
    });
    return hit;
}

std::vector<Collider*> Physics::OverlapBox(Vector3 center, Vector3 halfExtents, Quaternion orientation, int layerMask,
                                           bool includeTriggers) {
    std::vector<Collider*> out;
    PhysicsWorld* w = World();
    if (!w) return out;
    const phys::Shape probe = phys::Shape::Box(center, orientation, halfExtents);
    const phys::Aabb box = probe.bounds();
    w->ForEachCollider(layerMask, includeTriggers, [&](Collider* c, const phys::Shape& s) {
        if (s.bounds().Overlaps(box) && phys::Overlap(probe, s)) out.push_back(c);
    });
    return out;
}

std::vector<RaycastHit> Physics::RaycastAll(Vector3 origin, Vector3 direction, float maxDistance, int layerMask,
                                            bool includeTriggers) {
    std::vector<RaycastHit> hits;
    PhysicsWorld* w = World();
    const Vector3 dir = direction.normalized();
    // The direction is normalized first, so its length does not matter and distances are in world
    // units. A zero direction gives no hits, and the negated comparison also turns away a NaN
    // distance.
    if (!w || dir == Vector3::zero() || !(maxDistance >= 0)) return hits;
    w->ForEachCollider(layerMask, includeTriggers, [&](Collider* c, const phys::Shape& s) {
        RaycastHit h;
        if (!phys::Raycast(s, origin, dir, maxDistance, h.distance, h.normal)) return;
        h.collider = c;
        h.point = origin + dir * h.distance;
        h.rigidbody = c->attachedRigidbody();
        // A hit on a child collider reports the transform of the body it belongs to; without a
        // body, the collider's own.
        h.transform = h.rigidbody ? h.rigidbody->transform() : c->transform();
        hits.push_back(h);
    });
    // Nearest first. The sort is not stable, so hits at equal distance come in no fixed order.
    std::sort(hits.begin(), hits.end(),
              [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    return hits;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, RaycastHit& hit, float maxDistance, int layerMask,
                      bool includeTriggers) {
    PhysicsWorld* w = World();
    const Vector3 dir = direction.normalized();
    if (!w || dir == Vector3::zero() || !(maxDistance >= 0)) return false;
    bool any = false;
    w->ForEachCollider(layerMask, includeTriggers, [&](Collider* c, const phys::Shape& s) {
        float t;
        Vector3 n;
        // The old distance is read only once something was hit, so whatever the caller left in hit
        // is ignored. At equal distance the first one visited stays.
        if (!phys::Raycast(s, origin, dir, maxDistance, t, n) || (any && t >= hit.distance)) return;
        any = true;
        hit.collider = c;
        hit.distance = t;
        hit.normal = n;
    });
    // On a miss hit is left as the caller passed it. The remaining fields are worked out once, for
    // the nearest hit alone.
    if (!any) return false;
    hit.point = origin + dir * hit.distance;
    hit.rigidbody = hit.collider->attachedRigidbody();
    hit.transform = hit.rigidbody ? hit.rigidbody->transform() : hit.collider->transform();
    return true;
}

bool Physics::Raycast(Vector3 origin, Vector3 direction, float maxDistance, int layerMask, bool includeTriggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, layerMask, includeTriggers);
}

// This affects push-out and trigger contacts. The queries above do not read this table; they
// select by their layerMask argument.
void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    Player::Get().Service<PhysicsWorld>().IgnoreLayerCollision(layer1, layer2, ignore);
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    return Player::Get().Service<PhysicsWorld>().GetIgnoreLayerCollision(layer1, layer2);
}

}  // namespace eng
