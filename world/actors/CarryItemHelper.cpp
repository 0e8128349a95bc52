/*
 * Keeps a carrier's stack of goods: takes items in, flies them to their slots, gives them back
 * from the top, pays out coins and sways the pile during walking. AddItem appends to items_ and
 * starts MoveItem on the item, which works out its slot from its place in the list until it lands.
 * The order of items_ is the stack order, bottom first, and positions are derived from the item
 * below. Entries can go dead, so methods that walk the list prune it or check for null. Goods and
 * coins share one cool-down stamp, and one lean routine at a time drives the sway.
 */
#include "world/actors/CarryItemHelper.h"

#include <algorithm>
#include <cmath>

#include "world/actors/Boss.h"
#include "world/actors/Porter.h"
#include "data/TimeUtils.h"
#include "data/records/ItemProxy.h"
#include "data/records/ProxyManager.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"
#include "engine/animation/Animator.h"
#include "engine/physics/Rigidbody.h"
#include "framework/DataTable.h"
#include "shell/GameEntry.h"
#include "shell/GameLog.h"
#include "shell/PrefabPoolManager.h"
#include "tween/Tween.h"
#include "world/Building.h"
#include "world/EffectBase.h"
#include "world/GameManager.h"
#include "world/NewUserGuideManager.h"
#include "world/ResourceItem.h"
#include "world/UnitCreator.h"

