#pragma once
// The sample type of a record made by quarvex-cli (results add --type,
// measure --record --type): its tolerances as the catalogue QC.txt holds
// them and the three verdicts, judged as the window judges them.

#include "quality/sampletype.h"
#include "results/recordbuilder.h"

#include <QString>
#include <optional>
#include <stdexcept>

class CliArgs;

// A type that cannot be used: the message names the type and the catalogue.
class RecordTypeError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The catalogue: --catalogue FILE, else QC.txt in the window's program
// folder (QUARVEX_APPDIR when set).
QString RecordCatalogue(const CliArgs& args);

// The type named by --type, from RecordCatalogue(args); none without --type.
std::optional<SampleType> RecordTypeOf(const CliArgs& args);

// The type of that name in the catalogue (its last record, as selecting it
// in the window finds it). Throws RecordTypeError when the catalogue cannot
// be read or holds no such type.
SampleType FindRecordType(const QString& catalogue, const QString& name);
