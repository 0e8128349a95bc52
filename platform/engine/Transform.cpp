/*
 * Keeps a local position, rotation and scale, and derives the world placement from them on demand.
 * Setters store a local value and call MarkDirty, which flags the whole subtree; the matrices are
 * recomputed at the next read and cached. World setters convert through the parent and end in the
 * local setters. The hierarchy is reached through GameObject, and structural changes go through
 * SceneGraph.
 */
#include "engine/Transform.h"

#include <algorithm>

#include "engine/Log.h"
#include "engine/Player.h"
#include "engine/Scene.h"
#include "engine/SceneGraph.h"

namespace eng {

void Transform::Reflect(Reflector<Transform>& r) {
    r.Field("localPosition", &Transform::localPosition_)
        .Field("localRotation", &Transform::localRotation_)
        .Field("localScale", &Transform::localScale_);
}

// One counter serves all transforms, so two changes do not share a stamp, and the first value
// handed out is 1.
uint64_t Transform::NextChangeStamp() {
    static uint64_t s_stamp = 0;
    return ++s_stamp;
}

// A clean transform was read since its last change, so a reader that kept the stamp of that read learns
// of every later change from the first MarkDirty after it.
void Transform::MarkDirty() {
    if (dirty_) return;  // a dirty transform's descendants are dirty already
    dirty_ = true;
    changeStamp_ = NextChangeStamp();
    GameObject* go = gameObject();
    go->TellPhysics();
    for (size_t i = 0; i < go->childCount(); ++i) go->child(i)->transform()->MarkDirty();
}

const Matrix4x4& Transform::localToWorldMatrix() const {
    if (dirty_) {
        Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
        Transform* p = parent();
        // Reading the parent first cleans all dirty ancestors. A clean transform therefore has no
        // dirty ancestor, which is what the early return in MarkDirty relies on.
        world_ = p ? p->localToWorldMatrix() * local : local;
        dirty_ = false;
        inverseDirty_ = true;
    }
    return world_;
}

const Matrix4x4& Transform::inverseWorld() const {
    // This read must come before the inverseDirty_ test, since recomputing the world matrix is
    // what marks the inverse as outdated.
    const Matrix4x4& world = localToWorldMatrix();
    if (inverseDirty_) {
        inverse_ = world.inverse();
        inverseDirty_ = false;
    }
    return inverse_;
}

Transform* Transform::parent() const {
    GameObject* p = gameObject()->parentObject();
    return p ? p->transform() : nullptr;
}

Transform* Transform::root() const {
    const Transform* t = this;
    while (Transform* p = t->parent()) t = p;
    return const_cast<Transform*>(t);
}

int Transform::childCount() const { return static_cast<int>(gameObject()->childCount()); }

Transform* Transform::GetChild(int index) const {
    GameObject* c = index >= 0 ? gameObject()->child(static_cast<size_t>(index)) : nullptr;
    if (!c) Debug::LogError("Transform child out of bounds");
    return c ? c->transform() : nullptr;
}

// Resolves one part per pass: "Body/Hand" finds the child Body, then Hand below it. An empty path
// gives this transform, empty or "." parts stay in place, and ".." goes up, giving null above a
// root. Among children of the same name the first one is taken, with no return to try the others.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty() && cur) {
        size_t slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        const Transform* next = nullptr;
        if (part == "..")
            next = cur->parent();
        else if (part.empty() || part == ".")
            next = cur;
        else
            for (size_t i = 0; i < cur->gameObject()->childCount() && !next; ++i) {
                GameObject* c = cur->gameObject()->child(i);
                if (c->name() == part) next = c->transform();
            }
        cur = next;
    }
    return const_cast<Transform*>(cur);
}

bool Transform::IsChildOf(const Transform* ancestor) const {
    for (const Transform* t = this; t; t = t->parent())
        if (t == ancestor) return true;
    return false;
}

int Transform::GetSiblingIndex() const {
    GameObject* go = gameObject();
    auto& list = go->parent_ ? go->parent_->children_ : go->scene_->roots_;
    for (size_t i = 0; i < list.size(); ++i)
        if (list[i].get() == go) return static_cast<int>(i);
    return 0;
}

