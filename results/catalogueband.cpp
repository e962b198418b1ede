/*
 * Chooses the nominal and tolerance texts for the quantity named c, tand or keff and parses them
 * into a band; whatever cannot be judged ends as no band.
 */
#include "results/catalogueband.h"

#include "base/fieldnumber.h"

#include <exception>

std::optional<ToleranceBand> CatalogueBand(const SampleType& type, const ResultQuantity& quantity) {
    const QString name = QLatin1String(quantity.Name);
    const QString* nominal = nullptr;
    const QString* tolerance = nullptr;
    if (name == QLatin1String("c")) {
        nominal = &type.CapNominal;
        tolerance = &type.CapTol;
    } else if (name == QLatin1String("tand")) {
        nominal = &type.TanNominal;
        tolerance = &type.TanTol;
    } else if (name == QLatin1String("keff")) {
        nominal = &type.KNominal;
        tolerance = &type.KTol;
    } else {
        return std::nullopt;
    }
    try {
        // Both pointers are set here, since the else branch has returned. An unreadable tolerance
        // drops the band too, while a tolerance of 0 still gives one, of zero width.
        const double n = FieldReal(nominal->toStdString());
        const double t = FieldReal(tolerance->toStdString());
        if (n == 0) return std::nullopt; // a nominal of 0: not judged
        return ToleranceBand{n, t};
    } catch (const std::exception&) {
        return std::nullopt; // a text that is no number judges nothing
    }
}
