/*
 * Keeps one fixed table of the evaluated quantities and finds an entry by its short name; the
 * pointers handed out lead into that table, which lives until the program ends.
 */
#include "results/resultquantity.h"

const std::vector<ResultQuantity>& ResultQuantities() {
    static const std::vector<ResultQuantity> q{
        {"c", "C [nF]", "c_nF", "c_nominal_nF", "c_tolerance_nF"},
        {"tand", "tan delta [1e-4]", "tan_delta_e4", "tan_delta_nominal_e4", "tan_delta_tolerance_e4"},
        {"eps", "eps(rel)", "eps_rel"},
        {"fmin", "f(min) [kHz]", "fmin_kHz"},
        {"fmax", "f(max) [kHz]", "fmax_kHz"},
        {"keff", "keff [%]", "keff_percent", "keff_nominal_percent", "keff_tolerance_percent"},
        {"kmode", "mode factor [%]", "kmode_percent"},
        {"qm", "Q(mech)", "qmech"},
    };
    return q;
}

const ResultQuantity* FindResultQuantity(const QString& name) {
    // The comparison is case-sensitive, unlike the one in FindRecordField: "KEFF" finds nothing.
    for (const ResultQuantity& q : ResultQuantities())
        if (name == QLatin1String(q.Name)) return &q;
    return nullptr;
}
