#pragma once
// The UI's per-player state: the enabled canvases, event systems and layout controllers, and the
// pass that sizes root canvases to the screen and rebuilds layouts (before Update and before
// rendering, and on Canvas::ForceUpdateCanvases).
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/Player.h"

namespace eng {

class Canvas;
class Component;
class EventSystem;
class RectTransform;

/// Registers every UI component type by name for prefabs and scenes; safe to call again.
void RegisterUiTypes();

class UiSystem : public PlayerService {
public:
    UiSystem();
    static UiSystem& Get();
    /// Null when no UI exists yet (or while the player is gone).
    static UiSystem* Find();

    std::vector<Canvas*> canvases;  ///< enabled, in the order enabled
    std::vector<EventSystem*> eventSystems;
    std::vector<Component*> layoutControllers;

    void Pass();
    void UpdateCanvases();
    void RebuildLayouts();
    void MarkLayout(RectTransform* root);
    /// Records the layout state of `root` just rebuilt, so an unchanged layout is not redone.
    void Rebuilt(RectTransform* root);

private:
    /// The enabled canvases as last seen, each with whether it was a root canvas then; kept while the
    /// hierarchy's shape stays the same.
    std::vector<Canvas*> seen_;
    std::vector<std::pair<Ref<Canvas>, bool>> roots_;
    uint64_t rootsStamp_ = 0;
    bool updating_ = false;
    std::unordered_set<uint64_t> marked_;
    std::unordered_map<uint64_t, uint64_t> signatures_;
};

/// The top of the chain of layout groups that `rect` takes part in (itself when its parent is none).
RectTransform* FindLayoutRoot(RectTransform* rect);

}  // namespace eng
