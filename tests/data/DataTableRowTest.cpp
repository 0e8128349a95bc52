// Data-table rows: text cells, binary records (good and damaged), text and compiled binary forms
// agreeing, table names, and number parsing that ignores the process locale.
#include <gtest/gtest.h>

#include <clocale>
#include <fstream>
#include <iterator>
#include <locale>
#include <random>

#include "data/DRItem.h"
#include "data/DRRecruitmentConfig.h"
#include "data/DRSkin.h"
#include "data/DRSound.h"
#include "data/DRTransportation.h"
#include "data/DRUIForm.h"
#include "data/DataRowTypes.h"
#include "data/DataTableExtension.h"
#include "data/DataTableHelper.h"
#include "framework/FrameworkFixture.h"

using namespace RKGame;

namespace {

// Checks data-table rows in their text form, with cells between separators, and in their binary
// form, where each record has its length in front. Good text is compiled to binary and both tables
// are compared row by row, while records built by hand, some of them damaged, show what the reader
// refuses. SetUp registers the row classes and installs the helper before a test makes its tables.
// A table keeps its rows between parses, so cases start from an empty one made by Fresh. ParseData
// returns only success or failure, so the cause is checked in the log.
class DataTableTest : public test::FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        RegisterDataRowTypes();
        tables()->SetDataTableHelper(std::make_unique<DataTableHelper>());
    }
    gf::DataTableComponent* tables() const { return Get<gf::DataTableComponent>(); }

    // Destroys the table of this type and name and makes an empty one, so rows of an earlier case
    // cannot cause duplicates. Pointers to the old table and its rows must not be used afterwards.
    // The name lets two tables of one row class stand side by side, such as the text one and
    // 'Binary'.
    template <class T>
    gf::DataTable<T>* Fresh(std::string_view name = {}) {
        tables()->DestroyDataTable<T>(name);
        return tables()->CreateDataTable<T>(name);
    }
    // TypeName gives 'RKGame::DRItem', and putting a dot in place of the two characters at index 6
    // gives 'RKGame.DRItem', the form CompileDataTable takes. This works only for row classes
    // directly in a namespace with a six-letter name.
    template <class T>
    std::vector<uint8_t> Compile(std::string_view text) {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(CompileDataTable(gf::TypeName<T>().replace(6, 2, "."), text, bytes, error)) << error;
        return bytes;
    }
};

// One record: its 7-bit length, then the body.
std::vector<uint8_t> Record(const std::vector<uint8_t>& body) {
    gf::BinaryWriter w;
    w.Write7BitEncodedInt32(static_cast<int32_t>(body.size()));
    w.WriteBytes(body);
    return w.Take();
}

// Writes the columns in the order DRSkin reads them. Single integers are 7-bit encoded, so 300
// takes two bytes and 30001 takes three; an array is a four-byte count followed by four bytes for
// each element.
std::vector<uint8_t> SkinBody(int id, const std::string& icon, const std::vector<int32_t>& buffs) {
    gf::BinaryWriter w;
    w.Write7BitEncodedInt32(id);
    w.Write7BitEncodedInt32(300);
    w.WriteString(icon);
    BinaryWriterExtension::WriteInt32Array(w, buffs);
    BinaryWriterExtension::WriteInt32Array(w, {25});
    w.Write7BitEncodedInt32(30001);
    return w.Take();
}

std::vector<uint8_t> Join(std::initializer_list<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// Writes a row back to its binary form, so two rows can be compared in all written columns without
// an equality operator on each class.
std::vector<uint8_t> SameRowBytes(const IWritableDataRow& row) {
    gf::BinaryWriter w;
    row.WriteDataRow(w);
    return w.Take();
}

// Compares by position, so the order of the rows must agree too. The count is asserted first
// because the loop uses the indexes of one table on the other.
template <class T>
void ExpectSameRows(const gf::DataTable<T>& a, const gf::DataTable<T>& b) {
    ASSERT_EQ(a.Count(), b.Count());
    auto ra = a.GetAllDataRows(), rb = b.GetAllDataRows();
    for (size_t i = 0; i < ra.size(); ++i) EXPECT_EQ(SameRowBytes(*ra[i]), SameRowBytes(*rb[i])) << "row " << i;
}

}  // namespace

