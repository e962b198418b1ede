/*
 * Builds a changed copy of the records and leaves the given list untouched, so a refused
 * confirmation only has to drop the copy.
 */
#include "quality/catalogueedit.h"

std::optional<CatalogueChange> AddOrReplace(const std::vector<SampleType>& records, const SampleType& type,
                                            const ConfirmRecord& confirmReplace) {
    CatalogueChange change;
    change.Records.reserve(records.size() + 1);
    for (const SampleType& r : records) {
        if (r.Name != type.Name) {
            change.Records.push_back(r);
            continue;
        }
        // Called without a test for an empty function, which would throw, so callers must pass a
        // callback.
        if (!confirmReplace(r)) return std::nullopt;
        change.Records.push_back(type);
        ++change.Matches;
    }
    // With two records of the name, both became copies of the type and Matches is 2; only 0 leads
    // to an append.
    if (change.Matches == 0) change.Records.push_back(type);
    return change;
}

std::optional<CatalogueChange> Remove(const std::vector<SampleType>& records, const QString& name,
                                      const ConfirmRecord& confirmDelete) {
    CatalogueChange change;
    change.Records.reserve(records.size());
    for (const SampleType& r : records) {
        if (r.Name != name) {
            change.Records.push_back(r);
            continue;
        }
        if (!confirmDelete(r)) return std::nullopt;
        ++change.Matches;
    }
    // An unknown name is no failure: the copy equals the input and Matches is 0.
    return change;
}

// The pointer refers into the caller's vector and is valid only until that changes; null means no
// such name.
const SampleType* FindLast(const std::vector<SampleType>& records, const QString& name) {
    for (auto it = records.rbegin(); it != records.rend(); ++it)
        if (it->Name == name) return &*it;
    return nullptr;
}
