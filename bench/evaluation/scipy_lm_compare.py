#!/usr/bin/python3
"""Times scipy's Levenberg-Marquardt (least_squares, method='lm', MINPACK
lmder) on the points of the fit benchmark, for comparison with fit_bench.

The problem is the one FitBvd solves: the complex admittance of C0 (with its
loss tangent) in parallel with R1-L1-C1, residuals Y(fit) Z(measured) - 1 as
real and imaginary parts, the unknowns R1, ws, C1, C0 scaled to the fit's
closed-form start and the loss tangent starting at 0, the analytic Jacobian,
MINPACK's own column scaling, xtol 1e-12, ftol 1e-14, at most 400 evaluations.
The points and the start come from fit_points; the fit is checked against
FitBvd's result.

  python3 bench/evaluation/scipy_lm_compare.py [build/default/bench/evaluation/fit_points]

Prints the median CPU time per fit (time.process_time) over many runs.
"""
import statistics
import subprocess
import sys
import time

import numpy as np
from scipy.optimize import least_squares

RUNS_BUDGET_S = 2.0  # CPU time spent timing each size, in batches


def load(tool, n):
    out = subprocess.run([tool, str(n)], check=True, capture_output=True, text=True).stdout
    start = fit = None
    rows = []
    for line in out.splitlines():
        if line.startswith("# window"):
            lo, hi = map(float, line.split()[2:4])
        elif line.startswith("# start"):
            start = [float(v) for v in line.split()[2:6]]
        elif line.startswith("# fit"):
            fit = [float(v) for v in line.split()[2:7]] + [int(line.split()[7])]
        else:
            rows.append([float(v) for v in line.split()])
    a = np.array(rows)
    inside = (a[:, 0] > lo) & (a[:, 0] < hi)
    f, mag, theta = a[inside, 0], a[inside, 1], np.radians(a[inside, 2])
    order = np.argsort(f)
    z = mag[order] * np.exp(1j * theta[order])
    w = 2 * np.pi * f[order] * 1e3
    return w, z, start, fit


class Problem:
    def __init__(self, w, z, start):
        r1, l1, c1, c0 = start
        self.w, self.z, self.y = w, z, 1 / z
        # Scale of R1, ws, C1, C0: the start values.
        self.scale = np.array([r1, 1 / np.sqrt(l1 * c1), c1, c0])
        self.out = np.empty(2 * len(w))
        self.jac_out = np.empty((2 * len(w), 5))

    def unscaled(self, x):
        s = self.scale
        return x[0] * s[0], x[1] * s[1], x[2] * s[2], x[3] * s[3], x[4]

    def residuals(self, x):
        r1, ws, c1, c0, d = self.unscaled(x)
        w = self.w
        reactance = (w / (ws * ws) - 1 / w) / c1
        y = w * c0 * (d + 1j) + 1 / (r1 + 1j * reactance)
        r = (y - self.y) * self.z
        self.out[0::2] = r.real
        self.out[1::2] = r.imag
        return self.out

    def jacobian(self, x):
        r1, ws, c1, c0, d = self.unscaled(x)
        w, z, s = self.w, self.z, self.scale
        reactance = (w / (ws * ws) - 1 / w) / c1
        zm = r1 + 1j * reactance
        dydzm = -1 / (zm * zm) * z
        cols = (
            dydzm * s[0],
            dydzm * (-2j * w / (ws**3 * c1)) * s[1],
            dydzm * (-1j * reactance / c1) * s[2],
            w * (d + 1j) * z * s[3],
            w * c0 * z,
        )
        for k, col in enumerate(cols):
            self.jac_out[0::2, k] = col.real
            self.jac_out[1::2, k] = col.imag
        return self.jac_out


def fit(problem):
    x0 = np.array([1.0, 1.0, 1.0, 1.0, 0.0])
    return least_squares(problem.residuals, x0, jac=problem.jacobian, method="lm", x_scale="jac",
                         xtol=1e-12, ftol=1e-14, gtol=np.finfo(float).eps, max_nfev=400)


def main():
    tool = sys.argv[1] if len(sys.argv) > 1 else "build/default/bench/evaluation/fit_points"
    print("points  scipy lm median CPU ms/fit  runs  nfev  max rel. diff to FitBvd")
    for n in (401, 4000):
        w, z, start, ours = load(tool, n)
        problem = Problem(w, z, start)
        result = fit(problem)
        r1, ws, c1, c0, d = problem.unscaled(result.x)
        theirs = np.array([r1, 1 / (ws * ws * c1), c1, c0])
        diff = np.max(np.abs(theirs / np.array(ours[:4]) - 1))
        # Batches of fits; the median of the per-fit times of the batches.
        per_fit = []
        t0 = time.process_time()
        fit(problem)
        batch = max(1, int(0.02 / max(time.process_time() - t0, 1e-6)))
        spent = 0.0
        while spent < RUNS_BUDGET_S or len(per_fit) < 20:
            t0 = time.process_time()
            for _ in range(batch):
                fit(problem)
            dt = time.process_time() - t0
            spent += dt
            per_fit.append(dt / batch)
        print(f"{n:6d}  {1e3 * statistics.median(per_fit):26.3f}  {batch * len(per_fit):5d}  "
              f"{result.nfev:4d}  {diff:.1e} (tan delta {d:.6g} vs {ours[4]:.6g})")


if __name__ == "__main__":
    main()
