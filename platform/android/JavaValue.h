#pragma once
// Values that cross the bridge to the Java side: null, strings, the boxed primitives and object
// references. A boxed Integer travels as an int32, a Long as an int64, and so on; every other
// Java object travels as a reference to its simulated instance.
#include <concepts>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

namespace eng {

namespace java {
class JObject;
}
using JavaObjectPtr = std::shared_ptr<java::JObject>;

class JavaValue {
public:
    using Storage = std::variant<std::nullptr_t, bool, int32_t, int64_t, float, double, std::string, JavaObjectPtr>;

    JavaValue() : v_(nullptr) {}
    JavaValue(std::nullptr_t) : v_(nullptr) {}
    JavaValue(bool b) : v_(b) {}
    template <std::integral T>
    requires(!std::same_as<T, bool>) JavaValue(T x) {
        if constexpr (sizeof(T) < 4 || (sizeof(T) == 4 && std::is_signed_v<T>))
            v_ = int32_t(x);
        else
            v_ = int64_t(x);
    }
    JavaValue(float f) : v_(f) {}
    JavaValue(double d) : v_(d) {}
    JavaValue(std::string s) : v_(std::move(s)) {}
    JavaValue(const char* s) : v_(std::string(s ? s : "")) {}
    JavaValue(std::string_view s) : v_(std::string(s)) {}
    JavaValue(JavaObjectPtr o);
    template <class T>
    requires std::derived_from<T, java::JObject> JavaValue(std::shared_ptr<T> o)
        : JavaValue(JavaObjectPtr(std::move(o))) {}

    bool IsNull() const { return std::holds_alternative<std::nullptr_t>(v_); }
    template <class T>
    bool Is() const {
        return std::holds_alternative<T>(v_);
    }
    template <class T>
    const T* Get() const {
        return std::get_if<T>(&v_);
    }
    /// The held value; std::bad_variant_access when it holds another type.
    template <class T>
    const T& As() const {
        return std::get<T>(v_);
    }
    const Storage& storage() const { return v_; }
    const JavaObjectPtr* object() const { return std::get_if<JavaObjectPtr>(&v_); }

    /// The Java class of the value ("java.lang.Integer", ...), empty for null.
    std::string JavaClassName() const;
    /// What Java's String.valueOf gives ("null" for null).
    std::string ToString() const;
    /// Java's equals: boxed values and strings by value, objects by identity.
    bool operator==(const JavaValue& other) const;

private:
    Storage v_;
};

namespace java {

/// Base of every simulated Java instance.
class JObject : public std::enable_shared_from_this<JObject> {
public:
    explicit JObject(std::string className) : className_(std::move(className)) {}
    virtual ~JObject() = default;
    JObject(const JObject&) = delete;
    JObject& operator=(const JObject&) = delete;

    const std::string& javaClass() const { return className_; }
    virtual std::string ToString() const;

private:
    std::string className_;
};

/// A boxed primitive made as an object (`new java.lang.Integer("5")`); it crosses the bridge as its value.
class JBoxed final : public JObject {
public:
    explicit JBoxed(JavaValue value);
    const JavaValue& value() const { return value_; }
    std::string ToString() const override { return value_.ToString(); }

private:
    JavaValue value_;
};

/// A boxed object becomes its value; everything else stays as it is.
JavaValue Unbox(const JavaValue& v);
/// A value as an object reference: primitives and strings are boxed, null stays null.
JavaObjectPtr Box(const JavaValue& v);

/// Thrown by simulated Java code; the bridge turns it into an AndroidJavaException.
class JavaThrowable : public std::runtime_error {
public:
    JavaThrowable(std::string javaClass, std::string message);
    const std::string& javaClass() const { return class_; }
    const std::string& message() const { return message_; }

private:
    std::string class_;
    std::string message_;
};

}  // namespace java

/// A Java exception that crossed the bridge; what() reads as Java's Throwable.toString().
class AndroidJavaException : public std::runtime_error {
public:
    AndroidJavaException(std::string javaClass, std::string message);
    const std::string& javaClass() const { return class_; }
    const std::string& javaMessage() const { return message_; }

private:
    std::string class_;
    std::string message_;
};

}  // namespace eng
