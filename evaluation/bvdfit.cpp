#include "evaluation/bvdfit.h"

#include "measurement/measurement.h"

#include <Eigen/Dense>
#include <unsupported/Eigen/LevenbergMarquardt>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>

namespace {

using Complex = std::complex<double>;
constexpr double kTwoPi = 2 * std::numbers::pi;

struct Sample {
    double W;    // angular frequency, 1/s
    double InvW; // 1 / W, kept: every evaluation of the circuit needs it
    Complex Z;   // measured impedance
    Complex Y;   // 1 / Z
};

// The circuit with the branch written through its series resonance:
// X = (w / ws^2 - 1 / w) / C1 = w L1 - 1 / (w C1).
struct Params {
    double R1, Ws, C1, C0;
    double D = 0; // loss tangent of C0
};

// a / b by Smith's method, the operations and roundings of the runtime's
// complex division (libgcc's __divdc3) for finite operands of ordinary size:
// the same quotient, bit for bit, without the call and the checks for
// infinities, NaN and extreme exponents on every point of every step.
// Inlined, as the admittance below, so that the parts of the quotient stay
// in registers: a complex returned from a call round-trips through memory.
[[gnu::always_inline]] inline Complex Divide(Complex a, Complex b) {
    const double ar = a.real(), ai = a.imag(), br = b.real(), bi = b.imag();
    if (std::abs(br) < std::abs(bi)) {
        const double ratio = br / bi;
        const double denom = br * ratio + bi;
        return {(ar * ratio + ai) / denom, (ai * ratio - ar) / denom};
    }
    const double ratio = bi / br;
    const double denom = bi * ratio + br;
    return {(ai * ratio + ar) / denom, (ai - ar * ratio) / denom};
}

// The reactance of the branch at the sample's frequency.
double Reactance(const Params& p, const Sample& s) {
    return (s.W / (p.Ws * p.Ws) - s.InvW) / p.C1;
}

[[gnu::always_inline]] inline Complex Admittance(const Params& p, const Sample& s) {
    return s.W * p.C0 * Complex(p.D, 1) + Divide(1.0, Complex(p.R1, Reactance(p, s)));
}

// The Householder reflectors of a QR factorisation: below the diagonal of
// column k the essential part of reflector k, and its coefficient tau.
struct QrReflectors {
    const Eigen::Ref<Eigen::MatrixXd>& Vectors;
    const Eigen::VectorXd& Tau;
};
class QTransposeTimes;

} // namespace

template <> struct Eigen::internal::traits<QTransposeTimes> { using ReturnType = Eigen::VectorXd; };

namespace {

// Q^T v, written straight into the vector it is assigned to: the stock
// product of a Householder sequence and a vector returns a new vector, and
// its application of each reflector to a single column copies the reflector.
class QTransposeTimes : public Eigen::ReturnByValue<QTransposeTimes> {
  public:
    QTransposeTimes(const QrReflectors& q, const Eigen::VectorXd& v) : q_(q), v_(v) {}
    // The reflectors H_0, H_1, ... in turn, each in the operations of
    // Eigen's MatrixBase::applyHouseholderOnTheLeft.
    template <typename Dest> void evalTo(Dest& dst) const {
        dst = v_;
        const Eigen::Index m = q_.Vectors.rows();
        for (Eigen::Index k = 0; k < q_.Tau.size(); ++k) {
            const double tau = q_.Tau[k];
            if (tau == 0) continue;
            const auto essential = q_.Vectors.col(k).tail(m - k - 1);
            auto bottom = dst.tail(m - k - 1);
            const double t = essential.cwiseProduct(bottom).sum() + dst[k];
            dst[k] -= tau * t;
            bottom -= tau * essential * t;
        }
    }
    Eigen::Index rows() const { return v_.size(); }
    Eigen::Index cols() const { return 1; }

  private:
    QrReflectors q_;
    const Eigen::VectorXd& v_;
};

// Q of the QR factorisation, as far as the solver uses it: Q^T v.
struct QFactor {
    QrReflectors Reflectors;
    struct Transposed {
        const QrReflectors& Reflectors;
        QTransposeTimes operator*(const Eigen::VectorXd& v) const { return {Reflectors, v}; }
    };
    Transposed adjoint() const { return {Reflectors}; }
};

// The QR factorisation of the Jacobian for each Levenberg-Marquardt step,
// done in the Jacobian's own storage (it is computed afresh at the next
// step) and handing out R as its n x n triangle only. The solver's stock QR
// copied the whole 2m x n Jacobian on every step and again for every trial
// of the damping: the same arithmetic, but most of the fit's time went to
// allocating and faulting in those copies.
class InPlaceQR {
  public:
    using MatrixType = Eigen::MatrixXd;
    using Scalar = double;
    using StorageIndex = int;