TEST_F(DataTableTest, TextCellsTrimQuotesOnlyAndParseEveryColumnType) {
    auto* items = Fresh<DRItem>();
    // Row 1 ends with \r\n, row 2 with a lone \r and row 3 with \n. Numbers may have spaces around
    // them, a vector takes its first three parts, so the 9 in '0.5,0.4,0.5,9' is dropped, and
    // cells after the last column are ignored.
    const std::string text =
        "# comment\n\n"
        "|1|\"Coin\"|1|20001|0|\"0.3,0.05,0.3\"|-1\r\n"
        "| 2 | crate |  2 |20002| 5|0.5,0.4,0.5,9|3\r"
        "|3| \"quoted\"|3|20003|12|1,2,3| -1 |ignored extra cell\n";
    ASSERT_TRUE(items->ParseData(text));
    ASSERT_EQ(items->Count(), 3u);
    const DRItem* coin = items->GetDataRow(1);
    EXPECT_EQ(coin->Desc(), "Coin");
    EXPECT_EQ(coin->ItemSize(), eng::Vector3(0.3f, 0.05f, 0.3f));
    EXPECT_EQ(coin->TransformItemId(), -1);
    const DRItem* crate = items->GetDataRow(2);
    EXPECT_EQ(crate->Desc(), " crate ");  // spaces stay part of a string
    EXPECT_EQ(crate->Type(), 2);
    EXPECT_EQ(crate->ItemSize(), eng::Vector3(0.5f, 0.4f, 0.5f));
    EXPECT_EQ(items->GetDataRow(3)->Desc(), " \"quoted");  // a space before the quote keeps it

    auto* skins = Fresh<DRSkin>();
    // A lone -1 stays an array of one element; it is not turned into an empty array.
    ASSERT_TRUE(skins->ParseData(std::string_view("|1|100|skin_a|1,2,3|-1|40001\n|2|0|skin_b|-1|0|-1")));
    EXPECT_EQ(skins->GetDataRow(1)->BuffType(), (std::vector<int32_t>{1, 2, 3}));
    EXPECT_EQ(skins->GetDataRow(1)->BuffValue(), (std::vector<int32_t>{-1}));
    EXPECT_EQ(skins->GetDataRow(2)->BuffType(), (std::vector<int32_t>{-1}));

    auto* forms = Fresh<DRUIForm>();
    // Booleans are read in any of these spellings, with spaces around them or not.
    ASSERT_TRUE(forms->ParseData(std::string_view("|10000|Main|Default|0| true |FALSE|True")));
    EXPECT_TRUE(forms->GetDataRow(10000)->AllowMultiInstance());
    EXPECT_FALSE(forms->GetDataRow(10000)->PauseCoveredUIForm());
    EXPECT_TRUE(forms->GetDataRow(10000)->Mutex());
}

