#pragma once
// The crash reporter: exceptions the game caught, each with a label, and, once started, the
// unhandled ones that reached the console log. Reports are kept in memory (the latest 200).
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct CrashReport {
    std::string label;  ///< what the game was doing; "unhandled" for what nothing caught
    std::string message;
};

class CrashReporter {
public:
    /// Starts catching unhandled exceptions (those the frame loop logged); again does nothing.
    static void Start();
    static bool IsStarted();
    /// A caught exception, with a label naming the operation.
    static void ReportException(std::string_view label, std::string_view message);

    static std::vector<CrashReport> Reports();
    /// Stops catching and forgets the reports (tests).
    static void Reset();
};

}  // namespace eng
