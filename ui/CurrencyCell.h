#pragma once
// The coin and diamond counters of the main screen. Each shows its amount as "999" / "1.0k" and
// pops (animator trigger "Full") on every change of it.
#include "engine/Component.h"
#include "engine/Object.h"
#include "shell/EventManager.h"

namespace eng {
class Animator;
class Text;
}  // namespace eng

namespace RKGame {

class CurrencyCell : public eng::Component {
    ENG_TYPE(CurrencyCell, eng::Component)

public:
    static constexpr const char* FullTrigger = "Full";

    static void Reflect(eng::Reflector<CurrencyCell>& r);

    /// Listener of the amount's change event; the arguments are not read.
    void OnCurrencyChange(const EventArgs& args);

    eng::Ref<eng::Text> m_currenty;
    eng::Ref<eng::Animator> animator;

protected:
    void Start() override;
    void OnDestroy() override;

    virtual int ChangeEventId() const;
    /// The amount shown; 0 while the player record is not loaded.
    virtual int Amount() const;

private:
    void UpdateCell();
    bool listening = false;
};

class DiamondCell : public CurrencyCell {
    ENG_TYPE(DiamondCell, CurrencyCell)

public:
    static void Reflect(eng::Reflector<DiamondCell>& r);

protected:
    int ChangeEventId() const override;
    int Amount() const override;
};

}  // namespace RKGame
