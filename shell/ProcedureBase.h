#pragma once
// Base of the game's procedures: keeps the machine that runs it and offers the scene switch.
#include <any>
#include <optional>
#include <string>
#include <typeindex>
#include <vector>

#include "framework/Procedure.h"
#include "shell/EventManager.h"

namespace RKGame {

/// The scenes the game knows; the id of a "Scene" table row.
enum class SceneType : int { None = 0, TarnwickScene = 1 };

class ProcedureBase : public gf::ProcedureBase {
public:
    /// Procedure datum: the "Scene" row id the scene change loads.
    static constexpr const char* NextSceneIdKey = "NextSceneId";

    void OnInit(gf::ProcedureOwner& procedureOwner) override;
    void OnEnter(gf::ProcedureOwner& procedureOwner) override;
    void OnDestroy(gf::ProcedureOwner& procedureOwner) override;

    /// Heard on scene-loaded (200); nothing to clear in any procedure yet.
    virtual void ClearRes(const EventArgs& args) { (void)args; }
    /// True while a native dialog stands in for the game's dialog box (start-up only).
    virtual bool UseNativeDialog() const { return false; }
    /// True in the preload procedure, where no switch ad may show.
    virtual bool IsPreload() const { return false; }

    /// Changes to the scene change with the configuration's scene id under `sceneKey`; refused while
    /// a scene change runs.
    void SwitchScene(const std::string& sceneKey, bool needFade);

    /// The procedure that changes scenes; the game's entry names it when it registers the procedures.
    static void SetSceneChangeProcedure(std::type_index type) { sceneChange_ = type; }

    gf::ProcedureOwner* ownerState = nullptr;

private:
    bool listening_ = false;
    static inline std::optional<std::type_index> sceneChange_;
};

}  // namespace RKGame