namespace RKGame {
namespace {

// Maps an angle in degrees to (-180, 180], so that a slight backward tilt read as 350 becomes -10
// and can be interpolated through zero. The lower bound is excluded: -180 comes out as 180.
float Signed180(float a) {
    a = std::fmod(a, 360.f);
    if (a > 180.f) a -= 360.f;
    if (a <= -180.f) a += 360.f;
    return a;
}

eng::Quaternion BodyRotation(const eng::Component& c) {
    if (auto* rb = c.GetComponent<eng::Rigidbody>()) return rb->transform()->rotation();
    return c.transform()->rotation();
}

}  // namespace

void CarryItemHelper::Reflect(eng::Reflector<CarryItemHelper>& r) {
    r.Field("liftPoint", &CarryItemHelper::liftPoint);
    r.Field("liftPointAnimator", &CarryItemHelper::liftPointAnimator);
    r.Field("m_capacity", &CarryItemHelper::m_capacity);
}

// Const because the const readers call it; items_ is mutable for that reason. Indexes into items_
// may shift after a call, so none may be kept across it.
void CarryItemHelper::Prune() const {
    std::erase_if(items_, [](const SpawnRef<ResourceItem>& r) { return !r.get(); });
}

int CarryItemHelper::Count() const {
    Prune();
    return static_cast<int>(items_.size());
}

std::vector<ResourceItem*> CarryItemHelper::resourceItems() const {
    Prune();
    std::vector<ResourceItem*> out;
    out.reserve(items_.size());
    for (const auto& r : items_) out.push_back(r.get());
    return out;
}

// Replaces the list only: null pointers are skipped, and the items are neither moved nor
// reparented, nor is the inventory record touched.
void CarryItemHelper::SetResourceItems(const std::vector<ResourceItem*>& items) {
    items_.clear();
    for (auto* it : items)
        if (it) items_.emplace_back(it);
}

eng::Transform* CarryItemHelper::LiftPoint() const {
    if (auto* t = liftPoint.get()) return t;
    return transform();
}

// The bound is exclusive: with cdMs 100, an elapsed time of 99 still waits and 100 does not. A
// negative elapsed time counts as no cool-down, or a clock set back could block giving for as long
// as the jump.
bool CarryItemHelper::InCoolDown(int64_t cdMs) const {
    const int64_t elapsed = TimeUtils::GetTimeStamp(false) - startTimeStamp;
    return elapsed >= 0 && elapsed < cdMs;
}

void CarryItemHelper::Init() {
    items_.clear();
    moving = false;
    leaning = false;
    // A stopped routine no longer reaches its own reset of the flag, which is why leaning is
    // cleared by hand here.
    StopCoroutine(lean);
}

void CarryItemHelper::OnDestroy() { items_.clear(); }

// Returns false and leaves the item untouched when the stack is full or IsCanAddItem refuses it.
// The item counts towards the capacity from here on, while it is still flying.
bool CarryItemHelper::AddItem(ResourceItem& item, bool ignoreCapcity) {
    if ((!ignoreCapcity && Count() >= m_capacity) || !IsCanAddItem(item)) return false;
    item.inPlace = false;
    items_.emplace_back(&item);
    OnItemAdded(item);
    // Running tweens on the transform would fight MoveItem over its position.
    tween::KillAll(item.transform());
    MoveItemToPosition(item);
    return true;
}

// Counts the item in the inventory record; ReduceStackItem takes it out again through UseItem.
// InitItems does not come through here, since its items are already in the record.
void CarryItemHelper::OnItemAdded(ResourceItem& item) {
    if (item.itemCollectType() == ItemCollectType::Gear) NewUserGuideManager::Instance()->NextGuide(10);
    if (auto* items = ProxyManager::ItemProxy()) items->AddItem(item.itemId(), 1);
}

// The routine runs on the item, not on this helper, so the StopAllCoroutines call in
// ReduceStackItem also ends a flight that is still under way.
void CarryItemHelper::MoveItemToPosition(ResourceItem& item) {
    item.StartCoroutine(MoveItem(SpawnRef<ResourceItem>(&item)));
}

// The slot in the lift point's local space. An index equal to the list size is valid and means the
// slot above the top item, which InitItems relies on. With the item below at y 0.5 and 0.2 high,
// the result is 0.5 + 0.2 + 0.03 = 0.73.
eng::Vector3 CarryItemHelper::GetResourceItemPosition(int index) const {
    if (index <= 0 || index > static_cast<int>(items_.size())) return {0, 0, 0};
    ResourceItem* below = items_[static_cast<size_t>(index - 1)].get();
    if (!below) return {0, 0, 0};
    return {0, below->transform()->localPosition().y + below->GetItemHeight() + itemGapDistance, 0};
}

float CarryItemHelper::SecondItemTilt() const {
    if (items_.size() < 2) return 0;
    ResourceItem* second = items_[1].get();
    return second ? Signed180(second->transform()->localEulerAngles().x) : 0.f;
}

// Flies one item to its slot, moving once per fixed step. Both the item and the helper are held by
// reference and looked up again after each wait, because either may be gone by then.
eng::Routine CarryItemHelper::MoveItem(SpawnRef<ResourceItem> item) {
    eng::Ref<CarryItemHelper> self(this);
    for (;;) {
        ResourceItem* it = item.get();
        CarryItemHelper* h = self.get();
        if (!it || !h || it->inPlace) co_return;
        h->Prune();
        // The item re-finds its slot each step: items below it may have left the stack meanwhile.
        auto found = std::find_if(h->items_.begin(), h->items_.end(),
                                  [it](const SpawnRef<ResourceItem>& r) { return r.get() == it; });
        if (found == h->items_.end()) co_return;
        const int index = static_cast<int>(found - h->items_.begin());
        ResourceItem* pre = index > 0 ? h->items_[static_cast<size_t>(index - 1)].get() : nullptr;
        eng::Transform* lift = h->LiftPoint();
        eng::Transform* t = it->transform();
        const eng::Vector3 target =
            pre ? pre->transform()->position() + pre->transform()->up() * (pre->GetItemHeight() + itemGapDistance)
                : lift->position();
        const float dist = (t->position() - target).magnitude();
        // The speed follows the distance within limits: 20 units away moves 2 per step, while 3
        // units away still moves the minimum of 0.4.
        const float step = std::clamp(dist / 10.f, 0.4f, 5.f);
        const float tilt = h->SecondItemTilt();
        if (dist <= step + 0.05f) {
            t->set_position(target);
            // An item that arrives before the one below has landed stays at its target and tries
            // again next step, which makes the stack land bottom first.
            if (!pre || pre->inPlace) {
                it->inPlace = true;
                t->SetParent(lift, true);
                t->set_localScale({1, 1, 1});
                // The tilt grows with the index: when the second item leans by -2 degrees, the one
                // at index 4 gets -8.
                t->set_localEulerAngles({tilt * static_cast<float>(index), 0, 0});
                if (EffectBase* fx = UnitCreator::Instance().CreateEffect(LandEffect, lift); fx && pre)
                    fx->transform()->set_position(pre->transform()->position());
                if (auto* anim = h->liftPointAnimator.get()) anim->SetTrigger("Collected");
                const int count = static_cast<int>(h->items_.size());
                // A landing changes the count and with it the lean per item, so a walking carrier
                // leans anew: the fifth item gives -10 / 5 = -2 degrees.
                if (count > 2 && h->moving) h->RestartLean(-10.f / static_cast<float>(count), false);
                co_return;
            }
        } else {
            t->set_position(eng::Vector3::MoveTowards(t->position(), target, step));
            const eng::Vector3 le = lift->eulerAngles();
            t->set_rotation(eng::Quaternion::Euler({tilt * static_cast<float>(index), le.y, le.z}));
        }
        co_await eng::WaitFixedStep();
    }
}

// Takes the topmost item of the type, detached from the stack, or returns null during the
// cool-down or when there is none. The item may still have been flying.
ResourceItem* CarryItemHelper::ReduceStackItem(ItemCollectType type) {
    if (InCoolDown(StackCDms)) return nullptr;
    Prune();
    auto found = std::find_if(items_.rbegin(), items_.rend(),
                              [type](const SpawnRef<ResourceItem>& r) { return r.get()->itemCollectType() == type; });
    if (found == items_.rend()) return nullptr;
    ResourceItem* item = found->get();
    // The base of a reverse iterator points one element past it, so stepping on first gives the
    // forward iterator to the found item itself.
    items_.erase(std::next(found).base());
    if (MirrorsInventory())
        if (auto* record = ProxyManager::ItemProxy()) record->UseItem(item->itemId(), 1);
    item->transform()->SetParent(nullptr, true);
    startTimeStamp = TimeUtils::GetTimeStamp(false);
    item->StopAllCoroutines();
    // While leaning is set, LeanToAngle rewrites the landed items from index 2 upwards on its next
    // step, so only the lower two need new positions here. Otherwise the whole stack closes the
    // gap, bottom first, since each slot is read from the item below.
    const size_t reposition = leaning ? std::min<size_t>(2, items_.size()) : items_.size();
    for (size_t i = 0; i < reposition; ++i) {
        ResourceItem* rest = items_[i].get();
        // A flying item finds its new slot by itself.
        if (rest->inPlace) rest->transform()->set_localPosition(GetResourceItemPosition(static_cast<int>(i)));
    }
    return item;
}

// Creates a coin for one payment instead of taking it from items_. It needs the record to hold the
// item but does not lower the count itself. The coin starts at the boss's collect point, else at
// that of a Porter on this object, else at this transform.
ResourceItem* CarryItemHelper::ReduceReceiveItem(const DRItem& row) {
    if (InCoolDown(ReceiveCDms)) return nullptr;
    auto* record = ProxyManager::ItemProxy();
    if (!record || !record->HasItem(row.Id())) return nullptr;
    eng::Transform* from = nullptr;
    if (GameManager* gm = GameManager::Instance())
        if (Boss* boss = gm->m_boss.get()) from = boss->collectPoint.get();
    if (!from)
        if (auto* porter = GetComponent<Porter>()) from = porter->collectPoint.get();
    if (!from) from = transform();
    // The piles may hold every coin the pool has made: paying grows it a few at a time, not one by one.
    if (auto* pools = PrefabPoolManager::Instance())
        if (const PrefabPool* pool = pools->GetPool(row.ItemAssetId()); pool && pool->FreeCount() == 0)
            pools->Reserve(row.ItemAssetId(), PayCoinBatch);
    TUnit* unit = UnitCreator::Instance().CreateUnit(row.ItemAssetId(), nullptr, from->position(), {0, 0, 0},
                                                     {0.6f, 0.6f, 0.6f}, false, false);
    auto* money = dynamic_cast<ResourceItem*>(unit);
    if (!money) {
        // A unit of the wrong kind is recycled, or it would stay behind in the scene.
        if (unit) {
            GameLog("CarryItemHelper").Error("asset {0} is not a money pickup", row.ItemAssetId());
            unit->DoRecycle();
        }
        return nullptr;
    }
    // A coin that already has its row keeps it and is not initialised again.
    if (!money->drItem) money->Init(row);
    money->OnCollected();
    money->transform()->SetParent(nullptr, true);
    startTimeStamp = TimeUtils::GetTimeStamp(false);
    money->StopAllCoroutines();
    return money;
}

void CarryItemHelper::ClearItems(bool clearData) {
    if (clearData)
        if (auto* record = ProxyManager::ItemProxy()) record->ClearItems();
    auto carried = resourceItems();
    // The list is emptied before recycling starts, so the loop walks its own copy and the helper
    // no longer holds the items it gives back.
    items_.clear();
    for (ResourceItem* item : carried) item->DoRecycle();
}

// Places the items directly, without the flight of AddItem. Entries of type Receive are skipped,
// as coins are not part of the stack.
void CarryItemHelper::InitItems() {
    auto* record = ProxyManager::ItemProxy();
    auto* tables = GameEntry::DataTable();
    auto* rows = tables ? tables->GetDataTable<DRItem>() : nullptr;
    if (!record || !rows) return;
    eng::Transform* lift = LiftPoint();
    const auto entries = record->Model().items;  // copied: creating units must not disturb the walk
    for (const Item& entry : entries) {
        const DRItem* row = rows->GetDataRow(entry.itemId);
        if (!row) {
            GameLog("CarryItemHelper").Warning("no \"Item\" row {0}", entry.itemId);
            continue;
        }
        if (row->Type() == static_cast<int>(ItemCollectType::Receive)) continue;
        // The endless-stack reward carries past the capacity, but never this far: a larger count is damage.
        const int room = std::max(0, std::max(m_capacity, MaxRestoredStack) - static_cast<int>(items_.size()));
        int count = entry.count;
        if (count > room) {
            GameLog("CarryItemHelper")
                .Warning("saved count {0} of item {1} is more than can be carried; keeping {2}", count, entry.itemId,
                         room);
            count = room;
            // The reduced count is written back so that the record and the visible stack agree.
            record->SetItemCount(entry.itemId, count);
        }
        for (int n = 0; n < count; ++n) {
            Prune();
            const eng::Vector3 at = GetResourceItemPosition(static_cast<int>(items_.size()));
            TUnit* unit =
                UnitCreator::Instance().CreateUnit(row->ItemAssetId(), lift, at, {0, 0, 0}, {1, 1, 1}, true, false);
            auto* item = dynamic_cast<ResourceItem*>(unit);
            if (!item) {
                if (unit) unit->DoRecycle();
                GameLog("CarryItemHelper").Warning("no goods item for asset {0}", row->ItemAssetId());
                // Another unit of the same asset would fail the same way, so the rest of this
                // entry is given up.
                break;
            }
            item->Init(*row);
            item->OnCollected();
            item->inPlace = true;
            item->transform()->SetParent(lift, true);
            // A new item takes the rotation of the one below it, or of the lift point when it is
            // the first.
            const eng::Quaternion rot = items_.empty() ? BodyRotation(*lift) : BodyRotation(*items_.back().get());
            item->transform()->set_rotation(rot);
            items_.emplace_back(item);
        }
    }
}

// ---- sway

std::vector<float> CarryItemHelper::SwayTargets(float from, float to) {
    std::vector<float> out;
    const float offset = to - from;
    float current = from;
    for (int k = 1; std::fabs(current - to) > 0.2f && k < 10000; ++k) {
        const float target = (k % 2 == 1) ? to + offset / static_cast<float>(k) : to - offset / static_cast<float>(k);
        out.push_back(target);
        current = target;
    }
    out.push_back(to);
    return out;
}

// Speeds up to step 5 and slows down after it; both formulas give 500 there, so the motion has no
// jump. Step 3 gives 180, step 6 gives 680 and step 9 gives 980.
float CarryItemHelper::SwayStep(int i) {
    const float f = static_cast<float>(i);
    return i <= 5 ? 20.f * f * f : 400.f * f - 20.f * f * f - 1000.f;
}

// The old routine must stop first, or two would write the same transforms. With fromAngle the
// stack swings around the target; without it, it leans there in one pass.
void CarryItemHelper::RestartLean(float to, bool fromAngle) {
    StopCoroutine(lean);
    leaning = false;
    lean = StartCoroutine(fromAngle ? LeanFromAngleToAngle(to) : LeanToAngle(to));
}

void CarryItemHelper::Move() {
    if (moving) return;
    moving = true;
    const int count = Count();
    // The angle is per item and shrinks with the count, which keeps the settled top below 10
    // degrees: five items get -2 each, so the top one, at index 4, ends at -8.
    if (count >= 3) RestartLean(-10.f / static_cast<float>(count), true);
}

void CarryItemHelper::Stop() {
    if (!moving) return;
    moving = false;
    if (Count() >= 3) RestartLean(0, true);
}

// Runs the swings one after another, with leaning set for the whole series. The targets are
// computed once, from the tilt at the start.
eng::Routine CarryItemHelper::LeanFromAngleToAngle(float to) {
    leaning = true;
    for (float target : SwayTargets(SecondItemTilt(), to)) co_await LeanToAngle(target);
    leaning = false;
}

// Turns the second item towards the angle in ten steps and lines up the items above it; the bottom
// one stays still. It starts from the current tilt, so an interrupted lean goes on without a jump.
eng::Routine CarryItemHelper::LeanToAngle(float angle) {
    if (Count() < 2) co_return;
    const float first = SecondItemTilt();
    const float change = (angle - first) / 1000.f;
    eng::Transform* lift = LiftPoint();
    for (int i = 0; i < 10; ++i) {
        // Items can leave during the wait, so the list is pruned and its size checked before
        // indexing.
        Prune();
        if (items_.size() < 2) co_return;
        const float theta = first + SwayStep(i) * change;
        items_[1].get()->transform()->set_localEulerAngles({theta, 0, 0});
        for (size_t k = 2; k < items_.size(); ++k) {
            ResourceItem* item = items_[k].get();
            ResourceItem* below = items_[k - 1].get();
            // A flying item is still moved by MoveItem, so it is left alone here.
            if (!item->inPlace) continue;
            eng::Transform* bt = below->transform();
            // The offset must be in the lift point's space, because landed items are its children.
            // Going upwards matters: each item builds on the position and tilt just given to the
            // one below.
            const eng::Vector3 upLocal = lift->InverseTransformDirection(bt->up());
            item->transform()->set_localPosition(bt->localPosition() +
                                                 upLocal * (below->GetItemHeight() + itemGapDistance));
            item->transform()->set_localEulerAngles({theta * static_cast<float>(k), 0, 0});
        }
        co_await eng::WaitSeconds(0.01f);
    }
}

}  // namespace RKGame
