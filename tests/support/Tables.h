#pragma once
// Replaces a data table with rows given in the text row format.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "framework/DataTable.h"

namespace test {

template <class Row>
void FillTable(gf::DataTableComponent* tables, const std::vector<std::string>& rows) {
    tables->DestroyDataTable<Row>();
    auto* table = tables->CreateDataTable<Row>();
    for (const auto& r : rows) ASSERT_TRUE(table->AddDataRow(std::string_view(r))) << r;
}

}  // namespace test
