// Writes the fit benchmark's points for the comparison with other fitters:
// "# window <from kHz> <to kHz>", "# start R1 L1 C1 C0" (the fit's closed-form
// start), "# fit R1 L1 C1 C0 tandelta evaluations", then one line
// "<f kHz> <|Z| Ohm> <theta degrees>" per point.
//   build/default/bench/evaluation/fit_points 401 > points401.txt
#include "fitpoints.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 401;
    if (n < 2) {
        std::fprintf(stderr, "usage: fit_points <number of points, at least 2>\n");
        return 2;
    }
    const FitPoints p = MakeFitPoints(n);
    const BvdFit fit = FitBvd(p.AbsZ, p.ThetaDeg, p.Request);
    const BvdCircuit& s = fit.Start;
    const BvdCircuit& c = fit.Circuit;
    std::printf("# window %.17g %.17g\n", p.Request.FromKHz, p.Request.ToKHz);
    std::printf("# start %.17g %.17g %.17g %.17g\n", s.R1, s.L1, s.C1, s.C0);
    std::printf("# fit %.17g %.17g %.17g %.17g %.17g %d\n", c.R1, c.L1, c.C1, c.C0, c.TanDelta,
                fit.Evaluations);
    for (std::size_t i = 0; i < p.AbsZ.size(); ++i)
        std::printf("%.17g %.17g %.17g\n", p.AbsZ[i].X, p.AbsZ[i].Y, p.ThetaDeg[i].Y);
    return 0;
}