void Transform::SetSiblingIndex(int index) {
    GameObject* go = gameObject();
    // An object with neither parent nor scene is in no sibling list.
    if (!go->parent_ && !go->scene_) return;
    auto& list = go->parent_ ? go->parent_->children_ : go->scene_->roots_;
    int from = GetSiblingIndex();
    // Out-of-range indices are clamped, which is how SetAsLastSibling can pass 1 << 30.
    int to = std::clamp(index, 0, static_cast<int>(list.size()) - 1);
    if (from == to) return;
    auto owned = std::move(list[from]);
    list.erase(list.begin() + from);
    // The index means the final position, counted after the removal: moving A from 0 to 2 in [A,
    // B, C] leaves [B, C], and inserting at 2 gives [B, C, A].
    list.insert(list.begin() + to, std::move(owned));
    SceneGraph::ShapeChanged();
}

void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject* go = gameObject();
    if (newParent == parent()) return;
    // IsChildOf is true for the transform itself, so this also refuses making it its own parent.
    if (newParent && newParent->IsChildOf(this)) {
        Debug::LogError("cannot parent " + go->name() + " under its own descendant");
        return;
    }
    // The world placement must be read before detaching; afterwards it would be computed against
    // the new parent.
    Vector3 pos = position(), scale = lossyScale();
    Quaternion rot = rotation();
    Scene* scene = newParent ? newParent->gameObject()->scene_ : go->scene_;
    if (!newParent && !scene) scene = Player::Get().activeScene();
    auto owned = SceneGraph::Detach(go);
    SceneGraph::AttachTo(std::move(owned), newParent ? newParent->gameObject() : nullptr, scene);
    if (worldPositionStays) {
        Vector3 ps = newParent ? newParent->lossyScale() : Vector3::one();
        // A world scale of 6 under a parent scale of 2 becomes a local 3. A zero parent axis gives
        // 0 instead of a division by zero.
        auto div = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
        // Written directly, because the setters called on the next line mark the subtree dirty.
        localScale_ = {div(scale.x, ps.x), div(scale.y, ps.y), div(scale.z, ps.z)};
        SetPositionAndRotation(pos, rot);
    }
    SceneGraph::UpdateActivation(go);
}

void Transform::set_localPosition(Vector3 p) {
    localPosition_ = p;
    MarkDirty();
}
void Transform::set_localRotation(Quaternion q) {
    // Normalizing here lets rotation() return a root's stored value as it is.
    localRotation_ = q.normalized();
    MarkDirty();
}
void Transform::set_localScale(Vector3 s) {
    localScale_ = s;
    MarkDirty();
}

Vector3 Transform::position() const { return localToWorldMatrix().GetPosition(); }

void Transform::set_position(Vector3 p) {
    Transform* par = parent();
    set_localPosition(par ? par->InverseTransformPoint(p) : p);
}

Quaternion Transform::rotation() const {
    Transform* par = parent();
    return par ? (par->rotation() * localRotation_).normalized() : localRotation_;
}

void Transform::set_rotation(Quaternion q) {
    Transform* par = parent();
    set_localRotation(par ? Quaternion::Inverse(par->rotation()) * q : q);
}

// Multiplies the scales up the chain component by component, leaving rotations out: a parent x of
// 2 and a local x of 3 give 6.
Vector3 Transform::lossyScale() const {
    Transform* par = parent();
    return par ? Vector3::Scale(par->lossyScale(), localScale_) : localScale_;
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
    set_rotation(q);
    set_position(p);
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const { return inverseWorld().MultiplyPoint3x4(p); }

void Transform::Translate(Vector3 d, Space relativeTo) {
    // TransformDirection rotates without scaling, so the distance moved does not depend on the
    // object's scale.
    set_position(position() + (relativeTo == Space::Self ? TransformDirection(d) : d));
}

void Transform::Rotate(Vector3 eulers, Space relativeTo) {
    Quaternion q = Quaternion::Euler(eulers);
    if (relativeTo == Space::Self)
        set_localRotation(localRotation_ * q);
    else
        set_rotation(q * rotation());
}

void Transform::Rotate(Vector3 axis, float angle, Space relativeTo) {
    if (relativeTo == Space::Self)
        set_localRotation(localRotation_ * Quaternion::AngleAxis(angle, axis));
    else
        set_rotation(Quaternion::AngleAxis(angle, axis) * rotation());
}

void Transform::LookAt(Vector3 target, Vector3 worldUp) {
    Vector3 d = target - position();
    // Closer than a millionth of a unit there is no usable direction, so the rotation stays as it
    // is.
    if (d.sqrMagnitude() < 1e-12f) return;
    set_rotation(Quaternion::LookRotation(d, worldUp));
}

}  // namespace eng
