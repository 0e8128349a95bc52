/*
 * Collects labels under a mutex into one process-wide list stamped with a frame number. The first
 * label of a new frame empties the list, and readers get a copy, or nothing when the stamp is not
 * the current frame.
 */
#include "engine/ui/ImmediateGui.h"

#include <mutex>

#include "engine/Player.h"

namespace eng {
namespace {

struct Labels {
    std::mutex mutex;
    int frame = -1;
    std::vector<GUILabel> list;
};
Labels& State() {
    static Labels labels;
    return labels;
}
int CurrentFrame() { return Player::Current() ? Time::frameCount() : -1; }

}  // namespace

void GUI::Label(const Rect& position, std::string text, const GUIStyle& style) {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    const int frame = CurrentFrame();
    if (frame != s.frame) {
        s.list.clear();
        s.frame = frame;
    }
    s.list.push_back({position, std::move(text), style});
}

std::vector<GUILabel> GUI::FrameLabels() {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    if (s.frame != CurrentFrame()) return {};
    return s.list;
}

}  // namespace eng