TEST_F(DataTableTest, ABadTextRowFailsTheTableWithItsLine) {
    struct Case {
        const char* line;
        const char* why;
    };
    const Case cases[] = {
        {"|1|100|skin||1|40001", "'' is not an integer."},  // empty integer array
        {"|1|100|skin|1,x|1|40001", "'x' is not an integer."},
        {"|1|100|skin|1|1", "cell 6 is missing"},  // too few cells
        {"|one|100|skin|1|1|40001", "'one' is not an integer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        auto* skins = Fresh<DRSkin>();
        logs->Clear();
        // The good row 9 in front shows that the failure belongs to the line after it, which the
        // log must quote in full.
        EXPECT_FALSE(skins->ParseData(std::string_view(std::string("|9|1|ok|1|1|1\n") + c.line)));
        EXPECT_TRUE(logs->Contains("Can not parse data row string for data table 'RKGame::DRSkin' with exception"));
        EXPECT_TRUE(logs->Contains(c.why));
        EXPECT_TRUE(logs->Contains(std::string("Can not parse data row string '") + c.line + "'."));
    }
    auto* vectors = Fresh<DRItem>();
    // Two parts are too few for a vector, whereas a fourth one is merely dropped.
    EXPECT_FALSE(vectors->ParseData(std::string_view("|1|a|1|1|1|0.5,1|-1")));
    EXPECT_TRUE(logs->Contains("is not a three-component vector"));
}

TEST_F(DataTableTest, BinaryRecordsAreCheckedAgainstTheirLength) {
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        // A part of the logged text is enough.
        const char* message;  ///< null: the table reads
    };
    const std::vector<uint8_t> good = Record(SkinBody(1, "a", {0, 1}));
    // In the array cases, 0x01 is the id, 0x05 the second column and 0x00 an empty icon name, so
    // the next four bytes are the count of the first array, low byte first: FF FF FF 7F is
    // 2147483647. In the string case, 50 is the length of the icon name, with only three
    // characters behind it.
    const Case cases[] = {
        {"padding after the last column is skipped", Join({Record(Join({SkinBody(2, "b", {2}), {9, 9, 9}})), good}),
         nullptr},
        {"five-byte id with its high bit set", Record({0x80, 0x80, 0x80, 0x80, 0x80}), "7 bit encoded int is invalid."},
        {"id cut off by the record's end", Join({good, Record({0x81})}),
         "An integer is cut off by the end of the record."},
        {"string longer than its record", Record({0x01, 0x05, 50, 'a', 'b', 'c'}),
         "A string of 50 bytes is past the end"},
        {"negative array count", Record(Join({{0x01, 0x05, 0x00}, {0xFF, 0xFF, 0xFF, 0xFF}})),
         "Array count -1 is invalid."},
        {"huge array count", Record(Join({{0x01, 0x05, 0x00}, {0xFF, 0xFF, 0xFF, 0x7F}, {1, 2, 3, 4}})),
         "Array count 2147483647 is past the end of the record"},
        {"array count past the record", Record(Join({{0x01, 0x05, 0x00}, {3, 0, 0, 0}, {1, 0, 0, 0}})),
         "Array count 3 is past the end of the record"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* skins = Fresh<DRSkin>();
        logs->Clear();
        const bool ok = skins->ParseData(std::span<const uint8_t>(c.bytes));
        if (!c.message) {
            EXPECT_TRUE(ok);
            ASSERT_EQ(skins->Count(), 2u);
            // Row 2 is followed by three bytes of padding. Row 1 is still read correctly after
            // them because the reader moves on by the record's length, not from where the last
            // column ended.
            EXPECT_EQ(skins->GetDataRow(2)->BuffType(), (std::vector<int32_t>{2}));
            EXPECT_EQ(skins->GetDataRow(1)->IconName(), "a");
            EXPECT_EQ(skins->GetDataRow(1)->AssetId(), 30001);
            continue;
        }
        EXPECT_FALSE(ok);
        EXPECT_TRUE(logs->Contains("Can not parse data row bytes for data table 'RKGame::DRSkin' with exception '"));
        EXPECT_TRUE(logs->Contains(c.message));
        EXPECT_TRUE(logs->Contains("Can not parse data row bytes."));
    }
}

TEST_F(DataTableTest, DamagedFramingFailsTheTableAndKeepsEarlierRows) {
    const std::vector<uint8_t> good = Record(SkinBody(1, "a", {0}));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
        const char* message;
    };
    // The good record takes 25 bytes: one for its length, then 1 for the id, 2 for 300, 2 for the
    // icon name, 8 for each array and 3 for 30001. The damage therefore starts at offset 25 in
    // each case: a length of 10 with two bytes behind it, a length whose high bit promises another
    // byte, and a length that decodes to -1.
    const Case cases[] = {
        {"record length past the data", Join({good, {10, 1, 2}}), "Record of 10 bytes at offset 25"},
        {"trailing half of a length", Join({good, {0x80}}), "Record length at offset 25: An integer is cut off"},
        {"negative record length", Join({good, {0xFF, 0xFF, 0xFF, 0xFF, 0x0F}}), "Record of -1 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* skins = Fresh<DRSkin>();
        logs->Clear();
        EXPECT_FALSE(skins->ParseData(std::span<const uint8_t>(c.bytes)));
        EXPECT_TRUE(logs->Contains("Can not parse data table bytes with exception '"));
        EXPECT_TRUE(logs->Contains(c.message));
        // The record before the damage has already been added and stays.
        EXPECT_EQ(skins->Count(), 1u);
    }
}

TEST_F(DataTableTest, RandomRecordsNeverCrashAnyRowClass) {
    // The fixed seed repeats the same bytes on each run with the same standard library, so a
    // failure can be reproduced.
    std::mt19937 rng(20261226);
    std::uniform_int_distribution<int> byte(0, 255), length(0, 40);
    for (const std::string& rowClass : DataRowClassNames()) {
        SCOPED_TRACE(rowClass);
        for (int round = 0; round < 200; ++round) {
            std::vector<uint8_t> data;
            for (int records = 0; records < 3; ++records) {
                const int n = length(rng);
                // At most 40, so the length fits in one 7-bit byte and the framing is valid. The
                // random bytes therefore reach the column readers of the row class.
                data.push_back(static_cast<uint8_t>(n));
                for (int i = 0; i < n; ++i) data.push_back(static_cast<uint8_t>(byte(rng)));
            }
            // Tables of earlier rounds are not destroyed, so each round needs a name of its own.
            gf::DataTableBase* table = tables()->CreateDataTable(rowClass, "Random" + std::to_string(round));
            ASSERT_NE(table, nullptr);
            table->ParseData(std::span<const uint8_t>(data));  // either result; no crash, no huge allocation
        }
    }
}

TEST_F(DataTableTest, SevenBitIntegersDecodeAsTheFormatSays) {
    auto read = [](std::vector<uint8_t> b) {
        gf::BinaryReader r(b);
        return BinaryReaderExtension::Read7BitEncodedInt32(r);
    };
    // 0x80 holds seven zero bits and says that more follows; 0x01 is then shifted by 7, which
    // gives 128.
    EXPECT_EQ(read({0x80, 0x01}), 128);
    // Four times 0xFF gives 28 one bits and 0x0F the last four, so all 32 bits are set.
    EXPECT_EQ(read({0xFF, 0xFF, 0xFF, 0xFF, 0x0F}), -1);
    EXPECT_EQ(read({0x7F}), 127);
    // The fifth byte still announces another one, but 32 bits never need a sixth.
    EXPECT_THROW(read({0x80, 0x80, 0x80, 0x80, 0x80}), DataRowError);
}

TEST_F(DataTableTest, CompiledTablesReadBackAsTheirText) {
    // The sources use values that are easy to lose on the way: spaces inside a string, negative
    // and exponent numbers, arrays of several elements, and booleans in different letter case.
    const std::string items = "|1|Coin|1|20001|0|0.3,0.05,0.3|-1\n|2| crate |2|20002|5|0.1,-2.5,1e-3|3\n";
    const std::string sounds =
        "|2009|50001|Sound|0.25|0.1|0.8|128|30.5|1|1.2|True\n|1|50002|Music|0|0|1|64|500|0|1|false\n";
    const std::string vehicles = "|0|0|0|-1|0|1|car_0|-1\n|3|1|250|0,1,2|10,20,3|4|car_3|60003\n";
    const std::string porters = "|1|1|2|500|100|150|1.5,0,-3|0,90,0\n";
    const std::string forms = "|10003|UILaunchPage|Default|0|False|True|False\n";

    // Takes two tables of the same row class, and the compile step as a lambda, because the row
    // class cannot be deduced from the source text. A failed ASSERT leaves only this lambda, so
    // the remaining tables are still checked.
    auto check = [&](auto* text, auto* binary, const std::string& source, auto compile) {
        ASSERT_TRUE(text->ParseData(std::string_view(source)));
        const std::vector<uint8_t> bytes = compile(source);
        ASSERT_TRUE(binary->ParseData(std::span<const uint8_t>(bytes)));
        ExpectSameRows(*text, *binary);
    };
    check(Fresh<DRItem>(), Fresh<DRItem>("Binary"), items, [&](auto& s) { return Compile<DRItem>(s); });
    check(Fresh<DRSound>(), Fresh<DRSound>("Binary"), sounds, [&](auto& s) { return Compile<DRSound>(s); });
    check(Fresh<DRTransportation>(), Fresh<DRTransportation>("Binary"), vehicles,
          [&](auto& s) { return Compile<DRTransportation>(s); });
    check(Fresh<DRRecruitmentConfig>(), Fresh<DRRecruitmentConfig>("Binary"), porters,
          [&](auto& s) { return Compile<DRRecruitmentConfig>(s); });
    check(Fresh<DRUIForm>(), Fresh<DRUIForm>("Binary"), forms, [&](auto& s) { return Compile<DRUIForm>(s); });

    // Values survive, not just agree.
    auto* sound = tables()->GetDataTable<DRSound>("Binary")->GetDataRow(2009);
    EXPECT_EQ(sound->SoundGroup(), "Sound");
    EXPECT_FLOAT_EQ(sound->MaxDistance(), 30.5f);
    EXPECT_TRUE(sound->Loop());
    auto* car = tables()->GetDataTable<DRTransportation>("Binary")->GetDataRow(3);
    EXPECT_EQ(car->BuffValue(), (std::vector<int32_t>{10, 20, 3}));
    EXPECT_EQ(car->IconName(), "car_3");
    EXPECT_EQ(tables()->GetDataTable<DRRecruitmentConfig>("Binary")->GetDataRow(1)->InitEular(),
              eng::Vector3(0, 90, 0));

    std::vector<uint8_t> none;
    std::string error;
    // Compiling refuses the same mistakes as parsing, a repeated id and a cell that is not a
    // number, and names the cause in the error text.
    EXPECT_FALSE(CompileDataTable("RKGame.DRItem", "|1|a|1|1|1|0,0,0|1\n|1|b|1|1|1|0,0,0|1\n", none, error));
    EXPECT_NE(error.find("Already exist '1'"), std::string::npos);
    EXPECT_FALSE(CompileDataTable("RKGame.DRItem", "|1|a|x|1|1|0,0,0|1\n", none, error));
    EXPECT_NE(error.find("'x' is not an integer."), std::string::npos);
}

TEST_F(DataTableTest, TheBuildCompiledFixtureTableMatchesItsSource) {
    // Binary mode matters for the compiled table, whose bytes must not be changed as if they were
    // line ends.
    auto slurp = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        EXPECT_TRUE(in.good()) << path;
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    const std::string source = slurp(std::string(TW_FIXTURE_SOURCES) + "/Item.txt");
    const std::string compiled = slurp(std::string(TW_FIXTURE_TABLES) + "/Item.bytes");

    auto* text = Fresh<DRItem>();
    auto* binary = Fresh<DRItem>("Binary");
    DataTableHelper helper;
    ASSERT_TRUE(
        helper.ReadData(*text, "Item.txt", {reinterpret_cast<const uint8_t*>(source.data()), source.size()}, {}));
    // The size is passed along with the pointer because compiled data can contain zero bytes,
    // which would end a C string early.
    ASSERT_TRUE(helper.ReadData(*binary, "Item.bytes",
                                {reinterpret_cast<const uint8_t*>(compiled.data()), compiled.size()}, {}));
    ASSERT_EQ(binary->Count(), 3u);
    ExpectSameRows(*text, *binary);
    // These three numbers are exact in binary floating point, so plain equality holds.
    EXPECT_EQ(binary->GetDataRow(3)->ItemSize(), eng::Vector3(0.25f, 0.125f, 15.0f));
}

TEST_F(DataTableTest, TableNamesResolveToRowClasses) {
    // Files come from a map in memory, keyed by the full asset path. The lambda runs at once, just
    // to turn the compiled bytes into the string the map holds.
    files.files["Assets/GameMain/Resources/DataTables/Item.bytes"] = [&] {
        auto b = Compile<DRItem>("|1|Coin|1|20001|0|0,0,0|-1\n");
        return std::string(b.begin(), b.end());
    }();
    files.files["Assets/GameMain/Resources/DataTables/Item_Extra.txt"] = "|7|Gear|3|20007|2|0,0,0|-1\n";

    DataTableExtension::LoadDataTable(*tables(), "Item", "Assets/GameMain/Resources/DataTables/Item.bytes");
    // The part after the underscore is the name of the table and not of the class: 'Item_Extra'
    // uses the row class DRItem and makes a table called 'Extra', beside the unnamed one.
    DataTableExtension::LoadDataTable(*tables(), "Item_Extra", "Assets/GameMain/Resources/DataTables/Item_Extra.txt");
    // Gives the loads a frame to finish before the rows are looked up.
    RunFrames(1);
    ASSERT_NE(tables()->GetDataTable<DRItem>(), nullptr);
    EXPECT_NE(tables()->GetDataTable<DRItem>()->GetDataRow(1), nullptr);
    ASSERT_NE(tables()->GetDataTable<DRItem>("Extra"), nullptr);
    EXPECT_EQ(tables()->GetDataTable<DRItem>("Extra")->GetDataRow(7)->Type(), 3);

    // An empty name and one with two underscores are both refused.
    for (const char* bad : {"", "Item_A_B"}) {
        logs->Clear();
        DataTableExtension::LoadDataTable(*tables(), bad, "Assets/x.bytes");
        EXPECT_TRUE(logs->Contains("Data table name is invalid.")) << bad;
    }
    logs->Clear();
    DataTableExtension::LoadDataTable(*tables(), "Nope", "Assets/x.bytes");
    EXPECT_TRUE(logs->Contains("Can not get data row type with class name 'RKGame.DRNope'."));
    // Only the two good tables exist: none of the three refused names has left an empty one
    // behind.
    EXPECT_EQ(tables()->Count(), 2u);

    struct NotText : eng::Asset {};
    DataTableHelper helper;
    EXPECT_FALSE(helper.ReadData(*tables()->GetDataTable<DRItem>(), "Item.bytes", NotText{}, {}));
    EXPECT_TRUE(logs->Contains("Data table asset 'Item.bytes' is invalid."));
}

namespace {

// Number format with a decimal comma and dots between groups of three. The grouping string holds
// the byte value 3, which is the size of a group, not the character '3'.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

}  // namespace

TEST_F(DataTableTest, FloatCellsIgnoreTheProcessLocale) {
    // The new locale takes ownership of the facet, so nothing here deletes it. This covers the C++
    // side, such as streams; C functions follow setlocale, which is changed separately below.
    const std::locale oldGlobal = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    // Copied into a string at once, because the next setlocale call may overwrite the text behind
    // the returned pointer.
    const std::string oldC = std::setlocale(LC_ALL, nullptr);
    const bool german = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;  // when the machine has it
    auto* sounds = Fresh<DRSound>();
    // The result is kept and asserted only after both locales are restored. An ASSERT here would
    // leave the test early on failure, and later tests would run with the changed locale.
    const bool ok = sounds->ParseData(std::string_view("|1|50001|Sound|0.25|1.5|0.75|128|2.5e1|1|1|False\n"));
    std::setlocale(LC_ALL, oldC.c_str());
    std::locale::global(oldGlobal);

    if (!german) GTEST_LOG_(INFO) << "de_DE.UTF-8 is not installed; checked with a comma-decimal std::locale only";
    ASSERT_TRUE(ok);
    const DRSound* s = sounds->GetDataRow(1);
    EXPECT_FLOAT_EQ(s->SpatialBlend(), 0.25f);
    EXPECT_FLOAT_EQ(s->Time(), 1.5f);
    // '2.5e1' is 25, so exponents are read as well.
    EXPECT_FLOAT_EQ(s->MaxDistance(), 25.0f);
    // A comma is never a decimal separator, whatever the locale says.
    EXPECT_THROW(DataTableExtension::ParseSingle("0,5"), DataRowError);
}
