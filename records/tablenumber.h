#pragma once
// The numbers of the data table's rows as bytes: reading an item and writing
// the 16-character form without going through QString.

#include <optional>
#include <string_view>

// An item of a row: an optional "+", then any form std::from_chars reads in
// the general format (also "nan", "inf"); the whole item must be the number.
// A value too large for a double ("1e400") is no number; one too small for
// it ("1e-400") reads as 0.
std::optional<double> ReadTableItem(std::string_view item);

// Only the table's own form ("-1.2345000E+0003"), exactly as ReadTableItem
// would read it; false for anything else or where the quick arithmetic would
// not be exact, and the caller falls back to ReadTableItem.
bool ReadFixedTableItem(std::string_view item, double& value);

// Writes the 16 characters of TableNumber(v) at out and returns the end.
char* PutTableNumber(char* out, double v);
