// Label numbers, SHA-1 names, comma lists and the smaller text and angle helpers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/CUtility.h"
#include "data/CryptoUtils.h"
#include "data/GameUtil.h"
#include "data/MathTool.h"
#include "data/MathUtils.h"
#include "data/StringUtils.h"
#include "data/WebUtility.h"
#include "engine/GameObject.h"
#include "engine/Reflection.h"
#include "engine/ui/RectTransform.h"
#include "support/GameServices.h"
#include "support/Headless.h"

using namespace RKGame;
using Strings = std::vector<std::string>;

// Numbers below 1000, negative ones included, are printed as they are. From 1000 on they are
// divided by 1000 and rounded to one decimal, with halves going up: 1250 is 1.25 and gives 1.3k.
// There is no larger unit than k, so 999950 rounds to 1,000.0k and gets a thousands separator.
TEST(MathToolTest, TranslateNumLabels) {
    const std::pair<int, const char*> cases[] = {
        {0, "0"},          {-5, "-5"},           {999, "999"},           {1000, "1.0k"},         {1049, "1.0k"},
        {1050, "1.1k"},    {1250, "1.3k"},       {15300, "15.3k"},       {999949, "999.9k"},     {999950, "1,000.0k"},
        {1234567, "1,234.6k"}, {2500000, "2,500.0k"}, {-2500, "-2500"}, {2147483647, "2,147,483.6k"},
    };
    for (auto& [n, text] : cases) EXPECT_EQ(MathTool::TranslateNum(n), text) << n;
}

