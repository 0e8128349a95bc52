// Data tables: rows from text and bytes, duplicate ids, lookups, reading a file through the
// resource manager and a table helper.
#include <gtest/gtest.h>

#include "FrameworkFixture.h"
#include "framework/Binary.h"

using namespace gf;
using test::FrameworkTest;

namespace {

// A row that fills itself from a text line with bars between its cells or from bytes laid out as
// Row writes them. A parser refuses its input by returning false or by throwing, and the tests
// expect the table to keep no such row.
struct DRGoods : IDataRow {
    int id = 0;
    std::string name;
    int price = 0;
    int Id() const override { return id; }
    bool ParseDataRow(std::string_view line, const std::any&) override {
        auto cells = Text::Split(line, "|");
        // The bar at the start of a line makes a cell of its own: |3|Wood|5 splits into an empty
        // cell, 3, Wood and 5. That is why four cells are needed and the id sits at index 1.
        if (cells.size() < 4) return false;
        auto i = Text::TryParseInt(cells[1]);
        auto p = Text::TryParseInt(cells[3]);
        // Both numbers are checked before a field is written, so a refused line leaves the row as
        // it was.
        if (!i || !p) return false;
        id = *i;
        name = cells[2];
        price = *p;
        return true;
    }
    bool ParseDataRow(std::span<const uint8_t> bytes, const std::any&) override {
        BinaryReader r(bytes);  // throws on a truncated record
        // Fields are assigned as they are read, in the same order as Row writes them; a change to
        // one side needs the same change on the other.
        id = r.Read7BitEncodedInt32();
        name = r.ReadString();
        price = r.Read7BitEncodedInt32();
        return true;
    }
};

std::vector<uint8_t> Row(int id, const std::string& name, int price) {
    BinaryWriter w;
    w.Write7BitEncodedInt32(id);
    w.WriteString(name);
    w.Write7BitEncodedInt32(price);
    return w.Take();
}

// Text: one row a line, '#' comments; binary: records of a 7-bit length and the row's bytes.
struct TableHelper : IDataTableHelper {
    bool ReadData(DataTableBase& t, const std::string&, const eng::Asset& a, const std::any& d) override {
        // The cast is unchecked and relies on the resource manager of the fixture, which hands out
        // text assets.
        return ParseData(t, static_cast<const eng::TextAsset&>(a).text(), d);
    }
    bool ReadData(DataTableBase& t, const std::string&, std::span<const uint8_t> b, const std::any& d) override {
        return ParseData(t, b, d);
    }
    bool ParseData(DataTableBase& t, std::string_view text, const std::any& d) override {
        // The first line that the table refuses ends the pass, so later lines are not tried.
        for (auto line : Text::SplitLines(text))
            if (!line.empty() && line[0] != '#' && !t.AddDataRow(line, d)) return false;
        return true;
    }
    bool ParseData(DataTableBase& t, std::span<const uint8_t> bytes, const std::any& d) override {
        BinaryReader r(bytes);
        // ReadBytes takes a whole record out of r, so the next round starts at the next length
        // even if the row left some of its bytes unread.
        while (!r.AtEnd()) {
            const int n = r.Read7BitEncodedInt32();
            if (!t.AddDataRow(r.ReadBytes(static_cast<size_t>(n)), d)) return false;
        }
        return true;
    }
};

}  // namespace

TEST_F(FrameworkTest, TableRowsFromTextAndBytesRefuseADuplicateId) {
    auto* tables = Get<DataTableComponent>();
    DataTable<DRGoods>* t = tables->CreateDataTable<DRGoods>();
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->AddDataRow("|3|Wood|5"));
    EXPECT_TRUE(t->AddDataRow(" |1|\"Iron\"| 9 "));
    EXPECT_TRUE(t->AddDataRow(Row(2, "Gold", 40)));

    // Cleared so that the messages found below come from the refused rows and not from the setup.
    logs->Clear();
    EXPECT_FALSE(t->AddDataRow("|1|Copy|1"));
    EXPECT_TRUE(logs->Contains("Can not parse data row string for data table"));
    // The duplicate id surfaces as the text of an exception, wrapped in the message about the row
    // that could not be parsed.
    EXPECT_TRUE(logs->Contains("with exception 'Already exist '1' in data table"));
    // Id 3 came from a text line, so rows from text and from bytes share one set of ids.
    EXPECT_FALSE(t->AddDataRow(Row(3, "Copy", 1)));
    EXPECT_TRUE(logs->Contains("Already exist '3' in data table"));
    EXPECT_FALSE(t->AddDataRow("|x|Bad|1"));  // the row refuses it
    auto cut = Row(4, "Truncated", 1);
    // The id 4 takes one byte, which leaves three for a name of nine letters, so the reader runs
    // out inside the name.
    cut.resize(4);
    EXPECT_FALSE(t->AddDataRow(cut));
    EXPECT_TRUE(logs->Contains("Can not parse data row bytes for data table"));

    std::vector<int> ids;
    for (auto* r : t->GetAllDataRows()) ids.push_back(r->id);
    EXPECT_EQ(ids, (std::vector<int>{3, 1, 2}));  // the order read
    EXPECT_EQ(t->Count(), 3u);
    EXPECT_EQ(t->GetDataRow(1)->name, "\"Iron\"");  // framing and trimming are the row's business
    EXPECT_EQ(t->GetDataRow(2)->price, 40);
    EXPECT_EQ(t->GetDataRow(9), nullptr);
    EXPECT_TRUE(t->HasDataRow(3));
    // The smallest and largest rows go by id, not by position: 3 was added first and 1 second.
    EXPECT_EQ(t->MinIdDataRow()->id, 1);
    EXPECT_EQ(t->MaxIdDataRow()->id, 3);
    EXPECT_EQ(tables->GetDataTable<DRGoods>(), t);

    // A second table of the same row type needs its own name.
    logs->Clear();
    EXPECT_EQ(tables->CreateDataTable<DRGoods>(), nullptr);
    EXPECT_TRUE(logs->Contains("exists already"));
    DataTableComponent::RegisterDataRowType<DRGoods>("Test.DRGoods");
    // The registered string stands in for the template argument, and the table it yields is the
    // one the typed lookup finds under the same name.
    DataTableBase* extra = tables->CreateDataTable("Test.DRGoods", "Extra");
    ASSERT_NE(extra, nullptr);
    EXPECT_EQ(extra, tables->GetDataTable<DRGoods>("Extra"));
    EXPECT_TRUE(extra->FullName().ends_with("DRGoods.Extra"));
    EXPECT_EQ(extra->Count(), 0u);
    // An unregistered row type gives null and a log entry rather than an exception.
    EXPECT_EQ(tables->CreateDataTable("Test.DRNothing", ""), nullptr);
    EXPECT_TRUE(logs->Contains("Can not get data row type with class name 'Test.DRNothing'."));
}

