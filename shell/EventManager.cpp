/*
 * Keeps a list of listeners for each event id and calls them in the poster's own call stack. A
 * delegate pairs the callable with comparable identity data, because a std::function cannot be
 * compared; duplicate checks and removal rest on that identity. Adding appends an entry with a
 * rising serial, and posting walks the serials downwards, so the lists may change while listeners
 * run. The plain and the form variants share one implementation, where a null form means that the
 * owner is not compared.
 */
#include "shell/EventManager.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "engine/GameObject.h"
#include "engine/Log.h"
#include "shell/GameLog.h"
#include "framework/Log.h"
#include "framework/UIFormLogic.h"

namespace RKGame {

namespace {

std::string Demangle(const std::type_info* type) {
    if (!type) return "?";
    int status = 0;
    // The demangler allocates its result with malloc, hence std::free as the deleter; on failure
    // the raw type name is used instead.
    std::unique_ptr<char, void (*)(void*)> name(abi::__cxa_demangle(type->name(), nullptr, nullptr, &status),
                                                std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type->name());
}

std::string Hex(const void* p) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%p", p);
    return buf;
}

std::string FormName(const eng::Object* form) {
    if (!form) return {};
    // A component is named after its game object.
    if (auto* c = dynamic_cast<const eng::Component*>(form); c && c->gameObject()) return c->gameObject()->name();
    return form->name();
}

}  // namespace

// ---- EventDelegate ----

EventDelegate::EventDelegate(void (*function)(const EventArgs&)) : fn_(function) {
    // These bytes are the identity of a free function; target, key and method type stay empty. A
    // null function leaves fn_ empty, so the delegate tests false.
    std::memcpy(method_.data(), &function, sizeof function);
}

EventDelegate::EventDelegate(const void* owner, std::string key, Fn fn)
    : fn_(std::move(fn)), target_(owner), key_(std::move(key)) {}

bool EventDelegate::operator==(const EventDelegate& o) const {
    if (target_ != o.target_ || key_ != o.key_ || method_ != o.method_) return false;
    // Equal bytes are not enough: virtual methods of unrelated classes can share a vtable offset,
    // and the member pointer type tells them apart. The pointers are compared first, then the
    // type_info values, since one type may have several type_info objects across shared libraries.
    if (methodType_ == o.methodType_) return true;
    return methodType_ && o.methodType_ && *methodType_ == *o.methodType_;
}

std::string EventDelegate::ToString() const {
    if (!fn_) return "null";
    if (!key_.empty()) return std::string(key_).append(" of ").append(Hex(target_));
    if (!methodType_) {
        void (*function)(const EventArgs&) = nullptr;
        std::memcpy(&function, method_.data(), sizeof function);
        return std::string("function ").append(Hex(reinterpret_cast<const void*>(function)));
    }
    // An Itanium member pointer: the address of a plain method, or 1 + the vtable offset of a virtual one.
    uintptr_t word = 0;
    std::memcpy(&word, method_.data(), sizeof word);
    // With 8-byte pointers, a word of 17 is odd, so (17 - 1) / 8 prints virtual#2; an even word is
    // printed as a code address.
    std::string method = (word & 1u) ? "virtual#" + std::to_string((word - 1) / sizeof(void*))
                                     : Hex(reinterpret_cast<const void*>(word));
    return Demangle(targetType_).append("(").append(Hex(target_)).append(")::").append(method);
}

// ---- EventManager ----

const EventArgs& EventManager::EmptyArgs() {
    static const EventArgs empty;
    return empty;
}

void EventManager::AddEventListener(int eventId, EventDelegate eventFunc) {
    AddEventListenerImpl(eventId, std::move(eventFunc), nullptr);
}

void EventManager::AddUIEventListener(gf::UIFormLogic* uiGui, int eventId, EventDelegate eventFunc) {
    AddEventListenerImpl(eventId, std::move(eventFunc), uiGui);
}

void EventManager::RemoveEventListener(int eventId, const EventDelegate& eventFunc) {
    RemoveEventListenerImpl(eventId, eventFunc, nullptr);
}

void EventManager::RemoveUIEventListener(gf::UIFormLogic* uiGui, int eventId, const EventDelegate& eventFunc) {
    RemoveEventListenerImpl(eventId, eventFunc, uiGui);
}

