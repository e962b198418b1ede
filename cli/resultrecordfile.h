#pragma once
// A results-database record from a saved measurement: a data table (its
// header holds the sample, the date, the geometry and the results the window
// showed) or a diagram (the results come from evaluating it as quarvex-cli
// evaluate does). Used by `results add`, `results import` and
// `measure --record`.

#include "results/resultrecord.h"

#include <QString>
#include <stdexcept>

// What the command line says of the sample; a text given overrides the file's.
struct RecordTexts {
    QString Sample, Type, Material, Operator, Notes;
};

// A file that cannot become a record; the message names the file and, for a
// damaged row, its line.
class RecordFileError : public std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The record of the file: a new id, this station, the file's content hash
// and name, and the spectrum as a diagram's bytes. The time is the data
// table's date when it can be read (ReadTableDateTime), else the file's
// modification time, which *timeNote then says.
// Results the data table's header holds are taken as they stand; the others
// (all of a diagram's) come from the evaluation: C, tan delta and eps(rel)
// from the spot point where there is one, the resonance's results missing
// where its search is refused.
// A data table without rows (a text of something else, or one cut short in
// its header) holds no measurement: it is refused, naming its last line. A
// record with a number that is not finite or a text with a control character
// (RecordProblem) is refused, naming the field.
ResultRecord RecordFromFile(const QString& fileName, const RecordTexts& texts, QString* timeNote = nullptr);
