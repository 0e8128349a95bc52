/*
 * Follows an asset record from XML text to lookup: the parser builds a node tree, the XML provider
 * turns its AssetInfo elements into records, and AssetTable answers ids by asking the registered
 * providers. The attribute, number and path helpers are tested on their own with plain strings.
 * Providers are process-wide state, so tests that register or look them up run in the
 * AssetTableTest fixture. Several failures are checked by their log text, so a reworded message
 * breaks tests here.
 */
#include <gtest/gtest.h>

#include "shell/AssetFileInfo.h"
#include "shell/AssetTable.h"
#include "shell/AssetTableXMLProvider.h"
#include "shell/UtilityParse.h"
#include "shell/XMLParser.h"
#include "ShellServices.h"
#include "support/Headless.h"

namespace RKGame {
namespace {

// Gives null for both a missing key and an empty list, so callers assert on the result before
// dereferencing it.
std::shared_ptr<XMLNode> First(const XMLNode& node, const std::string& key) {
    auto list = node.GetNodeList(key);
    return list && !list->Empty() ? (*list)[0] : nullptr;
}

std::string Str(const XMLNode& node, const std::string& key) {
    const std::string* v = node.GetValue(key);
    return v ? *v : "<none>";
}

TEST(XMLParser, ReadsElementsAttributesAndText) {
    // The awkward parts are deliberate: a double dash inside the comment, both quote styles, and a
    // quoted value holding "/>" that must not end the tag.
    auto root = XMLParser().Parse(
        "<?xml version=\"1.0\"?>\n<!-- a -- comment -->\n"
        "<Root a=\"1\" b='two' empty=\"\" gt=\"x>y/>z\"><Item k=\"v\"/><Item flag/>"
        "<Note>hello <![CDATA[<raw>]]></Note></Root>");
    // The result is a nameless container; top-level elements hang below it in lists keyed by
    // element name, so even Root has to be fetched from it.
    EXPECT_FALSE(root->Has("_name"));
    auto r = First(*root, "Root");
    ASSERT_TRUE(r);
    EXPECT_EQ(Str(*r, "_name"), "Root");
    EXPECT_EQ(Str(*r, "a"), "1");
    EXPECT_EQ(Str(*r, "b"), "two");
    EXPECT_EQ(Str(*r, "empty"), "");
    EXPECT_EQ(Str(*r, "gt"), "x>y/>z");
    auto items = r->GetNodeList("Item");
    ASSERT_TRUE(items);
    ASSERT_EQ(items->Count(), 2u);
    EXPECT_EQ(Str(*(*items)[0], "k"), "v");
    // An attribute written without a value is stored as boolean true, and GetValue, which answers
    // only text, therefore returns null for it.
    const auto* flag = (*items)[1]->GetObject("flag");
    ASSERT_TRUE(flag);
    EXPECT_TRUE(std::holds_alternative<bool>(*flag) && std::get<bool>(*flag));
    EXPECT_EQ((*items)[1]->GetValue("flag"), nullptr);
    auto note = First(*r, "Note");
    ASSERT_TRUE(note);
    // Plain text and CDATA are joined into one value, and markup inside CDATA stays literal.
    EXPECT_EQ(Str(*note, "_text"), "hello <raw>");
}

TEST(XMLParser, MalformedTextNeitherCrashesNorLosesLaterElements) {
    struct Case {
        const char* text;
        const char* why;
    };
    // In each text B follows the malformed part and must still be found at the top level, so
    // surplus end tags may not close the container and a bad '<' may not swallow what comes after
    // it.
    const Case cases[] = {
        {"</Stray><A id=\"1\"/><B id=\"2\"/>", "stray end tag at the top"},
        {"<A id=\"1\"></A></A></A><B id=\"2\"/>", "more end tags than open elements"},
        {"<A id=\"1\">x < y</A><B id=\"2\"/>", "'<' followed by a space"},
        {"<A id=\"1\"><>text</A><B id=\"2\"/>", "'<>'"},
    };
    for (const auto& c : cases) {
        auto root = XMLParser().Parse(c.text);
        auto a = First(*root, "A");
        auto b = First(*root, "B");
        ASSERT_TRUE(a && b) << c.why;
        EXPECT_EQ(Str(*a, "id"), "1") << c.why;
        EXPECT_EQ(Str(*b, "id"), "2") << c.why;
    }
    auto spaced = First(*XMLParser().Parse("<A>x < y</A>"), "A");
    ASSERT_TRUE(spaced);
    EXPECT_EQ(Str(*spaced, "_text"), "x < y");
    // These inputs mostly break off inside a construct; the parser still has to return a tree,
    // never null.
    for (const char* junk : {"", "<", "<A", "<A b=\"", "<!--", "<![CDATA[", "<?x", "</", "\"'<>/=!?-]"})
        EXPECT_TRUE(XMLParser().Parse(junk)) << junk;
}

TEST(XMLParser, DeepNestingStopsTheReadingAndKeepsWhatWasRead) {
    test::LogCapture logs;
    // A is complete before the deep part begins, so it must survive when reading stops; B lies
    // beyond the limit.
    std::string text = "<A id=\"1\"/><Deep>";
    for (int i = 0; i < 100000; ++i) text += "<D>";
    text += "<B id=\"2\"/>";
    auto root = XMLParser().Parse(text);
    auto a = First(*root, "A");
    ASSERT_TRUE(a);
    EXPECT_EQ(Str(*a, "id"), "1");
    // Deep itself counts as level one, so a limit of 64 leaves Deep and 63 nested D elements.
    size_t depth = 0;
    for (auto n = First(*root, "Deep"); n; n = First(*n, "D")) ++depth;
    EXPECT_EQ(depth, XMLParser::MaxDepth);
    EXPECT_TRUE(logs.Contains("XML elements nest deeper than 64"));
    root.reset();  // freeing the tree must not recurse once per level either

    // A tree built deeper than any text may give, by hand, frees as well.
    auto top = std::make_shared<XMLNode>();
    XMLNode* at = top.get();
    for (int i = 0; i < 200000; ++i) {
        auto child = std::make_shared<XMLNode>();
        // The parent owns each child twice, through the D list and through the "only" value, so
        // freeing without recursion has to cover both kinds of reference.
        at->ListFor("D").Push(child);
        at->Set("only", child);
        // The raw pointer stays valid after the local shared_ptr ends because the parent now holds
        // the child.
        at = child.get();
    }
    top.reset();
}

TEST(XmlUtility, AttributeHelpers) {
    auto node = First(*XMLParser().Parse("<A n=\"12\" f=\"1.5\" bad=\"x\" e=\"\"/>"), "A");
    ASSERT_TRUE(node);
    EXPECT_EQ(Utility::Xml::GetIntAttribute(node.get(), "n", -1), 12);
    EXPECT_EQ(Utility::Xml::GetIntAttribute(node.get(), "bad", -1), -1);
    EXPECT_EQ(Utility::Xml::GetIntAttribute(node.get(), "missing", 3), 3);
    EXPECT_FLOAT_EQ(Utility::Xml::GetFloatAttribute(node.get(), "f", 0), 1.5f);
    // An attribute that is present but empty counts as absent for these helpers: the default "d"
    // is returned and HasAttribute says no.
    EXPECT_EQ(Utility::Xml::GetStringAttribute(node.get(), "e", "d"), "d");
    EXPECT_FALSE(Utility::Xml::HasAttribute(node.get(), "e"));
    EXPECT_TRUE(Utility::Xml::HasAttribute(node.get(), "n"));
    // A null node is accepted, and Attribute still returns a pointer that can be dereferenced,
    // here to an empty string.
    EXPECT_EQ(*Utility::Xml::Attribute(nullptr, "n"), "");
    EXPECT_EQ(Utility::Xml::SelectSingleNode(nullptr, "A"), nullptr);
}

TEST(UtilityParse, ParsesOrFallsBack) {
    EXPECT_EQ(Utility::Parse::parseInt("abc", 7), 7);
    EXPECT_EQ(Utility::Parse::parseInt(" -42 ", 0), -42);
    // The value exceeds the 32-bit maximum of 2147483647, so the fallback is returned instead of a
    // clamped or wrapped number; parseLong accepts the same text.
    EXPECT_EQ(Utility::Parse::parseInt("99999999999", 1), 1);
    // One past the byte range gives the fallback 9, where wrapping would give 0.
    EXPECT_EQ(Utility::Parse::parseByte("256", 9), 9);
    EXPECT_EQ(Utility::Parse::parseByte("255", 9), 255);
    EXPECT_EQ(Utility::Parse::parseLong("99999999999", 1), 99999999999LL);
    EXPECT_FLOAT_EQ(Utility::Parse::parseFloat("2.5", 0), 2.5f);
    // Trailing characters reject the whole text; the valid prefix 2.5 is not used.
    EXPECT_EQ(Utility::Parse::parseFloat("2.5x", 1), 1);
    EXPECT_TRUE(Utility::Parse::parseBool("TRUE", false));
    EXPECT_FALSE(Utility::Parse::parseBool("yes", false));
    // An empty any gives the fallback, a string is parsed, and an int is passed through.
    EXPECT_EQ(Utility::Parse::parseObjInt(std::any(), 5), 5);
    EXPECT_EQ(Utility::Parse::parseObjInt(std::any(std::string("17")), 5), 17);
    EXPECT_EQ(Utility::Parse::parseObjInt(std::any(17), 5), 17);

    // The second argument is a mask, not a bit index: 6 is binary 110, so mask 4 is set and mask 1
    // is not.
    EXPECT_TRUE(Utility::Bitwise::IsBit(6, 4));
    EXPECT_FALSE(Utility::Bitwise::IsBit(6, 1));
    int32_t state = 6;
    // Clearing mask 2 turns 110 into 100, which is 4; setting mask 1 then gives 101, which is 5.
    Utility::Bitwise::SetBit(state, 2, false);
    EXPECT_EQ(state, 4);
    Utility::Bitwise::SetBit(state, 1, true);
    EXPECT_EQ(state, 5);
    uint8_t b = 0;
    Utility::Bitwise::SetByteBit(b, 0x80, true);
    EXPECT_TRUE(Utility::Bitwise::IsByteBit(b, 0x80));
}

// Adds no members of its own; it groups the tests that use the process-wide table and rely on
// starting without providers left over from an earlier test.
class AssetTableTest : public test::WithShellServices<test::Headless> {};

TEST_F(AssetTableTest, ProviderReadsRecordsAsTheGameExpects) {
    AssetTableXMLProvider::Init(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<AssetTable>\n"
        "  <AssetInfo AID=\"010000\" NWE=\"Padded#10000\" RPA=\"Assets/X\" EXT=\"prefab\"/>\n"
        "  <AssetInfo AID=\"+10000\" NWE=\"Signed#10000\" RPA=\"Assets/X\" EXT=\"prefab\"/>\n"
        "  <AssetInfo AID=\"10000\" NWE=\"UIMainForm#10000\" GID=\"a-b-c\" BDN=\"ui/forms\\main\" "
        "RPA=\"Assets/GameMain/Resources/Prefabs/UI\" EXT=\"PREFAB\" />\n"
        "  <AssetInfo AID=\"10000\" NWE=\"Later#10000\" RPA=\"Assets/X\" EXT=\"prefab\"/>\n"
        "  <AssetInfo AID=\"20001\" NWE=\"Click#20001\" RPA=\"Assets/GameMain/Resources/Sounds\" "
        "EXT=\"\"></AssetInfo>\n"
        "  <AssetInfo AID=\"20002\" NWE=\"Odd#20002\" RPA=\"Assets/S\" EXT=\"docx\"/>\n"
        "</AssetTable>\n<AssetTable><AssetInfo AID=\"30000\" NWE=\"Second#30000\" RPA=\"Assets/X\" "
        "EXT=\"prefab\"/></AssetTable>");
    ASSERT_TRUE(AssetTableXMLProvider::Instance());
    // Counts the elements of the first table, so the repeated id and the oddly spelled ones are
    // included.
    EXPECT_EQ(AssetTableXMLProvider::Instance()->CountOfAssetInfo(), 6);

    auto info = AssetTable::AssetInfoByAssetID(10000);
    ASSERT_TRUE(info);
    // The third row answers: "010000" and "+10000" are passed over although they denote the same
    // number, and of the two rows spelled "10000" the earlier one wins.
    EXPECT_EQ(info->NameWithoutExtension(), "UIMainForm#10000");
    // Values are normalised on the way in: dashes leave the GUID, both kinds of slash in the
    // bundle name become underscores, and the extension is lowercased.
    EXPECT_EQ(info->GUID(), "abc");
    EXPECT_EQ(info->BundleName(), "ui_forms_main");
    EXPECT_EQ(info->Extension(), "prefab");
    EXPECT_EQ(info->Name(), "UIMainForm#10000.prefab");
    EXPECT_EQ(info->ResourcePath(), "Assets/GameMain/Resources/Prefabs/UI/UIMainForm#10000");
    EXPECT_EQ(info->ProjectPath(), "Assets/GameMain/Resources/Prefabs/UI/UIMainForm#10000.prefab");
    EXPECT_EQ(AssetTable::AssetInfoByAssetID(10000), info) << "one shared record per id";

    auto sound = AssetTable::AssetInfoByAssetID(20001);
    ASSERT_TRUE(sound);
    // With an empty extension the project path ends without a dot; the unknown "docx" below still
    // yields a record, and its path has no extension either.
    EXPECT_EQ(sound->ExtensionType(), AssetExtension::none);
    EXPECT_EQ(sound->ProjectPath(), "Assets/GameMain/Resources/Sounds/Click#20001");
    ASSERT_TRUE(AssetTable::AssetInfoByAssetID(20002));
    EXPECT_EQ(AssetTable::AssetInfoByAssetID(20002)->ProjectPath(), "Assets/S/Odd#20002");
    EXPECT_EQ(AssetTable::AssetInfoByAssetID(30000), nullptr) << "only the first table is read";
    EXPECT_EQ(AssetTable::AssetInfoByAssetID(1), nullptr);

    EXPECT_EQ(info->ToString(),
              "[AssetInfo:\n AssetID=10000, GUID=abc,\n Name=UIMainForm#10000.prefab,\n "
              "NameWithoutExtension=UIMainForm#10000,\n"
              " Extension=prefab,\n BundleName=ui_forms_main,\n"
              " ProjectPath=Assets/GameMain/Resources/Prefabs/UI/UIMainForm#10000.prefab,\n"
              " ResourcePath=Assets/GameMain/Resources/Prefabs/UI/UIMainForm#10000\n]");

    // Read once per process: a second Init changes nothing.
    AssetTableXMLProvider::Init("<AssetTable></AssetTable>");
    EXPECT_EQ(AssetTable::AssetInfoByAssetID(10000), info);
}

TEST_F(AssetTableTest, TableWithoutTheExpectedElementsAnswersNone) {
    const std::pair<const char*, const char*> cases[] = {
        {"<Other/>", "Can not find 'AssetTable' node in AssetTable."},
        {"<AssetTable><Asset AID=\"1\"/></AssetTable>", "Can not find 'AssetInfo' node in AssetTable."},
        {"", "Can not find 'AssetTable' node in AssetTable."},
    };
    for (const auto& [text, error] : cases) {
        // Init takes effect once per player run, so each text needs a fresh start or the later
        // ones would never be read.
        StartPlayer();
        // The first and last cases expect the same message, so an old entry could otherwise
        // satisfy the check.
        logs->Clear();
        AssetTableXMLProvider::Init(text);
        EXPECT_TRUE(logs->Contains(error)) << text;
        // A provider is registered even when its table is unusable; lookups then answer null and
        // the count is 0.
        EXPECT_TRUE(AssetTable::HasAnyProvider());
        EXPECT_EQ(AssetTable::AssetInfoByAssetID(1), nullptr);
        EXPECT_EQ(AssetTableXMLProvider::Instance()->CountOfAssetInfo(), 0);
    }
}

// Provider with a single record that answers only its own id. Several instances share id 1, so the
// name in the returned record shows which of them was asked first.
class FixedProvider : public IAssetTableProvider {
public:
    FixedProvider(int id, std::string name)
        : info_(std::make_shared<AssetInfo>(id, "", std::move(name), "", "Assets/F", AssetExtension::prefab)) {}
    std::shared_ptr<AssetInfo> AssetInfoByAssetID(int id) override { return id == info_->AssetID() ? info_ : nullptr; }
    int CountOfAssetInfo() const override { return 1; }
    void Reload() override { ++reloads; }
    std::string ToString() const override { return "Fixed " + info_->NameWithoutExtension(); }
    // Counts how often Reload reached this provider.
    int reloads = 0;

private:
    std::shared_ptr<AssetInfo> info_;
};

TEST_F(AssetTableTest, ProvidersAreAskedWritableFirstNewestFirst) {
    auto readonlyOld = std::make_shared<FixedProvider>(1, "ReadonlyOld");
    auto readonlyNew = std::make_shared<FixedProvider>(1, "ReadonlyNew");
    auto writable = std::make_shared<FixedProvider>(1, "Writable");
    EXPECT_FALSE(AssetTable::HasAnyProvider());
    EXPECT_TRUE(AssetTable::RegisterReadonlyProvider(readonlyOld));
    EXPECT_TRUE(AssetTable::RegisterReadonlyProvider(readonlyNew));
    EXPECT_EQ(AssetTable::AssetInfoByAssetID(1)->NameWithoutExtension(), "ReadonlyNew");
    EXPECT_TRUE(AssetTable::RegisterProvider(writable));
    EXPECT_TRUE(AssetTable::IsRegisterProvider(writable));
    // Only the writable group is searched, so a provider registered as read-only is not found
    // here.
    EXPECT_FALSE(AssetTable::IsRegisterProvider(readonlyNew));
    EXPECT_EQ(AssetTable::AssetInfoByAssetID(1)->NameWithoutExtension(), "Writable");

    // A repeated registration returns false and logs the provider's ToString text.
    EXPECT_FALSE(AssetTable::RegisterReadonlyProvider(readonlyOld));
    EXPECT_TRUE(logs->Contains("重複註冊唯讀的 AssetTableProvider : Fixed ReadonlyOld"));
    EXPECT_FALSE(AssetTable::RegisterProvider(writable));
    EXPECT_TRUE(logs->Contains("重複註冊 AssetTableProvider : Fixed Writable"));

    AssetTable::Reload();
    // One call is expected to reach both groups, once for each of the three providers.
    EXPECT_EQ(writable->reloads + readonlyOld->reloads + readonlyNew->reloads, 3);

    // The same call removes from either group, and lookups fall back to the provider that remains.
    EXPECT_TRUE(AssetTable::UnregisterProvider(writable));
    EXPECT_TRUE(AssetTable::UnregisterProvider(readonlyNew));
    EXPECT_EQ(AssetTable::AssetInfoByAssetID(1)->NameWithoutExtension(), "ReadonlyOld");
    EXPECT_FALSE(AssetTable::UnregisterProvider(writable));
    EXPECT_TRUE(logs->Contains("取消註冊 AssetTableProvider : Fixed Writable 但這個提供者尚未註冊"));
}

TEST(AssetFileInfo, DerivesTableValuesFromThePath) {
    // The second argument is the project's Assets directory; everything before "Assets" is cut, so
    // the results do not depend on where the project lies.
    const AssetFileInfo atlas("/home/dev/game/Assets/GameMain/Resources/SpriteAtlas/Setting#40001.spriteatlas",
                              "/home/dev/game/Assets");
    EXPECT_EQ(atlas.OriginPath(), "Assets/GameMain/Resources/SpriteAtlas/Setting#40001.spriteatlas");
    EXPECT_EQ(atlas.FileName(), "Setting#40001.spriteatlas");
    EXPECT_EQ(atlas.Extension(), "spriteatlas");
    EXPECT_EQ(atlas.AssetExtension(), AssetExtension::spriteatlas);
    EXPECT_EQ(atlas.FileNameWithoutExtension(), "Setting#40001");
    EXPECT_EQ(atlas.FullDirectoryName(), "Assets/GameMain/Resources/SpriteAtlas");
    EXPECT_TRUE(atlas.IsResourcesAsset());
    // The id is the number after '#' and the notes are the text before it: "Setting#40001" gives
    // 40001 and "Setting".
    EXPECT_EQ(atlas.AssetID(), 40001);
    EXPECT_TRUE(atlas.IsDynamicAsset());
    EXPECT_EQ(atlas.Notes(), "Setting");
    EXPECT_EQ(atlas.ResourcePath(), "Assets/GameMain/Resources/SpriteAtlas/Setting#40001");
    // The bundle name is the directory below Resources; the single-file form appends an underscore
    // and the file name without its extension.
    EXPECT_EQ(atlas.MultiBundleName(), "SpriteAtlas");
    EXPECT_EQ(atlas.SigleBundleName(), "SpriteAtlas_Setting#40001");

    const AssetFileInfo plain("Assets\\GameMain\\Resources\\Configs\\GlobalConfig.csv");
    EXPECT_EQ(plain.OriginPath(), "Assets/GameMain/Resources/Configs/GlobalConfig.csv");
    // -1 means that the name carries no id; "A#x1" below gets it too because the part after '#' is
    // not a number.
    EXPECT_EQ(plain.AssetID(), -1);
    EXPECT_FALSE(plain.IsDynamicAsset());
    EXPECT_EQ(plain.SigleBundleName(), "");

    EXPECT_EQ(AssetFileInfo("Assets/GameMain/Resources/A#x1.prefab").AssetID(), -1);
    // An id alone is not enough: the file must also lie under Resources to be dynamic.
    EXPECT_FALSE(AssetFileInfo("Assets/Other/A#5.prefab").IsDynamicAsset());
    EXPECT_TRUE(AssetFileInfo("Assets/GameMain/Resources/A#5.prefab.meta").IsMeta());
}

}  // namespace
}  // namespace RKGame
