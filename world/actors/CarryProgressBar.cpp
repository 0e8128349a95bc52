/*
 * Drives the load bar, which shows either a count against the capacity or the seconds left of the
 * endless stack. The bar registers itself with GameManager in Start, and Update repeats this
 * whenever the manager holds a different bar. EnterInfiniteStackMode switches which texts are
 * visible; SetCount and SetInfiniteCount then fill them in.
 */
#include "world/actors/CarryProgressBar.h"

#include <cmath>
#include <string>

#include "data/TimeUtils.h"
#include "engine/GameObject.h"
#include "engine/animation/Animator.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "world/GameManager.h"

namespace RKGame {

void CarryProgressBar::Reflect(eng::Reflector<CarryProgressBar>& r) {
    r.Field("progress", &CarryProgressBar::progress);
    r.Field("countText", &CarryProgressBar::countText);
    r.Field("infiniteLabel", &CarryProgressBar::infiniteLabel);
    r.Field("countDownTime", &CarryProgressBar::countDownTime);
    r.Field("animator", &CarryProgressBar::animator);
    r.Field("normalColor", &CarryProgressBar::normalColor);
    r.Field("fullColor", &CarryProgressBar::fullColor);
}

void CarryProgressBar::Start() {
    if (!animator) animator = GetComponent<eng::Animator>();
    if (GameManager* gm = GameManager::Instance()) gm->SetCarryProgressBar(this);
}

void CarryProgressBar::Update() {
    if (GameManager* gm = GameManager::Instance(); gm && gm->carryProgressBar() != this) gm->SetCarryProgressBar(this);
}

void CarryProgressBar::OnDestroy() {
    // Clears the registration only if it is still this bar's, so a successor that has already
    // registered is kept.
    if (GameManager* gm = GameManager::Instance(); gm && gm->carryProgressBar() == this)
        gm->SetCarryProgressBar(nullptr);
}

void CarryProgressBar::SetCount(int count, int total) {
    // 15 of 20 fills 0.75. A total of 0 or less shows a full bar instead of dividing by zero.
    const float fill = total > 0 ? static_cast<float>(count) / static_cast<float>(total) : 1.f;
    const bool full = count >= total;
    if (auto* t = countText.get()) t->set_text(full ? GameText::Get(FullTextKey) : std::to_string(count));
    if (auto* p = progress.get()) {
        p->set_fillAmount(fill);
        p->set_color(full ? fullColor : normalColor);
    }
}

void CarryProgressBar::FullAnimation() {
    const int64_t now = TimeUtils::GetTimeStamp(false);
    const int64_t since = now - startTimeStamp;
    // A clock that went back ends the wait.
    if (since >= 0 && since < CDms && startTimeStamp != 0) return;
    if (auto* a = animator.get()) a->SetTrigger("Full");
    startTimeStamp = now;
}

void CarryProgressBar::EnterInfiniteStackMode(bool enter) {
    if (auto* l = infiniteLabel.get()) l->SetActive(enter);
    if (auto* c = countDownTime.get()) c->gameObject()->SetActive(enter);
    if (auto* t = countText.get()) t->gameObject()->SetActive(!enter);
    if (enter)
        if (auto* p = progress.get()) p->set_color(normalColor);
}

void CarryProgressBar::SetInfiniteCount(float count, float total) {
    if (auto* p = progress.get()) p->set_fillAmount(total > 0 ? count / total : 0.f);
    if (auto* c = countDownTime.get()) {
        // Fractions are cut off, so 12.7 shows as "12s". Infinity and NaN become 0, as converting
        // them to an integer is undefined.
        const float whole = std::isfinite(count) ? std::trunc(count) : 0.f;
        c->set_text(std::to_string(static_cast<long long>(whole)).append("s"));
    }
}

}  // namespace RKGame
