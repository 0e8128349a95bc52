/*
 * Reads event calls stored as JSON and later delivers an event to the object each one names.
 * Loading fills the list at once but leaves each target empty until the load context resolves the
 * deferred reference, and a call without a target does nothing. Delivery goes to the whole object
 * as a message, or to one component's reflected method when a component type is given.
 */
#include "engine/ui/UiEvent.h"

namespace eng {

void PersistentCall::Invoke(const MessageArg& eventValue) const {
    GameObject* go = target.get();
    if (!go || method.empty()) return;
    // Only an argument left unset lets the event's own value through; a stored 0 still overrides
    // it.
    const MessageArg& arg = std::holds_alternative<std::monostate>(argument) ? eventValue : argument;
    if (component.empty()) {
        go->SendMessage(method, arg);
        return;
    }
    for (auto& c : go->components()) {
        const TypeInfo* type = c->GetTypeInfo();
        bool named = false;
        // Walking the base chain lets a call that names a base type match a derived component. A
        // match without the method does not end the search.
        for (const TypeInfo* t = type; t && !named; t = t->base) named = t->name == component;
        if (!named) continue;
        if (const MethodInfo* m = type->FindMethod(method)) {
            Component* raw = c.get();
            SafeInvoke([&] { m->invoke(*raw, arg); });
            return;
        }
    }
    Debug::LogError("event call: no method '" + method + "' on a " + component + " of '" + go->name() + "'");
}

void LoadPersistentCalls(std::vector<PersistentCall>& calls, const Json& j, LoadContext& ctx) {
    calls.clear();
    if (j.is_null()) return;
    if (!j.is_array()) {
        ctx.Error("expected an array of calls, got " + j.dump());
        return;
    }
    for (const Json& cj : j) {
        if (!cj.is_object() || !cj.contains("method") || !cj["method"].is_string()) {
            ctx.Error("a call needs a \"method\" name: " + cj.dump());
            continue;
        }
        PersistentCall call;
        call.method = cj["method"].get<std::string>();
        if (auto it = cj.find("component"); it != cj.end() && it->is_string()) call.component = it->get<std::string>();
        if (auto it = cj.find("argument"); it != cj.end()) {
            // The integer attempt comes before the float one, so 3 is kept as an int and 2.5 as a
            // float.
            if (it->is_string())
                call.argument = it->get<std::string>();
            else if (it->is_boolean())
                call.argument = int(it->get<bool>());
            else if (int i = 0; it->is_number_integer() && JsonToNumber(*it, i))
                call.argument = i;
            else if (float f = 0; it->is_number() && JsonToNumber(*it, f))
                call.argument = f;
            else if (!it->is_null())
                ctx.Error("a call's argument must be a number, a bool or a string: " + it->dump());
        }
        auto target = cj.find("target");
        if (target == cj.end() || !target->is_string()) {
            ctx.Error("a call needs a \"target\" object path: " + cj.dump());
            continue;
        }
        calls.push_back(std::move(call));
        // The index is captured because later push_backs can move the elements. The vector itself
        // is held by reference and has to stay where it is until the reference is resolved.
        ctx.DeferReference(target->get<std::string>(), [&calls, index = calls.size() - 1](GameObject* go) {
            if (index < calls.size()) calls[index].target = go;
        });
    }
}

}  // namespace eng
