#pragma once
// The quantities whose statistics the results database gives (results stats
// --quantity, the Results page's chooser): the record field of each and,
// for the three the verdicts judge, the fields of the type's tolerance.

#include <QString>
#include <vector>

struct ResultQuantity {
    const char* Name;                // keff, c, tand, eps, fmin, fmax, kmode, qm
    const char* Title;               // as the page shows it
    const char* Field;               // the key in RecordFields()
    const char* Nominal = nullptr;   // the type's nominal value, for judged quantities
    const char* Tolerance = nullptr; // and its tolerance
};

// In the order of the result labels: C, tan delta, eps, f(min), f(max), keff, mode factor, Q(mech).
const std::vector<ResultQuantity>& ResultQuantities();
// The quantity of that name; null for none.
const ResultQuantity* FindResultQuantity(const QString& name);
