// The data-table reader, text and binary forms. Input: "<row class> text|binary\n<table>", e.g.
// "RKGame.DRItem text\n|1|...".
#include "FuzzWorld.h"
#include "data/DataRowTypes.h"
#include "framework/DataTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto& world = fuzz::World::Get();
    auto [header, body] = fuzz::SplitHeader(fuzz::Text(data, size));
    // "RKGame.DRItem binary" splits at the space into class and form; without a space the whole
    // first line is the class and the form is text.
    const size_t space = header.find(' ');
    const std::string rowClass(header.substr(0, space));
    const bool binary = space != std::string_view::npos && header.substr(space + 1) == "binary";
    auto* tables = world.Component<gf::DataTableComponent>();
    static bool registered = (RKGame::RegisterDataRowTypes(), true);
    (void)registered;
    // -1 tells libFuzzer to leave the input out of the corpus.
    if (!gf::DataTableComponent::HasDataRowType(rowClass)) return -1;  // not a useful input
    gf::DataTableBase* table = tables->CreateDataTable(rowClass, "Fuzz");
    if (!table) return 0;
    if (binary)
        table->ParseData(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(body.data()), body.size()));
    else
        table->ParseData(body);
    // Frees the name "Fuzz" for this row class, so the next input starts with a new table.
    tables->DestroyDataTable(table->RowType(), "Fuzz");
    return 0;
}