    explicit InPlaceQR(Eigen::MatrixXd& jacobian) : qr_(jacobian) {}
    Eigen::ComputationInfo info() const { return qr_.info(); }
    auto matrixR() const { return qr_.matrixR().topRows(qr_.cols()); }
    const auto& colsPermutation() const { return qr_.colsPermutation(); }
    QFactor matrixQ() const { return {{qr_.matrixQR(), qr_.hCoeffs()}}; }
    Eigen::Index rank() const { return qr_.rank(); }

  private:
    Eigen::ColPivHouseholderQR<Eigen::Ref<Eigen::MatrixXd>> qr_;
};

// Residuals of the complex admittance relative to the measured one,
// Y(fit) Z(measured) - 1, real and imaginary parts: every point weighs
// alike, so the antiresonance, where |Y| is small, counts as much as the
// resonance. The unknowns are scaled to the start values. Without the loss
// of C0 among the unknowns it is held at 0. The problem is bound before each
// solve, so that the solver driving this functor, and its buffers, can serve
// one fit after another.
struct AdmittanceFunctor {
    using Scalar = double;
    using InputType = Eigen::VectorXd;
    using ValueType = Eigen::VectorXd;
    using JacobianType = Eigen::MatrixXd;
    using QRSolver = InPlaceQR;

    void Bind(const std::vector<Sample>& samples, const Params& scale, bool withLoss) {
        samples_ = &samples;
        scale_ = scale;
        inputs_ = withLoss ? 5 : 4;
    }
    int inputs() const { return inputs_; }
    int values() const { return static_cast<int>(2 * samples_->size()); }

    Params Unscaled(const InputType& x) const {
        return {x[0] * scale_.R1, x[1] * scale_.Ws, x[2] * scale_.C1, x[3] * scale_.C0,
                x.size() > 4 ? x[4] : 0.0};
    }

    int operator()(const InputType& x, ValueType& fvec) const {
        const Params p = Unscaled(x);
        const std::vector<Sample>& samples = *samples_;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const Complex r = (Admittance(p, samples[i]) - samples[i].Y) * samples[i].Z;
            fvec[2 * i] = r.real();
            fvec[2 * i + 1] = r.imag();
        }
        return 0;
    }

    int df(const InputType& x, JacobianType& jac) const {
        const Params p = Unscaled(x);
        const std::vector<Sample>& samples = *samples_;
        for (std::size_t i = 0; i < samples.size(); ++i) {
            const double w = samples[i].W;
            const double reactance = Reactance(p, samples[i]);
            const Complex zm(p.R1, reactance);
            const Complex dYdZm = Divide(-1.0, zm * zm) * samples[i].Z;
            const Complex d[5] = {
                dYdZm * scale_.R1,                                                    // R1
                dYdZm * Complex(0, -2 * w / (p.Ws * p.Ws * p.Ws * p.C1)) * scale_.Ws, // ws
                dYdZm * Complex(0, -reactance / p.C1) * scale_.C1,                    // C1
                w * Complex(p.D, 1) * samples[i].Z * scale_.C0,                       // C0
                w * p.C0 * samples[i].Z,                                              // D
            };
            for (int k = 0; k < inputs(); ++k) {
                jac(2 * i, k) = d[k].real();
                jac(2 * i + 1, k) = d[k].imag();
            }
        }
        return 0;
    }

  private:
    const std::vector<Sample>* samples_ = nullptr;
    Params scale_{};
    int inputs_ = 0;
};

