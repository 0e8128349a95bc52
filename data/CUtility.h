#pragma once
// Angles and random picks, scene-object helpers and the network check.
#include <algorithm>
#include <optional>
#include <vector>

#include "engine/GameObject.h"
#include "engine/Math.h"
#include "engine/Random.h"
#include "engine/Transform.h"
#include "shell/GameLog.h"

namespace RKGame {

enum class Direction {
    None = 0,
    Up = 1,
    Down = 2,
    Left = 3,
    Right = 4,
    UpLeft = 5,
    UpRight = 6,
    DownLeft = 7,
    DownRight = 8
};

namespace CUtility {

class Math {
public:
    /// Degrees of the direction from `from` to `to`, -180 to 180.
    static float Angle(eng::Vector2 from, eng::Vector2 to);
    static Direction GetDirection(eng::Vector2 from, eng::Vector2 to);
    /// The direction of an angle in degrees; the left diagonals are 22.5 degrees wide.
    static Direction DirectionOfAngle(float a);

    /// One element drawn uniformly; none (logged) for a missing or empty list.
    template <class T>
    static std::optional<T> RandomFromList(const std::vector<T>* list) {
        if (!list) {
            GameLog().Error("RandomFromList pools is null;");
            return std::nullopt;
        }
        if (list->empty()) {
            GameLog().Error("RandomFromList pools is empty;");
            return std::nullopt;
        }
        if (list->size() == 1) return list->front();
        return (*list)[eng::Random::Range(0, static_cast<int>(list->size()))];
    }
    template <class T>
    static std::optional<T> RandomFromList(const std::vector<T>& list) {
        return RandomFromList(&list);
    }

    /// Swaps each position with one drawn from the whole list.
    template <class T>
    static void ShuffleList(std::vector<T>& list) {
        const int n = static_cast<int>(list.size());
        for (int i = 0; i < n; ++i) std::swap(list[i], list[eng::Random::Range(0, n)]);
    }
};

class Mono {
public:
    /// A copy of the template's object under the parent with identity local placement, activated.
    template <class T>
    static T* Instantiate(const T* t, eng::Transform* parent) {
        if (!t) {
            GameLog().Info("Instantiate fail t is null");
            return nullptr;
        }
        eng::GameObject* copy = eng::Instantiate(*t->gameObject(), parent);
        if (!copy) return nullptr;
        SetIdentity(copy->transform());
        copy->SetActive(true);
        return copy->template GetComponent<T>();
    }
    static void SetIdentity(eng::Transform* node);
    static void Destroy(eng::GameObject* object);
    template <class T>
    static void Destroy(T* component) {
        if (component) eng::Destroy(component->gameObject());
    }
    template <class T>
    static void DestoryCollectionMono(std::vector<T*>& collection) {
        if (collection.empty()) return;
        for (T* c : collection)
            if (c) eng::Destroy(c->gameObject());
        collection.clear();
    }
    template <class T>
    static T* AddComponent(eng::GameObject* object) {
        if (!object) return nullptr;
        if (T* existing = object->template GetComponent<T>()) return existing;
        return object->template AddComponent<T>();
    }
    template <class T>
    static T* GetComponent(eng::GameObject* object) {
        return object ? object->template GetComponent<T>() : nullptr;
    }
    template <class T>
    static T* GetComponentInChildren(eng::GameObject* object) {
        return object ? object->template GetComponentInChildren<T>() : nullptr;
    }
    /// The nearest ancestor's T; the object itself is not searched.
    template <class T>
    static T* GetParentFirstComponent(eng::GameObject* object) {
        if (!object) return nullptr;
        for (eng::Transform* p = object->transform()->parent(); p; p = p->parent())
            if (T* c = p->gameObject()->template GetComponent<T>()) return c;
        return nullptr;
    }
    /// By world position on axis 0 (x), 1 (y) or 2 (z); another axis leaves the order as it is.
    template <class T>
    static void SortTransform(std::vector<T*>& list, int axis, bool ascending) {
        std::stable_sort(list.begin(), list.end(), [&](T* a, T* b) {
            return Less(a->transform()->position(), b->transform()->position(), axis, ascending);
        });
    }
    static void SortVector3(std::vector<eng::Vector3>& list, int axis, bool ascending);
    static bool isApplicationPlaying() { return true; }

private:
    static bool Less(const eng::Vector3& a, const eng::Vector3& b, int axis, bool ascending);
};

class Tools {
public:
    static bool HasNetwork();
};

class UGUITools {
public:
    /// How far the panel `target` (its bounds relative to `root`) must move to lie inside `area`:
    /// right by the gap when its left edge is left of area.x, else left when its right edge passes
    /// half the area's width; the same upwards and downwards. True when it need not move.
    static bool UIInScreen(const eng::Transform* target, const eng::Rect& area, const eng::Transform* root,
                           eng::Vector2& offset);
};

}  // namespace CUtility
}  // namespace RKGame