bool EventManager::IsHasEventDelegate(const std::vector<EventEntity>& list, const EventDelegate& eventFunc,
                                      const eng::Object* uiGui) {
    for (const EventEntity& e : list)
        if (e.func == eventFunc && (!uiGui || e.uiGui.get() == uiGui)) return true;
    return false;
}

void EventManager::AddEventListenerImpl(int eventId, EventDelegate eventFunc, gf::UIFormLogic* uiGui) {
    // A destroyed form counts as none.
    const eng::Object* form = eng::Ref<gf::UIFormLogic>(uiGui).get();
    std::vector<EventEntity>& list = eventHash[eventId];
    if (!eventFunc) {
        GameLog().Error("An empty listener for event {0} was refused.", eventId);
        return;
    }
    // A plain listener is refused if the same delegate is already there under any owner, while a
    // form's listener is refused only if that same form has it. So adding it plain and then for a
    // form gives two entries; the reverse order gives one.
    if (IsHasEventDelegate(list, eventFunc, form)) {
        GameLog().Error(std::string("重复添加事件监听,eventId={0},eventFunc = {1},uiGui = ").append(FormName(form)),
                        eventId, eventFunc.ToString());
        return;
    }
    EventEntity entity;
    entity.func = std::move(eventFunc);
    entity.uiGui = eng::Ref<eng::Object>(const_cast<eng::Object*>(form));
    entity.hasForm = form != nullptr;
    // The counter is shared by all event ids, so one list may hold 3, 7, 12. Appending keeps each
    // list sorted, which NotifyEvent depends on.
    entity.serial = nextSerial_++;
    list.push_back(std::move(entity));
}

void EventManager::RemoveEventListenerImpl(int eventId, const EventDelegate& eventFunc, gf::UIFormLogic* uiGui) {
    auto it = eventHash.find(eventId);
    if (it == eventHash.end()) return;
    // A destroyed form turns into null here, which widens the match to any owner.
    const eng::Object* form = eng::Ref<gf::UIFormLogic>(uiGui).get();
    RemoveEventDelegate(eventId, it->second, eventFunc, form);
}

bool EventManager::RemoveEventDelegate(int eventId, std::vector<EventEntity>& list, const EventDelegate& eventFunc,
                                       const eng::Object* uiGui) {
    // Searches from the back, so the newest match goes and older ones stay; one call removes one
    // entry.
    for (size_t i = list.size(); i-- > 0;) {
        const EventEntity& e = list[i];
        if (e.func == eventFunc && (!uiGui || e.uiGui.get() == uiGui)) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            return true;
        }
    }
    GameLog().Error("－－－－－－－》要删除的事件监听不存在eventId= {0} ", eventId);
    return false;
}

void EventManager::NotifyEvent(int eventId, const EventArgs& args) {
    auto it = eventHash.find(eventId);
    // A list can be empty after removals or a refused listener, and back() below needs an entry.
    if (it == eventHash.end() || it->second.empty()) return;
    // Walk by registration serial rather than by position: listeners may remove any number of entries,
    // or add new ones, while they run. Each entry older than the last one called gets its turn once.
    uint64_t below = it->second.back().serial + 1;
    for (;;) {
        std::vector<EventEntity>& list = eventHash[eventId];  // the map's nodes stay put; the vector may not
        size_t i = list.size();
        while (i > 0 && list[i - 1].serial >= below) --i;
        if (i == 0) break;
        const EventEntity& entry = list[i - 1];
        // Lowered before the checks below, so that a skipped entry is passed over; otherwise the
        // loop would find it again forever.
        below = entry.serial;
        if (!entry.func) continue;
        // A form-owned listener dies with its form; its method must not run on a destroyed object.
        if (entry.hasForm && !entry.uiGui) continue;
        const EventDelegate func = entry.func;  // the entry may go away while it runs
        eng::SafeInvoke([&] { func(args); });
    }
}

size_t EventManager::ListenerCount(int eventId) const {
    auto it = eventHash.find(eventId);
    // Entries of destroyed forms still count until they are removed.
    return it == eventHash.end() ? 0 : it->second.size();
}

bool EventManager::HasListener(int eventId, const EventDelegate& eventFunc) const {
    auto it = eventHash.find(eventId);
    return it != eventHash.end() && IsHasEventDelegate(it->second, eventFunc, nullptr);
}

}  // namespace RKGame