// The points inside the window, by frequency, into samples.
void SamplesInWindow(std::span<const TFastPoint> absZ, std::span<const TFastPoint> thetaDeg, double fromKHz,
                     double toKHz, std::vector<Sample>& samples) {
    if (absZ.size() != thetaDeg.size()) throw BvdFitRefused(kBvdMismatch);
    samples.clear();
    for (std::size_t i = 0; i < absZ.size(); ++i) {
        const double f = absZ[i].X;
        if (!(f > fromKHz && f < toKHz)) continue;
        if (thetaDeg[i].X != f) throw BvdFitRefused(kBvdMismatch);
        const double mag = absZ[i].Y;
        const double theta = thetaDeg[i].Y * std::numbers::pi / 180;
        if (!(mag > 0) || !std::isfinite(mag) || !std::isfinite(theta) || !(f > 0)) continue;
        const Complex z = std::polar(mag, theta);
        const double w = kTwoPi * f * 1e3;
        samples.push_back({w, 1 / w, z, Divide(1.0, z)});
    }
    // Points in strictly rising order, as they mostly come, need no sort.
    const auto notRising = [](const Sample& a, const Sample& b) { return !(a.W < b.W); };
    if (std::adjacent_find(samples.begin(), samples.end(), notRising) != samples.end())
        std::sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) { return a.W < b.W; });
}

// The closed-form start: fs at the conductance maximum, fp at the resistance
// maximum above it, C0 from the susceptance at the window edge farthest from
// the mode (corrected for the branch there), R1 = 1 / Gmax,
// C1 = C0 (fp^2 - fs^2) / fs^2, L1 = 1 / (ws^2 C1).
Params StartValues(const std::vector<Sample>& s, std::size_t& iG) {
    const std::size_t n = s.size();
    iG = 0;
    for (std::size_t i = 1; i < n; ++i)
        if (s[i].Y.real() > s[iG].Y.real()) iG = i;
    const double gMax = s[iG].Y.real();
    // A peak: inside the window, standing clearly above both edges.
    if (iG == 0 || iG + 1 == n || !(gMax > 2 * s.front().Y.real()) || !(gMax > 2 * s.back().Y.real()))
        throw BvdFitRefused(kBvdNoResonance);
    std::size_t iR = iG;
    for (std::size_t i = iG + 1; i < n; ++i)
        if (s[i].Z.real() > s[iR].Z.real()) iR = i;
    if (iR == iG || iR + 1 == n) throw BvdFitRefused(kBvdNoResonance);

    const double ws = s[iG].W, wp = s[iR].W;
    const double r = (wp * wp - ws * ws) / (ws * ws); // C1 / C0
    const Sample& edge = std::log(s.back().W / ws) > std::log(ws / s.front().W) ? s.back() : s.front();
    const double cEdge = edge.Y.imag() / edge.W;
    const double branchFactor = 1 + r / (1 - (edge.W / ws) * (edge.W / ws));
    const double c0 = branchFactor > 0.2 ? cEdge / branchFactor : cEdge;
    if (!(c0 > 0) || !(r > 0)) throw BvdFitRefused(kBvdNoResonance);
    return {1 / gMax, ws, c0 * r, c0};
}

BvdCircuit CircuitOf(const Params& p) {
    return {p.R1, 1 / (p.Ws * p.Ws * p.C1), p.C1, p.C0, p.D};
}

// |Z| of the circuit at f, for the search of its extremes.
double AbsZ(const BvdCircuit& c, double f) {
    return std::abs(BvdImpedance(c, f));
}

// The extreme of |Z| (sign +1: maximum, -1: minimum) in [lo, hi] by a scan
// and a golden-section refinement around the best scanned point.
double Extreme(const BvdCircuit& c, double lo, double hi, double sign) {
    constexpr int kScan = 400;
    const double step = (hi - lo) / kScan;
    int best = 0;
    double bestValue = sign * AbsZ(c, lo + best * step);
    for (int i = 1; i <= kScan; ++i)
        if (const double v = sign * AbsZ(c, lo + i * step); v > bestValue) {
            best = i;
            bestValue = v;
        }
    double a = lo + std::max(best - 1, 0) * step, b = lo + std::min(best + 1, kScan) * step;
    const double g = (std::sqrt(5.0) - 1) / 2;
    double x1 = b - g * (b - a), x2 = a + g * (b - a);
    double f1 = sign * AbsZ(c, x1), f2 = sign * AbsZ(c, x2);
    for (int i = 0; i < 100 && b - a > 1e-13 * b; ++i) {
        if (f1 > f2) {
            b = x2;
            x2 = x1;
            f2 = f1;
            x1 = b - g * (b - a);
            f1 = sign * AbsZ(c, x1);
        } else {
            a = x1;
            x1 = x2;
            f1 = f2;
            x2 = a + g * (b - a);
            f2 = sign * AbsZ(c, x2);
        }
    }
    return 0.5 * (a + b);
}

