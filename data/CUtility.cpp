/*
 * Computes angles and eight-way directions, resets and destroys scene objects, sorts points along
 * an axis and measures how far a panel sticks out of an area. GetDirection feeds Angle into
 * DirectionOfAngle, and both sorts compare through Less. Nothing here keeps state between calls.
 */
#include "data/CUtility.h"

#include <cmath>

#include "engine/input/Device.h"
#include "engine/ui/RectTransform.h"
#include "shell/NetworkCheck.h"

namespace RKGame::CUtility {

// The factor turns radians into degrees. Equal points give atan2(0, 0) = 0, which GetDirection
// reports as Right.
float Math::Angle(eng::Vector2 from, eng::Vector2 to) { return std::atan2(to.y - from.y, to.x - from.x) * 57.29578f; }

Direction Math::GetDirection(eng::Vector2 from, eng::Vector2 to) { return DirectionOfAngle(Angle(from, to)); }

// Each band includes its lower edge only, so 22.5 is already UpRight. Left is what remains after
// the tests: 135 is Left, while -135 is still DownLeft.
Direction Math::DirectionOfAngle(float a) {
    if (a >= -22.5f && a < 22.5f) return Direction::Right;
    if (a >= 22.5f && a < 67.5f) return Direction::UpRight;
    if (a >= 67.5f && a < 112.5f) return Direction::Up;
    if (a >= 112.5f && a < 135.0f) return Direction::UpLeft;
    if (a >= -67.5f && a < -22.5f) return Direction::DownRight;
    if (a >= -112.5f && a < -67.5f) return Direction::Down;
    if (a >= -135.0f && a < -112.5f) return Direction::DownLeft;
    return Direction::Left;
}

void Mono::SetIdentity(eng::Transform* node) {
    if (!node) return;
    node->set_localPosition(eng::Vector3());
    node->set_localRotation(eng::Quaternion::identity());
    node->set_localScale(eng::Vector3(1, 1, 1));
}

void Mono::Destroy(eng::GameObject* object) {
    if (object) eng::Destroy(object);
}

// Equal values answer false in both orders, as stable_sort requires of its comparison.
bool Mono::Less(const eng::Vector3& a, const eng::Vector3& b, int axis, bool ascending) {
    float x, y;
    switch (axis) {
        case 0: x = a.x, y = b.x; break;
        case 1: x = a.y, y = b.y; break;
        case 2: x = a.z, y = b.z; break;
        default: return false;
    }
    return ascending ? x < y : x > y;
}

void Mono::SortVector3(std::vector<eng::Vector3>& list, int axis, bool ascending) {
    std::stable_sort(list.begin(), list.end(),
                     [&](const eng::Vector3& a, const eng::Vector3& b) { return Less(a, b, axis, ascending); });
}

bool Tools::HasNetwork() { return NetworkCheck::IsReachable(); }

bool UGUITools::UIInScreen(const eng::Transform* target, const eng::Rect& area, const eng::Transform* root,
                           eng::Vector2& offset) {
    offset = {0, 0};
    // A missing transform counts as being inside, with the offset already zeroed.
    if (!target || !root) return true;
    const eng::Rect bounds = eng::RectTransformUtility::CalculateRelativeRectTransformBounds(root, target);
    // Measured from the root's centre: the area's far edges sit at half its size.
    auto axis = [](float lowEdge, float highEdge, float areaLow, float halfSize) {
        // The low edge wins when both stick out: with areaLow -360 and halfSize 360, edges -400
        // and 380 give +40.
        if (areaLow > lowEdge) return std::abs(lowEdge - areaLow);
        if (highEdge > halfSize) return -std::abs(highEdge - halfSize);
        return 0.0f;
    };
    offset.x = axis(bounds.xMin(), bounds.xMax(), area.x, area.width * 0.5f);
    offset.y = axis(bounds.yMin(), bounds.yMax(), area.y, area.height * 0.5f);
    return offset.x == 0 && offset.y == 0;
}

}  // namespace RKGame::CUtility