TEST_F(FrameworkTest, TablesAreReadThroughTheResourceManager) {
    auto* tables = Get<DataTableComponent>();
    tables->SetDataTableHelper(std::make_unique<TableHelper>());
    std::string bytes;
    for (auto& row : {Row(10, "Box", 7), Row(11, "Crate", 8)}) {
        std::vector<uint8_t> record = row;
        record.push_back(0xEE);  // a byte the row does not read: skipped with the record
        BinaryWriter w;
        // The length counts the extra byte too. Left out of it, 0xEE would be taken for the start
        // of the next record's length.
        w.Write7BitEncodedInt32(static_cast<int>(record.size()));
        w.WriteBytes(record);
        bytes.append(w.bytes().begin(), w.bytes().end());
    }
    files.files["Assets/GameMain/Resources/DataTables/Goods.bytes"] = bytes;
    // Mixed line ends, a comment and a blank line must not stop the read. The first row goes in,
    // then the second repeats id 1 and fails the load.
    files.files["Assets/GameMain/Resources/DataTables/Goods.txt"] = "# comment\r\n\r\n|1|Wood|5\n|1|Wood again|6\n";

    std::vector<std::string> results;
    auto* ev = Get<EventComponent>();
    ev->Subscribe<LoadDataTableSuccessEventArgs>(
        [&](const void*, const LoadDataTableSuccessEventArgs& e) { results.push_back("ok " + e.dataTableAssetName); });
    ev->Subscribe<LoadDataTableFailureEventArgs>([&](const void*, const LoadDataTableFailureEventArgs& e) {
        results.push_back("failed " + e.dataTableAssetName);
    });

    tables->CreateDataTable<DRGoods>()->ReadData("Assets/GameMain/Resources/DataTables/Goods.bytes", 100);
    // From here HasAsset answers that the name is an asset, so the next two reads take the
    // helper's text path, while the one above took the path for bytes.
    files.binaryOnDisk = false;
    tables->CreateDataTable<DRGoods>("Text")->ReadData("Assets/GameMain/Resources/DataTables/Goods.txt", 100);
    // HasAsset does not look into the files, so this name passes that check and fails in the load
    // itself.
    tables->CreateDataTable<DRGoods>("Missing")->ReadData("Assets/GameMain/Resources/DataTables/None.txt", 100);
    // The handlers run when events are delivered on a frame, so the results are compared only
    // after one has passed.
    RunFrames(1);

    EXPECT_EQ(results, (std::vector<std::string>{"ok Assets/GameMain/Resources/DataTables/Goods.bytes",
                                                 "failed Assets/GameMain/Resources/DataTables/Goods.txt",
                                                 "failed Assets/GameMain/Resources/DataTables/None.txt"}));
    auto* goods = tables->GetDataTable<DRGoods>();
    ASSERT_EQ(goods->Count(), 2u);
    EXPECT_EQ(goods->GetDataRow(11)->name, "Crate");
    EXPECT_EQ(tables->GetDataTable<DRGoods>("Text")->Count(), 1u);  // rows before the failing one stay
}

// Each byte carries seven bits, lowest group first, and its high bit says that another byte
// follows. 0x80 0x01 is 0 plus 1 shifted by 7, which is 128. Four full bytes give 28 bits; a fifth
// of 0x07 makes 31 ones, the largest int, and 0x0F makes 32 ones, which is -1.
TEST(BinaryReader, SevenBitIntegers) {
    struct Case {
        std::vector<uint8_t> bytes;
        // Empty where reading must throw: five bytes that all announce another one, and a single
        // byte whose successor is absent.
        std::optional<int> value;
    } cases[] = {
        {{0x00}, 0},
        {{0x7F}, 127},
        {{0x80, 0x01}, 128},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x07}, INT32_MAX},
        {{0xFF, 0xFF, 0xFF, 0xFF, 0x0F}, -1},
        {{0x80, 0x80, 0x80, 0x80, 0x80}, std::nullopt},
        {{0x80}, std::nullopt},
    };
    for (auto& c : cases) {
        BinaryReader r(c.bytes);
        if (c.value) {
            EXPECT_EQ(r.Read7BitEncodedInt32(), *c.value);
            BinaryWriter w;
            w.Write7BitEncodedInt32(*c.value);
            // Writing must give back the very bytes that were read, so the writer is held to the
            // same form as the reader.
            EXPECT_EQ(w.bytes(), c.bytes);
        } else {
            EXPECT_THROW(r.Read7BitEncodedInt32(), BinaryError);
        }
    }
}
