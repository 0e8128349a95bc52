/*
 * Turns dictionaries and lists into Java collections and asks the SDK for the channel code. Both
 * conversions pass each element through Wrap, which picks the Java form by the type held. A
 * dictionary inside a dictionary comes back to Dictionary2Map, so maps nest to the depth of the
 * data. Java failures leave the conversions as exceptions, while GetChannelCode catches them.
 */
#include "services/Utility.h"

#include "android/HostActivity.h"
#include "android/Kelbo.h"
#include "shell/GameLog.h"

namespace RKGame::Utility {
namespace {

// A new java.lang box made from the value's text, as the SDK expects it.
template <class T>
eng::JavaValue Boxed(const char* cls, T value) {
    // These java.lang classes have a constructor that parses a string, so one template serves them
    // all and the class name alone sets the Java type.
    return eng::bridge::ToJava(eng::AndroidJavaObject(cls, BoxedValue(value).ToText()));
}

// The value as put into a Java collection.
eng::JavaValue Wrap(const BoxedValue& v, bool nest) {
    // The flag matters for dictionaries alone: a map entry becomes a nested HashMap, a list
    // element becomes its JSON text.
    struct V {
        bool nest;
        eng::JavaValue operator()(std::nullptr_t) const { return {}; }
        eng::JavaValue operator()(const std::string& s) const { return s; }
        eng::JavaValue operator()(int32_t i) const { return Boxed("java.lang.Integer", i); }
        eng::JavaValue operator()(int64_t i) const { return Boxed("java.lang.Long", i); }
        eng::JavaValue operator()(float f) const { return Boxed("java.lang.Float", f); }
        eng::JavaValue operator()(double d) const { return Boxed("java.lang.Double", d); }
        eng::JavaValue operator()(bool b) const { return Boxed("java.lang.Boolean", b); }
        eng::JavaValue operator()(const std::shared_ptr<Dictionary>& d) const {
            if (nest) return eng::bridge::ToJava(Dictionary2Map(*d));
            return d->ToJson().dump();
        }
    };
    return std::visit(V{nest}, v.storage());
}

}  // namespace

const eng::AndroidJavaClass& plinthPlayer() {
    static const eng::AndroidJavaClass cls(eng::java::HostClasses::kPlayer);
    return cls;
}

const eng::AndroidJavaObject& activity() {
    // Read once and kept, so later calls return this same object even if the Java field changes.
    static const eng::AndroidJavaObject current = plinthPlayer().GetStatic<eng::AndroidJavaObject>("currentActivity");
    return current;
}

eng::AndroidJavaObject Dictionary2Map(const Dictionary& dict) {
    eng::AndroidJavaObject map("java.util.HashMap");
    for (auto& [key, value] : dict) map.Call("put", key, Wrap(value, true));
    return map;
}

eng::AndroidJavaObject ToJavaAnyList(const std::vector<BoxedValue>& list) {
    eng::AndroidJavaObject out("java.util.ArrayList");
    for (auto& v : list) out.Call("add", Wrap(v, false));
    return out;
}

std::string GetChannelCode() {
    try {
        return eng::AndroidJavaObject(eng::java::KelboClasses::kKelbo).CallStatic<std::string>("getChannelCode");
    } catch (const eng::AndroidJavaException& e) {
        GameLog().Error("Utility.GetChannelCode() failed: {0}", e.what());
        return {};
    }
}

}  // namespace RKGame::Utility
