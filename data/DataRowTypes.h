#pragma once
// The game's row classes by full name ("RKGame.DRItem"), for table loading and the table compiler.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "data/DataRowBase.h"

namespace RKGame {

/// Makes the framework's data table component know every row class; safe to call again.
void RegisterDataRowTypes();

/// The full names of every row class, sorted.
std::vector<std::string> DataRowClassNames();

/// A new empty row of the named class; null when there is no such class.
std::unique_ptr<IWritableDataRow> CreateDataRow(std::string_view rowClassName);

/// Reads a text table of the named row class with the loader's rules and writes its binary form
/// (records of a 7-bit length and the row). False, with the reason in `error`, when a row fails.
bool CompileDataTable(std::string_view rowClassName, std::string_view text, std::vector<uint8_t>& bytes,
                      std::string& error);

}  // namespace RKGame
