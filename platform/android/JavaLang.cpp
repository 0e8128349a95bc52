// java.lang's boxes and java.util's map and list.
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "android/JavaClassRegistry.h"
#include "android/JavaCollections.h"

namespace eng::java {
namespace {

// Cuts control characters as well as spaces from both ends. The unsigned cast keeps bytes above
// 127, as in UTF-8 text, from comparing as negative and being cut.
std::string Trimmed(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && static_cast<unsigned char>(s[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(s[e - 1]) <= ' ') --e;
    return s.substr(b, e - b);
}

[[noreturn]] void BadNumber(const std::string& s) {
    throw JavaThrowable("java.lang.NumberFormatException", "For input string: \"" + s + "\"");
}

// Integer.parseInt / Long.parseLong: an optional sign and decimal digits, nothing else.
int64_t ParseInteger(const std::string& s, int64_t lo, int64_t hi) {
    if (s.empty()) BadNumber(s);
    size_t i = (s[0] == '-' || s[0] == '+') ? 1 : 0;
    if (i == s.size()) BadNumber(s);
    // strtoll would skip leading blanks and stop quietly at the first other character, reading
    // "12x" as 12, so the digits are checked first.
    for (size_t k = i; k < s.size(); ++k)
        if (s[k] < '0' || s[k] > '9') BadNumber(s);
    // strtoll sets errno only on failure, so an ERANGE left from earlier would make a good number
    // fail.
    errno = 0;
    long long v = std::strtoll(s.c_str(), nullptr, 10);
    // For Integer the bounds decide: "2147483648" fits a long long but exceeds hi. For Long the
    // bounds are the whole range, so a value beyond it shows only through ERANGE.
    if (errno == ERANGE || v < lo || v > hi) BadNumber(s);
    return v;
}

// Float.parseFloat / Double.parseDouble: surrounding blanks allowed, a trailing f/d suffix too.
double ParseReal(const std::string& text) {
    std::string s = Trimmed(text);
    if (!s.empty() && (s.back() == 'f' || s.back() == 'F' || s.back() == 'd' || s.back() == 'D')) s.pop_back();
    if (s == "NaN") return std::numeric_limits<double>::quiet_NaN();
    if (s == "Infinity" || s == "+Infinity") return std::numeric_limits<double>::infinity();
    if (s == "-Infinity") return -std::numeric_limits<double>::infinity();
    // strtod alone would also take "inf", "nan" and hexadecimal such as "0x10"; this list of
    // characters refuses them. Errors quote the text as it was before trimming.
    if (s.empty() || s.find_first_not_of("0123456789+-.eE") != std::string::npos) BadNumber(text);
    char* end = nullptr;
    double v = std::strtod(s.c_str(), &end);
    // Shapes like "1.2.3" pass the character list, but strtod stops after "1.2", so the whole
    // string must be consumed. A huge value such as "1e999" is no error and gives infinity.
    if (end != s.c_str() + s.size()) BadNumber(text);
    return v;
}

// b must already be lower case, since only a is lowered before the comparison.
bool EqualsIgnoreCase(const std::string& a, const char* b) {
    size_t n = std::char_traits<char>::length(b);
    if (a.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != b[i]) return false;
    return true;
}

// The static type of v picks the JavaValue alternative and with it the class of the box. Integer's
// text constructor therefore narrows ParseInteger's int64_t first; without that cast the box would
// be a java.lang.Long.
template <class T>
std::shared_ptr<JBoxed> Boxed(T v) {
    return std::make_shared<JBoxed>(JavaValue(v));
}

std::string Quoted(const JavaValue& v) { return v.ToString(); }

}  // namespace

// A known key keeps its place and only its value is swapped: after a=1, b=2, a=3 the map holds
// a=3, b=2, and the last call returned 1. The scan uses JavaValue's ==, so Integer 1 and Long 1
// are different keys.
JavaValue JHashMap::Put(const JavaValue& key, const JavaValue& value) {
    std::lock_guard lock(mutex_);
    for (auto& [k, v] : entries_)
        if (k == key) return std::exchange(v, value);
    entries_.emplace_back(key, value);
    return {};
}
// An empty optional means no such key, while a stored null comes back as an optional holding null.
// containsKey depends on that difference; get folds both into null.
std::optional<JavaValue> JHashMap::Find(const JavaValue& key) const {
    std::lock_guard lock(mutex_);
    for (auto& [k, v] : entries_)
        if (k == key) return v;
    return std::nullopt;
}
size_t JHashMap::Size() const {
    std::lock_guard lock(mutex_);
    return entries_.size();
}
// Returns a copy so that callers walk the entries without holding the lock while ToString or
// ToJson goes on into nested values, which may take locks of their own.
std::vector<std::pair<JavaValue, JavaValue>> JHashMap::Entries() const {
    std::lock_guard lock(mutex_);
    return entries_;
}
void JHashMap::Clear() {
    std::lock_guard lock(mutex_);
    entries_.clear();
}
std::string JHashMap::ToString() const {
    std::string s = "{";
    for (auto& [k, v] : Entries()) s += (s.size() > 1 ? ", " : "") + Quoted(k) + "=" + Quoted(v);
    return s + "}";
}

void JArrayList::Add(const JavaValue& v) {
    std::lock_guard lock(mutex_);
    elements_.push_back(v);
}
JavaValue JArrayList::At(int32_t index) const {
    std::lock_guard lock(mutex_);
    if (index < 0 || size_t(index) >= elements_.size())
        throw JavaThrowable(
            "java.lang.IndexOutOfBoundsException",
            "Index " + std::to_string(index) + " out of bounds for length " + std::to_string(elements_.size()));
    return elements_[size_t(index)];
}
size_t JArrayList::Size() const {
    std::lock_guard lock(mutex_);
    return elements_.size();
}
std::vector<JavaValue> JArrayList::Elements() const {
    std::lock_guard lock(mutex_);
    return elements_;
}
std::string JArrayList::ToString() const {
    std::string s = "[";
    for (auto& v : Elements()) s += (s.size() > 1 ? ", " : "") + Quoted(v);
    return s + "]";
}

// Unboxing first makes a boxed Integer 5 the number 5; as an object it would come out as the text
// "5".
eng::OrderedJson ToJson(const JavaValue& value) {
    JavaValue v = Unbox(value);
    struct Visitor {
        eng::OrderedJson operator()(std::nullptr_t) const { return nullptr; }
        eng::OrderedJson operator()(bool b) const { return b; }
        eng::OrderedJson operator()(int32_t i) const { return i; }
        eng::OrderedJson operator()(int64_t i) const { return i; }
        eng::OrderedJson operator()(float f) const {
            // JSON has no number for NaN or the infinities, so they are written as text.
            return std::isfinite(f) ? eng::OrderedJson(double(f)) : eng::OrderedJson(JavaValue(f).ToString());
        }
        eng::OrderedJson operator()(double d) const {
            return std::isfinite(d) ? eng::OrderedJson(d) : eng::OrderedJson(JavaValue(d).ToString());
        }
        eng::OrderedJson operator()(const std::string& s) const { return s; }
        eng::OrderedJson operator()(const JavaObjectPtr& o) const {
            if (auto* map = dynamic_cast<const JHashMap*>(o.get())) {
                auto j = eng::OrderedJson::object();
                // Keys are reduced to text, so Integer 1 and the string "1" share one member and
                // the later entry wins.
                for (auto& [k, val] : map->Entries()) j[k.ToString()] = ToJson(val);
                return j;
            }
            if (auto* list = dynamic_cast<const JArrayList*>(o.get())) {
                auto j = eng::OrderedJson::array();
                for (auto& e : list->Elements()) j.push_back(ToJson(e));
                return j;
            }
            // No null check is needed, because JavaValue's constructor stores a null pointer as
            // the null alternative.
            return o->ToString();
        }
    };
    return std::visit(Visitor{}, v.storage());
}

void RegisterLangClasses() {
    ClassBuilder("java.lang.Object").Register();
    // The constructors make a JBoxed, while valueOf and parseInt give the plain value. A box takes
    // its class from its value, so an Integer box holds an int32_t and As in intValue finds the
    // type it asks for.
    ClassBuilder("java.lang.Integer")
        .Constructor([](int32_t v) { return Boxed(v); })
        .Constructor([](std::string s) { return Boxed(int32_t(ParseInteger(s, INT32_MIN, INT32_MAX))); })
        .Static("valueOf", [](int32_t v) { return JavaValue(v); })
        .Static("parseInt", [](std::string s) { return int32_t(ParseInteger(s, INT32_MIN, INT32_MAX)); })
        .Method("intValue", [](JBoxed& b) { return b.value().As<int32_t>(); })
        .Register();
    ClassBuilder("java.lang.Long")
        .Constructor([](int64_t v) { return Boxed(v); })
        .Constructor([](std::string s) { return Boxed(ParseInteger(s, INT64_MIN, INT64_MAX)); })
        .Static("parseLong", [](std::string s) { return ParseInteger(s, INT64_MIN, INT64_MAX); })
        .Method("longValue", [](JBoxed& b) { return b.value().As<int64_t>(); })
        .Register();
    ClassBuilder("java.lang.Float")
        .Constructor([](float v) { return Boxed(v); })
        .Constructor([](std::string s) { return Boxed(float(ParseReal(s))); })
        .Static("parseFloat", [](std::string s) { return float(ParseReal(s)); })
        .Method("floatValue", [](JBoxed& b) { return b.value().As<float>(); })
        .Register();
    ClassBuilder("java.lang.Double")
        .Constructor([](double v) { return Boxed(v); })
        .Constructor([](std::string s) { return Boxed(ParseReal(s)); })
        .Static("parseDouble", [](std::string s) { return ParseReal(s); })
        .Method("doubleValue", [](JBoxed& b) { return b.value().As<double>(); })
        .Register();
    ClassBuilder("java.lang.Boolean")
        .Constructor([](bool v) { return Boxed(v); })
        // Java reads "true" in any case as true and every other text, null included, as false.
        .Constructor([](std::string s) { return Boxed(EqualsIgnoreCase(s, "true")); })
        .Static("parseBoolean", [](std::string s) { return EqualsIgnoreCase(s, "true"); })
        .Method("booleanValue", [](JBoxed& b) { return b.value().As<bool>(); })
        .Register();
    // valueOf takes a value of any kind: null gives "null", and a boxed Integer 5 gives "5"
    // through JBoxed's own ToString.
    ClassBuilder("java.lang.String")
        .Constructor([] { return std::make_shared<JBoxed>(JavaValue(std::string())); })
        .Constructor([](std::string s) { return std::make_shared<JBoxed>(JavaValue(std::move(s))); })
        .Static("valueOf", [](JavaValue v) { return v.ToString(); })
        .Method("length", [](JBoxed& b) { return int32_t(b.value().As<std::string>().size()); })
        .Register();

    ClassBuilder("java.util.Map").Interface().Register();
    // Keys are unboxed on the way in and on lookup. Boxes are objects and compare by identity, so
    // without this a value put under one boxed 5 would not be found with another.
    ClassBuilder("java.util.HashMap")
        .Implements("java.util.Map")
        .Constructor([] { return std::make_shared<JHashMap>(); })
        .Method("put", [](JHashMap& m, JavaValue k, JavaValue v) { return m.Put(Unbox(k), Unbox(v)); })
        .Method("get", [](JHashMap& m, JavaValue k) { return m.Find(Unbox(k)).value_or(JavaValue()); })
        .Method("containsKey", [](JHashMap& m, JavaValue k) { return m.Find(Unbox(k)).has_value(); })
        .Method("size", [](JHashMap& m) { return int32_t(m.Size()); })
        .Method("isEmpty", [](JHashMap& m) { return m.Size() == 0; })
        .Method("clear", [](JHashMap& m) { m.Clear(); })
        .Register();
    ClassBuilder("java.util.List").Interface().Register();
    ClassBuilder("java.util.ArrayList")
        .Implements("java.util.List")
        .Constructor([] { return std::make_shared<JArrayList>(); })
        .Method("add",
                [](JArrayList& l, JavaValue v) {
                    // Stored unboxed like the map's entries, so get hands back the plain value.
                    l.Add(Unbox(v));
                    return true;
                })
        .Method("get", [](JArrayList& l, int32_t i) { return l.At(i); })
        .Method("size", [](JArrayList& l) { return int32_t(l.Size()); })
        .Register();
}

}  // namespace eng::java
