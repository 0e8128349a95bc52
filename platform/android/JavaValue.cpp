/*
 * Gives bridge values their Java class names, text and equality, and converts between plain values
 * and boxed objects. Most operations visit the variant, and object references pass the question on
 * to the instance. Box and Unbox are the way between the two forms, which matters because plain
 * values compare by content and boxes by identity. The two exception types build their text alike.
 */
#include "android/JavaValue.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace eng {
namespace {
std::string FloatText(double v, bool single) {
    // Java's Float/Double.toString: always a fraction part, "NaN" and "Infinity" spelt out.
    if (std::isnan(v)) return "NaN";
    if (std::isinf(v)) return v < 0 ? "-Infinity" : "Infinity";
    // The shortest text that reads back to the same value.
    char buf[64];
    // Nine digits are enough for a float and seventeen for a double, so the loop ends with text
    // that reads back. A float is compared after narrowing: 0.1f matches "0.1" at one digit, while
    // as a double it is about 0.10000000149 and would need many more.
    for (int p = 1; p <= (single ? 9 : 17); ++p) {
        std::snprintf(buf, sizeof buf, "%.*g", p, v);
        if (single ? float(std::strtod(buf, nullptr)) == float(v) : std::strtod(buf, nullptr) == v) break;
    }
    std::string s = buf;
    if (s.find_first_of(".eEn") == std::string::npos) s += ".0";
    return s;
}
}  // namespace

// A null pointer becomes the null alternative, so IsNull sees it and the visitors below can
// dereference an object without a check.
JavaValue::JavaValue(JavaObjectPtr o) {
    if (o)
        v_ = std::move(o);
    else
        v_ = nullptr;
}

std::string JavaValue::JavaClassName() const {
    struct V {
        std::string operator()(std::nullptr_t) const { return {}; }
        std::string operator()(bool) const { return "java.lang.Boolean"; }
        std::string operator()(int32_t) const { return "java.lang.Integer"; }
        std::string operator()(int64_t) const { return "java.lang.Long"; }
        std::string operator()(float) const { return "java.lang.Float"; }
        std::string operator()(double) const { return "java.lang.Double"; }
        std::string operator()(const std::string&) const { return "java.lang.String"; }
        std::string operator()(const JavaObjectPtr& o) const { return o->javaClass(); }
    };
    return std::visit(V{}, v_);
}

std::string JavaValue::ToString() const {
    struct V {
        std::string operator()(std::nullptr_t) const { return "null"; }
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(int32_t i) const { return std::to_string(i); }
        std::string operator()(int64_t i) const { return std::to_string(i); }
        std::string operator()(float f) const { return FloatText(f, true); }
        std::string operator()(double d) const { return FloatText(d, false); }
        std::string operator()(const std::string& s) const { return s; }
        std::string operator()(const JavaObjectPtr& o) const { return o->ToString(); }
    };
    return std::visit(V{}, v_);
}

// The variant compares the held type first, so int32 1 and int64 1 differ. Object references
// compare by address.
bool JavaValue::operator==(const JavaValue& other) const { return v_ == other.v_; }

namespace java {

std::string JObject::ToString() const {
    char buf[32];
    std::snprintf(buf, sizeof buf, "@%zx", reinterpret_cast<size_t>(this) & 0xffffffu);
    return javaClass() + buf;
}

// The base is built first, so the class name is read before value is moved from.
JBoxed::JBoxed(JavaValue value) : JObject(value.JavaClassName()), value_(std::move(value)) {}

JavaValue Unbox(const JavaValue& v) {
    if (auto* o = v.object())
        if (auto* boxed = dynamic_cast<const JBoxed*>(o->get())) return boxed->value();
    return v;
}

// An existing object keeps its identity, but a plain value gets a new box on each call.
JavaObjectPtr Box(const JavaValue& v) {
    if (v.IsNull()) return nullptr;
    if (auto* o = v.object()) return *o;
    return std::make_shared<JBoxed>(v);
}

JavaThrowable::JavaThrowable(std::string javaClass, std::string message)
    : std::runtime_error(message.empty() ? javaClass : javaClass + ": " + message),
      class_(std::move(javaClass)),
      message_(std::move(message)) {}

}  // namespace java

AndroidJavaException::AndroidJavaException(std::string javaClass, std::string message)
    : std::runtime_error(message.empty() ? javaClass : javaClass + ": " + message),
      class_(std::move(javaClass)),
      message_(std::move(message)) {}

}  // namespace eng