// fs over the distance of the two half-power points of the measured
// conductance peak, linearly interpolated between the points.
std::optional<double> BandwidthQ(const std::vector<Sample>& s, std::size_t iG, double fsHz) {
    const double half = s[iG].Y.real() / 2;
    auto crossing = [&](std::size_t i, std::size_t j) {
        const double gi = s[i].Y.real(), gj = s[j].Y.real();
        return (s[i].W + (half - gi) / (gj - gi) * (s[j].W - s[i].W)) / kTwoPi;
    };
    std::optional<double> lo, hi;
    for (std::size_t i = iG; i > 0; --i)
        if (s[i - 1].Y.real() <= half) {
            lo = crossing(i - 1, i);
            break;
        }
    for (std::size_t i = iG; i + 1 < s.size(); ++i)
        if (s[i + 1].Y.real() <= half) {
            hi = crossing(i, i + 1);
            break;
        }
    if (!lo || !hi || !(*hi > *lo)) return std::nullopt;
    return fsHz / (*hi - *lo);
}

bool Usable(const Params& p) {
    return std::isfinite(p.R1) && std::isfinite(p.Ws) && std::isfinite(p.C1) && std::isfinite(p.C0) &&
           std::isfinite(p.D) && p.R1 > 0 && p.Ws > 0 && p.C1 > 0 && p.C0 > 0;
}
struct LeastSquares {
    Params P;
    bool Converged = false;
    int Evaluations = 0;
};

// A Levenberg-Marquardt solver with its functor. The solver keeps its 2m x n
// Jacobian and its vectors of 2m residuals between solves: a solve of the
// same size as the one before allocates none of them again.
struct Solver {
    Solver() = default;
    Solver(const Solver&) = delete; // the solver refers to its own functor
    Solver& operator=(const Solver&) = delete;

    AdmittanceFunctor Functor;
    Eigen::LevenbergMarquardt<AdmittanceFunctor> Lm{Functor};
};

// The memory of the fits on one thread, kept from one fit to the next: the
// window's samples and a solver each for the fit with and without the loss
// of C0 (their Jacobians differ in width). A fit of thousands of points
// spends much of its time faulting in fresh pages where this memory is given
// back and taken again. Memory beyond kKeptSamples points is given back.
struct Workspace {
    std::vector<Sample> Samples;
    Solver WithLoss, Lossless;
};
constexpr std::size_t kKeptSamples = 1 << 16; // about 10 MB

// Levenberg-Marquardt from the start values, with or without the loss of C0
// (starting at 0) among the unknowns.
LeastSquares Solve(Solver& solver, const std::vector<Sample>& samples, const Params& start, bool withLoss) {
    solver.Functor.Bind(samples, start, withLoss);
    Eigen::LevenbergMarquardt<AdmittanceFunctor>& lm = solver.Lm;
    lm.setMaxfev(400);
    lm.setXtol(1e-12);
    lm.setFtol(1e-14);
    Eigen::VectorXd x = Eigen::VectorXd::Ones(solver.Functor.inputs());
    if (withLoss) x[4] = 0;
    const auto status = lm.minimize(x);
    LeastSquares r;
    r.P = solver.Functor.Unscaled(x);
    r.Converged = status != Eigen::LevenbergMarquardtSpace::ImproperInputParameters &&
                  status != Eigen::LevenbergMarquardtSpace::TooManyFunctionEvaluation;
    r.Evaluations = static_cast<int>(lm.nfev());
    return r;
}

} // namespace

std::complex<double> BvdImpedance(const BvdCircuit& c, double fHz) {
    const double w = kTwoPi * fHz;
    const Complex y =
        w * c.C0 * Complex(c.TanDelta, 1) + Divide(1.0, Complex(c.R1, w * c.L1 - 1 / (w * c.C1)));
    return Divide(1.0, y);
}

