#pragma once
// An X display for in-process windows (the web view): the one in DISPLAY, else an Xvfb started once
// for the whole test program and stopped at exit. Empty when neither is there.
#include <string>

namespace test {

class VirtualDisplay {
public:
    /// The display name now in DISPLAY, or empty (with the reason) when none could be had.
    static std::string Ensure(std::string* whyNot = nullptr);
    /// Why an in-process GL window cannot be tested here (no display, or a sanitizer build); empty
    /// when it can.
    static std::string WhyNoGlWindow();
};

}  // namespace test
