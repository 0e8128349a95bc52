/*
 * Round-trips structs through JsonHelper and checks how it treats partial, extreme and malformed
 * text. Each struct lists its fields in a static Members template, which hands name and field
 * pairs to a visitor, so the order of the v calls fixes the order of the keys. ToJson takes a
 * filled object and ToObject builds one, leaving defaults where the text gives no value.
 */
#include <gtest/gtest.h>

#include "shell/JsonHelper.h"

namespace {

struct Part {
    int Id = 0;
    bool Unlocked = false;
    template <class S, class V>
    static void Members(S& s, V&& v) {
        v("Id", s.Id);
        v("Unlocked", s.Unlocked);
    }
};

struct Record {
    enum class Kind { A = 0, B = 3 };
    int Level = 1;
    long long Coins = 0;
    float Speed = 1.5f;
    std::string Name = "boss";
    Kind kind = Kind::A;
    std::vector<int> Skins;
    std::vector<Part> Parts;
    template <class S, class V>
    static void Members(S& s, V&& v) {
        v("Level", s.Level);
        v("Coins", s.Coins);
        v("Speed", s.Speed);
        v("Name", s.Name);
        v("kind", s.kind);
        v("Skins", s.Skins);
        v("Parts", s.Parts);
    }
};

TEST(JsonHelper, WritesMembersInTheirOrderAndReadsThemBack) {
    Record r;
    r.Level = 7;
    r.Coins = 12345678901;
    // B has the value 3 but the position 1, so the expected "kind":3 shows that enums are written
    // by value.
    r.kind = Record::Kind::B;
    r.Skins = {0, 2};
    r.Parts = {{4, true}};
    const std::string json = RKGame::JsonHelper::ToJson(r);
    EXPECT_EQ(json, R"({"Level":7,"Coins":12345678901,"Speed":1.5,"Name":"boss","kind":3,"Skins":[0,2],)"
                    R"("Parts":[{"Id":4,"Unlocked":true}]})");
    Record back = RKGame::JsonHelper::ToObject<Record>(json);
    // Record has no equality operator, so the second text stands in for a field-by-field
    // comparison.
    EXPECT_EQ(RKGame::JsonHelper::ToJson(back), json);
}

TEST(JsonHelper, ReadingFillsNamedMembersAndRefusesBadInput) {
    Record r = RKGame::JsonHelper::ToObject<Record>(R"({"Coins":5,"Unknown":1,"Name":null})");
    EXPECT_EQ(r.Coins, 5);
    EXPECT_EQ(r.Level, 1);  // not named: default
    EXPECT_EQ(r.Name, "boss");
    EXPECT_EQ(RKGame::JsonHelper::ToObject<Record>(R"({"Level":-2147483648,"Coins":-9223372036854775808})").Coins,
              INT64_MIN);
    EXPECT_EQ(RKGame::JsonHelper::ToObject<Record>(R"({"Level":12.0})").Level, 12);

    // Nesting this deep must end in an exception, not in exhausted stack from unbounded recursion.
    std::string deep(100000, '[');
    EXPECT_THROW(RKGame::JsonHelper::ToObject<Record>(R"({"Skins":)" + deep), std::runtime_error);
    // Level accepts 12.0 above but not 3.7, and -2147483649 is one below the int range.
    for (const char* bad : {"{", R"({"Level":"seven"})", R"({"Skins":{}})", R"({"Parts":[1]})", R"({"Level":1e30})",
                            R"({"Level":3.7})", R"({"Level":-2147483649})", R"({"Coins":9223372036854775808})",
                            R"({"Speed":1e300})", R"({"kind":1e30})", R"({"Skins":[2.5]})", R"({"Skins":null})"})
        EXPECT_THROW(RKGame::JsonHelper::ToObject<Record>(bad), std::runtime_error) << bad;
    try {
        RKGame::JsonHelper::ToObject("Record", "{}");
        FAIL();
    } catch (const std::logic_error& e) {
        EXPECT_STREQ(e.what(), "ToObject(Type objectType, string json)");
    }
}

}  // namespace
