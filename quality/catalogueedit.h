#pragma once
// Adding, replacing and deleting sample types in the list of records read
// from the catalogue. Each record of the type's name is asked about in file
// order; a "no" ends the whole change, and nothing is changed.

#include "quality/sampletype.h"

#include <functional>
#include <optional>

// Asked for each record with the type's name; false aborts.
using ConfirmRecord = std::function<bool(const SampleType& existing)>;

struct CatalogueChange {
    std::vector<SampleType> Records; // the new catalogue
    int Matches = 0;                 // records of the type's name that were replaced or removed
};

// Every record of the type's name is replaced in its place; without one, the
// type is appended. Names are compared exactly. Nothing when aborted.
std::optional<CatalogueChange> AddOrReplace(const std::vector<SampleType>& records, const SampleType& type,
                                            const ConfirmRecord& confirmReplace);

// Every record of the name is removed. Nothing when aborted.
std::optional<CatalogueChange> Remove(const std::vector<SampleType>& records, const QString& name,
                                      const ConfirmRecord& confirmDelete);

// The last record of the name, as selecting a type finds it.
const SampleType* FindLast(const std::vector<SampleType>& records, const QString& name);
