#pragma once
// The material card as text: the rows of its table (one per value, with the
// resonator it came from and, where several resonators give a constant, their
// spread), the CSV that the window exports and quarvex-cli constants --csv
// prints, and the plain text that is copied and printed. Numbers with "."
// whatever the locale.

#include "evaluation/materialcard.h"

#include <QString>
#include <QStringList>
#include <vector>

struct CardRow {
    QString Symbol;
    QString Value;
    QString Unit;
    QString Resonator;
    QString Spread; // "0.012 %" where more than one resonator gives it, else empty
};
std::vector<CardRow> CardRows(const EvaluatedCard& evaluated);

// A resonator's line in a list: its label, shape, dimensions, the frequencies
// used and where they came from, or why it was refused.
QString ResonatorLine(const CardResonator& r, const EvaluatedResonator& e);

// One row per constant of each resonator that has constants (`files` names
// each resonator's source), then one row per constant of the combined card.
QString CardCsv(const MaterialCard& card, const QStringList& files, const EvaluatedCard& evaluated);

// Material, batch, density, the resonators and the table, as lines.
QStringList CardTextLines(const MaterialCard& card, const EvaluatedCard& evaluated);