TEST(CryptoUtilsTest, Sha1KnownDigests) {
    EXPECT_EQ(CryptoUtils::Sha1(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(CryptoUtils::Sha1("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // 56 bytes: the length no longer fits the first block.
    EXPECT_EQ(CryptoUtils::Sha1("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    // A million bytes fill exactly 15625 blocks of 64, so the padding and the length need a block
    // of their own.
    EXPECT_EQ(CryptoUtils::Sha1(std::string(1000000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    const std::vector<uint8_t> bytes{'a', 'b', 'c'};
    // The byte span overload must agree with the text overload for the same bytes.
    EXPECT_EQ(CryptoUtils::Sha1(std::span<const uint8_t>(bytes)), CryptoUtils::Sha1("abc"));
}

TEST(StringUtilsTest, CommaListsAsTheStoredCollectionsUseThem) {
    struct Case {
        const char* text;
        Strings tokens;
    };
    const Case cases[] = {
        {"a,b", {"a", "b"}},
        {"a,,b", {"a", "", "b"}},
        {"a,b,", {"a", "b", ""}},
        {"", {""}},
        {" a , b", {" a ", " b"}},
        {"a,\"b,c\",d", {"a", "\"b,c\",d"}},  // nothing after the first double quote splits
    };
    // Tokens keep their spaces, and empty ones are not dropped, so the positions in a stored list
    // are preserved. Even an empty text yields one empty token.
    for (auto& c : cases) EXPECT_EQ(StringUtils::CommaDelimitedListToStringList(c.text), c.tokens) << c.text;

    // An empty list is written as an empty text, which the splitter above reads back as one empty
    // token. Code that stores lists this way has to tell the two apart itself.
    EXPECT_EQ(StringUtils::CollectionToCommaDelimitedString(Strings{}), "");
    EXPECT_EQ(StringUtils::CollectionToCommaDelimitedString(Strings{"x", "", "y"}), "x,,y");
    EXPECT_EQ(StringUtils::CollectionToDelimitedString(std::vector<int>{1, 2, 3}, "; "), "1; 2; 3");
    // The pointer is typed so that the template can deduce the collection. A null collection is
    // written as the word "null", not as an empty text.
    const Strings* missing = nullptr;
    EXPECT_EQ(StringUtils::CollectionToDelimitedString(missing, ","), "null");
}

TEST(StringUtilsTest, SplitOptionsAndQuotePairs) {
    // With both flags on, tokens are trimmed before the empty check, so the blank middle one
    // disappears instead of staying as "".
    EXPECT_EQ(StringUtils::Split(" a ; ;b ", ";", true, true), (Strings{"a", "b"}));
    EXPECT_EQ(StringUtils::Split("a;b", "", false, false), (Strings{"a;b"}));
    // The last argument names an opening and a closing character. Delimiters between them do not
    // split, and nesting is followed: the comma after the inner ")" still belongs to the outer
    // pair.
    EXPECT_EQ(StringUtils::Split("a,(b,(c,d)),e", ",", false, false, "()"), (Strings{"a", "(b,(c,d))", "e"}));
    EXPECT_EQ(StringUtils::DelimitedListToStringList("a|b", ""), (Strings{"a|b"}));
    // Quotes protect the comma inside them but stay part of the token. Unlike the comma list
    // splitter, this one returns no token at all for an empty text.
    EXPECT_EQ(StringUtils::QuoteDelimitedListToStringList("a, 'b,c' ,d", '\'', ',', true), (Strings{"a", "'b,c'", "d"}));
    EXPECT_TRUE(StringUtils::QuoteDelimitedListToStringList("", '\'', ',', true).empty());
}

TEST(StringUtilsTest, TextHelpers) {
    EXPECT_EQ(StringUtils::StripFirstAndLastCharacter("ab"), "");
    EXPECT_EQ(StringUtils::StripFirstAndLastCharacter("[ab]"), "ab");
    // Text made only of white space counts as empty here and in GetTextOrNull.
    EXPECT_TRUE(StringUtils::IsNullOrEmpty(" \t"));
    EXPECT_FALSE(StringUtils::GetTextOrNull("  ").has_value());
    // The input has three backslashes before the q: the first two become one, and the unknown
    // escape \q is kept whole, which leaves two. A lone backslash at the end is kept as well.
    EXPECT_EQ(StringUtils::ConvertEscapedCharacters("a\\tb\\n\\\\\\q\\"), "a\tb\n\\\\q\\");
    // The outer spaces and quotes go, each doubled quote becomes a single one, and the escaped
    // line break at the end does not appear in the result.
    EXPECT_EQ(StringUtils::UnQuote("  \"say \"\"hi\"\"\\n\"  "), "say \"hi\"");
    EXPECT_EQ(StringUtils::CombineStringWithCount("gem", 1), "gem");
    EXPECT_EQ(StringUtils::CombineStringWithCount("gem", 3), "gem=3");

    std::string value;
    // The count starts at -1 so that a value written by the parser can be told from one left
    // alone. A text without "=" means a count of 1, matching how CombineStringWithCount omits it.
    // After the failed parses the count is 0, not the 1 of the last success.
    int count = -1;
    EXPECT_TRUE(StringUtils::TryParsingCombinedStringWithCount("gem=3", value, count));
    EXPECT_EQ(value, "gem");
    EXPECT_EQ(count, 3);
    EXPECT_TRUE(StringUtils::TryParsingCombinedStringWithCount("gem", value, count));
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(StringUtils::TryParsingCombinedStringWithCount("gem=x", value, count));
    EXPECT_FALSE(StringUtils::TryParsingCombinedStringWithCount("", value, count));
    EXPECT_EQ(count, 0);

    // The shortest text that identifies the float is expected, not the digits of its exact binary
    // value.
    EXPECT_EQ(StringUtils::ToUniString(0.1f), "0.1");
    EXPECT_EQ(StringUtils::ToUniString(true), "true");
    EXPECT_EQ(StringUtils::ToUniString(int64_t{-9000000000}), "-9000000000");
}

TEST(GameUtilTest, EscapesAndReverses) {
    // Escaping works on the UTF-8 bytes, so one accented letter becomes %C3%A9. A space turns into
    // %20, and a literal plus is escaped so it cannot be read as a space.
    EXPECT_EQ(GameUtil::MyEscapeURL("a b+c@d.com?x=1&y=\xC3\xA9"), "a%20b%2Bc%40d.com%3Fx%3D1%26y%3D%C3%A9");
    // Reversal goes by character, not by byte; swapping C3 and A9 would give invalid UTF-8.
    EXPECT_EQ(GameUtil::ReverseString("ab\xC3\xA9"), "\xC3\xA9" "ba");
    EXPECT_EQ(WebUtility::EscapeString("a b/~"), "a%20b%2F~");
    // Escapes that are not valid hexadecimal, and a percent sign at the end, are copied unchanged
    // instead of failing.
    EXPECT_EQ(WebUtility::UnescapeString("a%20b%2F~%zz%"), "a b/~%zz%");
}

TEST(CUtilityMathTest, DirectionsAndPicks) {
    // The sectors are not mirrored around zero: 22.5 is UpRight while -22.5 is still Right, and
    // 135 is Left while -135 is DownLeft. Replacing the limits with even 45 degree steps would
    // change these results.
    const std::pair<float, Direction> cases[] = {
        {0, Direction::Right},       {22.5f, Direction::UpRight}, {90, Direction::Up},     {120, Direction::UpLeft},
        {135, Direction::Left},      {150, Direction::Left},      {180, Direction::Left},  {-22.5f, Direction::Right}, {-23, Direction::DownRight},
        {-90, Direction::Down},      {-120, Direction::DownLeft}, {-135, Direction::DownLeft}, {-150, Direction::Left},
    };
    for (auto& [a, d] : cases) EXPECT_EQ(CUtility::Math::DirectionOfAngle(a), d) << a;
    EXPECT_EQ(CUtility::Math::GetDirection({0, 0}, {0, 1}), Direction::Up);
    // The angle is that of the vector from the first point to the second, here (-1, 1), which
    // gives 135 degrees counterclockwise from the x axis.
    EXPECT_NEAR(CUtility::Math::Angle({1, 1}, {0, 2}), 135.0f, 1e-4f);

    EXPECT_EQ(CUtility::Math::RandomFromList(std::vector<int>{7}), 7);
    EXPECT_FALSE(CUtility::Math::RandomFromList(std::vector<int>{}).has_value());
    const std::vector<int>* none = nullptr;
    EXPECT_FALSE(CUtility::Math::RandomFromList(none).has_value());
    std::vector<int> cards{1, 2, 3, 4, 5};
    // The order is random, so the test sorts the cards again and checks only that none was lost or
    // doubled.
    CUtility::Math::ShuffleList(cards);
    std::sort(cards.begin(), cards.end());
    EXPECT_EQ(cards, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(MathUtilsTest, EasingEnds) {
    // The arguments are time, start, change and duration. The exponential curves do not snap to
    // their ends: at time 0 the value is 10 + 1024 * 2^-10 = 11, and at the full duration it is
    // 1024 - 1 = 1023.
    EXPECT_FLOAT_EQ(MathUtils::easeInExpo(0, 10, 1024, 1), 11.0f);
    EXPECT_FLOAT_EQ(MathUtils::easeOutExpo(1, 0, 1024, 1), 1023.0f);
    EXPECT_FLOAT_EQ(MathUtils::easeInOutCubic(0.5f, 0, 2, 1), 1.0f);
    EXPECT_FLOAT_EQ(MathUtils::easeOutQuad(1, 3, 4, 1), 7.0f);
    // The cross product of x and z points along -y, against the given axis, so the angle is
    // negative.
    EXPECT_NEAR(MathUtils::AngleSigned({1, 0, 0}, {0, 0, 1}, {0, 1, 0}), -90.0f, 1e-4f);
}

namespace {

class Badge : public eng::Component {
    ENG_TYPE(Badge, eng::Component)
};

class MonoTest : public test::WithGameServices<test::Headless> {};

TEST_F(MonoTest, CopiesAndAncestorLookups) {
    eng::RegisterType<Badge>();
    eng::GameObject* root = eng::GameObject::Create("Root");
    root->AddComponent<Badge>();
    // Mid carries no Badge, so the lookup from Leaf has to pass its direct parent and go on to
    // Root.
    eng::GameObject* mid = eng::GameObject::Create("Mid");
    mid->transform()->SetParent(root->transform());
    eng::GameObject* leaf = eng::GameObject::Create("Leaf");
    leaf->transform()->SetParent(mid->transform());
    leaf->AddComponent<Badge>();
    // The object itself is not searched.
    EXPECT_EQ(CUtility::Mono::GetParentFirstComponent<Badge>(leaf), root->GetComponent<Badge>());
    EXPECT_EQ(CUtility::Mono::GetParentFirstComponent<Badge>(root), nullptr);

    Badge* tpl = leaf->GetComponent<Badge>();
    // The template is made inactive and moved away so that the effects of Instantiate show: the
    // copy must be active and sit at the parent's origin.
    leaf->SetActive(false);
    leaf->transform()->set_localPosition({3, 4, 5});
    Badge* copy = CUtility::Mono::Instantiate(tpl, root->transform());
    ASSERT_NE(copy, nullptr);
    EXPECT_TRUE(copy->gameObject()->activeSelf());
    EXPECT_EQ(copy->transform()->parent(), root->transform());
    EXPECT_FLOAT_EQ(copy->transform()->localPosition().x, 0.0f);

    test::LogCapture logs;
    EXPECT_EQ(CUtility::Mono::Instantiate<Badge>(nullptr, root->transform()), nullptr);
    EXPECT_TRUE(logs.Contains("Instantiate fail t is null"));

    std::vector<Badge*> list{copy};
    CUtility::Mono::DestoryCollectionMono(list);
    EXPECT_TRUE(list.empty());
    // The list is emptied at once, but the object goes away only when a frame runs. The reference
    // therefore has to be taken before RunFrames, while `copy` still points to a live component.
    eng::Ref<Badge> gone(copy);
    RunFrames(1);
    EXPECT_FALSE(gone);
}

TEST_F(MonoTest, UIInScreenTellsHowFarAPanelMustMoveBackIntoTheArea) {
    // Passing the RectTransform type makes the object start with one in place of a plain
    // transform, which the cast relies on.
    auto* root = dynamic_cast<eng::RectTransform*>(
        eng::GameObject::Create("Root", nullptr, *eng::TypeOf<eng::RectTransform>())->transform());
    root->set_sizeDelta({1080, 1920});
    auto* panel = dynamic_cast<eng::RectTransform*>(
        eng::GameObject::Create("Panel", nullptr, *eng::TypeOf<eng::RectTransform>())->transform());
    panel->SetParent(root, false);
    panel->set_sizeDelta({400, 200});
    // The area is centred on the root, reaching from -540 to 540 across and from -960 to 960 up.
    // The panel reaches 200 to each side and 100 up and down, so at x = -500 its left edge is at
    // -700 and must move 160 to the right.
    const eng::Rect area(-540, -960, 1080, 1920);
    struct Case { eng::Vector2 at; eng::Vector2 offset; };
    const Case cases[] = {
        {{0, 0}, {0, 0}},
        {{-500, 0}, {160, 0}},     // left edge at -700
        {{450, 0}, {-110, 0}},     // right edge at 650
        {{0, 900}, {0, -40}},      // top edge at 1000
        {{0, -900}, {0, 40}},      // bottom edge at -1000
        {{-500, 900}, {160, -40}},
    };
    for (const Case& c : cases) {
        panel->set_anchoredPosition(c.at);
        // The odd start value shows that the offset is written even when the panel already fits
        // and the answer is zero.
        eng::Vector2 offset{99, 99};
        const bool inside = CUtility::UGUITools::UIInScreen(panel, area, root, offset);
        EXPECT_NEAR(offset.x, c.offset.x, 1e-3f) << c.at.x << "," << c.at.y;
        EXPECT_NEAR(offset.y, c.offset.y, 1e-3f) << c.at.x << "," << c.at.y;
        EXPECT_EQ(inside, c.offset.x == 0 && c.offset.y == 0);
    }
}

}  // namespace
