#pragma once
// Conversions from the game's dictionaries and lists to Java collections, and the install channel.
// A namespace, so other helpers of the game may add their own groups (Utility::Parse, ...).
#include <string>
#include <vector>

#include "android/AndroidJava.h"
#include "services/Dictionary.h"

namespace RKGame::Utility {

/// The engine player's Java class and its current activity (the host activity), taken on first use.
const eng::AndroidJavaClass& plinthPlayer();
const eng::AndroidJavaObject& activity();

/// A new java.util.HashMap of the dictionary: nested dictionaries become maps; integers, floats,
/// doubles, longs and booleans become new java.lang boxes made from their text; texts and null
/// pass as they are. Throws AndroidJavaException when the Java side fails.
eng::AndroidJavaObject Dictionary2Map(const Dictionary& dict);

/// A new java.util.ArrayList of the elements, boxed by the same rules (no nesting).
eng::AndroidJavaObject ToJavaAnyList(const std::vector<BoxedValue>& list);
template <class T>
eng::AndroidJavaObject ToJavaAnyList(const std::vector<T>& list) {
    return ToJavaAnyList(std::vector<BoxedValue>(list.begin(), list.end()));
}

/// The install channel code; empty (with an error logged) when the SDK cannot tell.
std::string GetChannelCode();

}  // namespace RKGame::Utility
