// Reading JSON from outside: nesting refused past a depth, numbers taken only when they fit.
#include <gtest/gtest.h>

#include "engine/Json.h"

using namespace eng;

TEST(Json, NestingPastTheLimitIsRefusedWithoutRecursion) {
    // With no depth given the default limit applies: 64 brackets inside one another are still
    // accepted, the 65th is one too many.
    EXPECT_FALSE(JsonNestsDeeper(std::string(64, '[') + std::string(64, ']')));
    EXPECT_TRUE(JsonNestsDeeper(std::string(65, '[') + std::string(65, ']')));
    EXPECT_FALSE(JsonNestsDeeper(R"(["[[[[", "\"{{{{", {"a": "]]]"}])", 2));  // brackets in strings do not count
    EXPECT_TRUE(JsonNestsDeeper(R"([{"a": "\\"}, [[]]])", 2));                // an escaped backslash ends the string
    // Six brackets open here but at most two are open together, so depth has to fall again at each
    // closing bracket.
    EXPECT_FALSE(JsonNestsDeeper("[[]][[]][[]]", 2));

    // A million levels would exhaust the stack of a parser that calls itself once per level, so
    // the depth has to be checked before parsing starts.
    const std::string deep(1'000'000, '{');
    EXPECT_THROW(ParseJson(deep), JsonTooDeep);
    EXPECT_TRUE(TryParseJson<OrderedJson>(deep).is_discarded());
    // The object and its two arrays make three levels: a limit of 3 admits them, 2 does not.
    EXPECT_EQ(ParseJson(R"({"a": [[1]]})", 3)["a"][0][0], 1);
    EXPECT_THROW(ParseJson(R"({"a": [[1]]})", 2), JsonTooDeep);
}

TEST(Json, NumbersAreTakenOnlyWhenTheyFit) {
    struct Case {
        const char* text;
        bool asInt, asInt64, asUint8, asFloat;
    };
    // Whole values count as integers however they are written, so 3.0 fits and 3.7 does not. The
    // long values sit on either side of the 32-bit and 64-bit limits.
    const Case cases[] = {
        {"3", true, true, true, true},
        {"3.0", true, true, true, true},
        {"-1", true, true, false, true},
        {"3.7", false, false, false, true},
        {"1e30", false, false, false, true},
        {"1e300", false, false, false, false},
        {"2147483647", true, true, false, true},
        {"2147483648", false, true, false, true},
        {"-2147483649", false, true, false, true},
        {"9223372036854775807", false, true, false, true},
        {"9223372036854775808", false, false, false, true},
        {"9223372036854775808.0", false, false, false, true},
        {"-9223372036854775808", false, true, false, true},
        {"256", true, true, false, true},
        {"\"5\"", false, false, false, false},
        {"true", false, false, false, false},
        {"null", false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Json j = Json::parse(c.text);
        int i = -7;
        int64_t l = -7;
        uint8_t u = 7;
        float f = -7;
        EXPECT_EQ(JsonToNumber(j, i), c.asInt);
        EXPECT_EQ(JsonToNumber(j, l), c.asInt64);
        EXPECT_EQ(JsonToNumber(j, u), c.asUint8);
        EXPECT_EQ(JsonToNumber(j, f), c.asFloat);
        if (!c.asInt) {
            EXPECT_EQ(i, -7);  // a refused number leaves the target alone
        }
    }
    // The verdict alone would not show a wrong value at the lowest int64_t, which has no positive
    // counterpart.
    int64_t min = 0;
    ASSERT_TRUE(JsonToNumber(Json::parse("-9223372036854775808"), min));
    EXPECT_EQ(min, INT64_MIN);
}
