#pragma once
// The tutorial's guide as the floor points it: marks by key over the floor and the sleeping-worker
// mark. The screens install the guide form's side when they register; until then the floor shows no
// marks.
#include <string>

#include "engine/Math.h"
#include "shell/Installable.h"

namespace gf {
class UIFormLogic;
}

namespace RKGame {

class FloorGuide : public Installable<FloorGuide> {
public:
    virtual ~FloorGuide() = default;

    virtual void SetGuidePoint(int key, eng::Vector3 point) = 0;
    virtual void RemoveGuidePoint(int key) = 0;
    virtual void SetWorkerSleepGuidePoint(eng::Vector3 point, const std::string& workerName) = 0;
    virtual void StopWorkerSleepGuidePoint(const std::string& workerName) = 0;
    /// True when the form is the guide form.
    virtual bool IsGuideForm(const gf::UIFormLogic* form) const = 0;
};

}  // namespace RKGame
