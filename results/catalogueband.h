#pragma once
// The tolerance band that Cp, Cpk and the share out of tolerance are
// computed against, on the Results page and by `results stats` alike: the
// chosen type's nominal ± tolerance as the catalogue holds it now; none
// without a type.

#include "quality/sampletype.h"
#include "results/resultquantity.h"
#include "results/resultstats.h"

#include <optional>

// nominal ± tolerance of a judged quantity from the catalogue's type (its
// fields' texts read as the type fields read them); none for a quantity the
// verdicts do not judge or a nominal of 0 (not judged).
std::optional<ToleranceBand> CatalogueBand(const SampleType& type, const ResultQuantity& quantity);