namespace {

BvdFit Fit(Workspace& work, std::span<const TFastPoint> absZ, std::span<const TFastPoint> thetaDeg,
           const BvdFitRequest& request) {
    std::vector<Sample>& samples = work.Samples;
    SamplesInWindow(absZ, thetaDeg, request.FromKHz, request.ToKHz, samples);
    if (static_cast<int>(samples.size()) < kBvdMinPoints) throw BvdFitRefused(kBvdTooFewPoints);
    std::size_t iG = 0;
    const Params start = StartValues(samples, iG);

    // A loss is never negative: where the free fit gives C0 a negative loss,
    // the best fit with a lossless C0 is the answer.
    LeastSquares solved = Solve(work.WithLoss, samples, start, true);
    if (solved.P.D < 0) solved = Solve(work.Lossless, samples, start, false);
    const Params& p = solved.P;
    if (!solved.Converged || !Usable(p)) throw BvdFitRefused(kBvdNoConvergence);

    BvdFit fit;
    fit.Circuit = CircuitOf(p);
    fit.Start = CircuitOf(start);
    fit.Points = static_cast<int>(samples.size());
    fit.Evaluations = solved.Evaluations;
    const double fs = p.Ws / kTwoPi;
    const double fp = fs * std::sqrt(1 + p.C1 / p.C0);
    fit.FsKHz = fs / 1e3;
    fit.FpKHz = fp / 1e3;
    fit.QmModel = 1 / (p.Ws * p.R1 * p.C1);

    // The extremes of |Z| lie within a few bandwidths of fs and fp.
    const double reach = 5 * fs / fit.QmModel;
    const double mid = std::sqrt(fs * fp);
    const double fm = Extreme(fit.Circuit, std::max(fs - reach, 0.5 * fs), mid, -1);
    const double fn = Extreme(fit.Circuit, mid, fp + reach, +1);
    fit.FmKHz = fm / 1e3;
    fit.FnKHz = fn / 1e3;
    fit.ZmOhm = AbsZ(fit.Circuit, fm);
    fit.ZnOhm = AbsZ(fit.Circuit, fn);
    fit.QmBandwidth = BandwidthQ(samples, iG, fs);

    fit.KEffPercent = 100 * std::sqrt(1 - (fs / fp) * (fs / fp));
    const std::optional<double> k = request.Mode == VibrationMode::kp
                                        ? PlanarCouplingBessel(fs, fp, request.Poisson)
                                        : ModeCouplingFactor(fs, fp, request.Mode);
    if (k) fit.KModePercent = 100 * *k;
    if (request.Mode == VibrationMode::kp)
        if (const auto approx = ModeCouplingFactor(fs, fp, VibrationMode::kp))
            fit.KpApproxPercent = 100 * *approx;

    double num = 0, den = 0;
    for (const Sample& s : samples) {
        num += std::norm(Admittance(p, s) - s.Y);
        den += std::norm(s.Y);
    }
    fit.RelativeRms = std::sqrt(num / den);
    if (!std::isfinite(fit.FmKHz) || !std::isfinite(fit.FnKHz) || !std::isfinite(fit.RelativeRms))
        throw BvdFitRefused(kBvdNoConvergence);
    return fit;
}

} // namespace

BvdFit FitBvd(std::span<const TFastPoint> absZ, std::span<const TFastPoint> thetaDeg,
              const BvdFitRequest& request) {
    thread_local std::unique_ptr<Workspace> kept;
    if (!kept) kept = std::make_unique<Workspace>();
    // A window of more than kKeptSamples points gives its memory back when
    // its fit ends, with a result or a refusal.
    struct Release {
        std::unique_ptr<Workspace>& Kept;
        ~Release() {
            if (Kept->Samples.capacity() > kKeptSamples) Kept.reset();
        }
    } release{kept};
    return Fit(*kept, absZ, thetaDeg, request);
}

BvdFit FitBvd(const Measurement& m, const BvdFitRequest& request) {
    std::vector<TFastPoint> z, theta;
    z.reserve(m.Spectrum.size());
    theta.reserve(m.Spectrum.size());
    for (const SpectrumPoint& p : m.Spectrum) {
        z.push_back({p.FrequencyKHz, p.ZOhm});
        theta.push_back({p.FrequencyKHz, p.ThetaDeg});
    }
    return FitBvd(z, theta, request);
}

BvdCurve BvdCurvePoints(const BvdCircuit& c, double fromKHz, double toKHz, int n) {
    BvdCurve curve;
    curve.AbsZ.reserve(n);
    curve.ThetaDeg.reserve(n);
    for (int i = 0; i < n; ++i) {
        const double f = n > 1 ? fromKHz + (toKHz - fromKHz) * i / (n - 1) : fromKHz;
        const Complex z = BvdImpedance(c, f * 1e3);
        curve.AbsZ.push_back({f, std::abs(z)});
        curve.ThetaDeg.push_back({f, std::arg(z) * 180 / std::numbers::pi});
    }
    return curve;
}
