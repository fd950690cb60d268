/*
 * Fits a minimum-phase digital filter to the analog bell's magnitude and splits it into biquads.
 * design() samples the prototype's log magnitude on 2049 bins from DC to Nyquist and turns it into
 * a complex minimum-phase target through the real cepstrum. It then solves a weighted linear
 * least-squares problem for a numerator and denominator of order 8 or 12 by Givens rotations,
 * reweighting by the last denominator between up to four solves. The last stable solution is
 * factored into biquads by root finding and conjugate pairing, then rejected if a pole lies too
 * near the unit circle or the cascade strays too far from the prototype. The QR state (r, rhs,
 * rowSet), the FFT buffers and the weights are members shared by the steps of one design.
 */
#include "dsp/MatchedBellDesigner.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr double pi = 3.14159265358979323846;
constexpr double maxBandwidthRadians = 2.9845130209103035; // 0.95 pi, as in the bilinear design
constexpr double minQ = 0.1;
constexpr double minFrequencyHz = 1.0;
constexpr double infiniteDistance = 1e12;
constexpr double minTargetMagnitude = 1e-9;

constexpr int smallOrderLimit = 4; // orders up to this fit with 8 poles, higher ones with 12
constexpr int smallFitOrder = 8;
constexpr int largeFitOrder = 12;
constexpr double dcWeightScale = 3.0;
constexpr double minDiagonal = 1e-14;
// The denominator is rejected when any reflection coefficient reaches this magnitude; each
// biquad's poles are later held below 0.999 as well.
constexpr double maxReflection = 0.9995;
// Solves in all: the first with every weight 1, each later one weighted by the previous accepted
// denominator.
constexpr int acceptedSolves = 4;
constexpr double minDenominator = 1e-6;
// Weight used where |A| falls below minDenominator, in place of 1 / |A|.
constexpr double maxWeight = 1e6;
constexpr double maxPoleRadius = 0.999;

constexpr double rootStartRadius = 0.7;
constexpr double rootStartPhase = 0.5;
constexpr double rootTolerance = 1e-12;
constexpr int maxRootSweeps = 200;
// Both pairing tolerances scale with |root| + 1, so near zero they act as absolute ones.
constexpr double realRootTolerance = 1e-7;
constexpr double conjugateTolerance = 0.001;

// The fit is checked on the 96 log-spaced frequencies, on a dense log grid, and densely across
// the bell itself, so that a narrow bell cannot hide an error between check points.
constexpr int coarseCheckPoints = 96;
constexpr int denseCheckPoints = 2048;
constexpr int bellCheckPoints = 512;
constexpr double bellCheckBandwidths = 4.0;
constexpr double minMagnitude = 1e-12;

const char* const reasonSingular = "qr-singular";
const char* const reasonUnstable = "unstable-pole";
const char* const reasonPairing = "pairing";
const char* const reasonFit = "fit-not-better";

/** z^2 + c1 z + c2 factors of a root set; returns their number, or -1 when roots do not pair. */
class QuadExtractor
{
public:
    // Complex roots pair with the unused root nearest their conjugate and give c1 = -2 Re, c2 =
    // |root|^2 from the first root alone. Real roots are sorted and paired with their neighbours
    // after all complex pairs, so quads come out complex first. Fails with -1 when a complex root
    // has no partner within tolerance or the real count is odd. Example: roots 0.5 ± 0.3j, 0.2 and
    // 0.4 give (-1.0, 0.34), then (-0.6, 0.08).
    static int run (std::complex<double>* roots, int n, double* c1, double* c2) noexcept
    {
        std::array<bool, 16> used {};
        std::array<double, 16> reals {};
        int numReals = 0, numQuads = 0;

        for (int i = 0; i < n; ++i)
        {
            if (used[static_cast<size_t> (i)])
                continue;

            used[static_cast<size_t> (i)] = true;
            const auto root = roots[i];

            // A root whose imaginary part is within 1e-7 of its size plus one counts as real and
            // waits for the sort below.
            if (std::abs (root.imag()) <= realRootTolerance * (std::abs (root.real()) + 1.0))
            {
                reals[static_cast<size_t> (numReals++)] = root.real();
                continue;
            }

            int nearest = -1;
            double nearestDistance = 0.0;

            for (int j = 0; j < n; ++j)
            {
                if (used[static_cast<size_t> (j)])
                    continue;

                const double distance = std::abs (roots[j] - std::conj (root));

                if (nearest < 0 || distance < nearestDistance)
                {
                    nearest = j;
                    nearestDistance = distance;
                }
            }

            // The negated comparison also rejects a NaN distance.
            if (nearest < 0 || ! (nearestDistance <= conjugateTolerance * (std::abs (root) + 1.0)))
                return -1;

            used[static_cast<size_t> (nearest)] = true;
            c1[numQuads] = -2.0 * root.real();
            c2[numQuads] = std::norm (root);
            ++numQuads;
        }

        if (numReals % 2 != 0)
            return -1;

        std::sort (reals.begin(), reals.begin() + numReals);

        for (int i = 0; i < numReals; i += 2)
        {
            const double ra = reals[static_cast<size_t> (i)], rb = reals[static_cast<size_t> (i + 1)];
            c1[numQuads] = -(ra + rb);
            c2[numQuads] = ra * rb;
            ++numQuads;
        }

        return numQuads;
    }
};

/** Step-down (Schur-Cohn) test: every reflection coefficient of 1 + a1 z^-1 + ... below the limit. */
bool isStable (const double* a, int order) noexcept
{
    // Holds a monic polynomial of order up to 12; p[0] is 1.
    std::array<double, 13> p {};
    std::copy (a, a + order + 1, p.begin());

    // Each step takes the last coefficient as k and lowers the order by one. Example: a1 = -1.6,
    // a2 = 0.81 gives k = 0.81, then a1' = (-1.6 + 0.81 * 1.6) / (1 - 0.6561) = -0.884 as the next
    // k: both below the limit, so stable.
    for (int i = order; i >= 1; --i)
    {
        const double k = p[static_cast<size_t> (i)];

        // Negated so a NaN coefficient fails; passing also keeps 1 - k^2 positive for the division
        // below.
        if (! (std::abs (k) < maxReflection))
            return false;

        std::array<double, 13> next = p;

        for (int j = 1; j < i; ++j)
            next[static_cast<size_t> (j)] = (p[static_cast<size_t> (j)] - k * p[static_cast<size_t> (i - j)]) / (1.0 - k * k);

        p = next;
    }

    return true;
}

// Largest pole magnitude: real roots directly, a complex pair from a2, their product. Example: a1
// = -1.6, a2 = 0.81 has disc -0.68 and radius 0.9.
double poleRadius (const MatchedBellDesigner::Biquad& q) noexcept
{
    const double disc = q.a1 * q.a1 - 4.0 * q.a2;

    if (disc >= 0.0)
    {
        const double root = std::sqrt (disc);
        return std::max (std::abs ((-q.a1 - root) / 2.0), std::abs ((-q.a1 + root) / 2.0));
    }

    return std::sqrt (q.a2);
}
} // namespace

// Sizes every scratch buffer once: fftIn, fftOut and cepstrum to 4096 points, the per-bin arrays
// to 2049.
MatchedBellDesigner::MatchedBellDesigner()
    : fftIn (fftSize), fftOut (fftSize), targetMagnitude (numBins), cepstrum (fftSize), weights (numBins), target (numBins)
{
}

double MatchedBellDesigner::analogMagnitude (double f, double sampleRate, double f0, double q, float gainDb, int order) noexcept
{
    const double qc = std::max (q, minQ);
    // The bandwidth f0 / Q in radians is capped at 0.95 pi and Q recomputed from it. Example: at
    // 48 kHz, f0 = 20 kHz and Q = 0.5 ask 5.24 rad, capped to 2.98, for an effective Q of about
    // 0.88.
    const double bandwidth = std::min (2.0 * pi * (f0 / qc) / sampleRate, maxBandwidthRadians);
    const double qe = std::max (2.0 * pi * f0 / (bandwidth * sampleRate), minQ);

    const double g = std::pow (10.0, std::abs (static_cast<double> (gainDb)) / 20.0);
    const double gb2 = std::pow (std::sqrt (g), 2.0);
    // gb2 works out to g and so does epsilon2, putting the band edges (x = 1) at sqrt(g), half the
    // gain in dB: a 6 dB boost is 3 dB there.
    const double epsilon2 = (g * g - gb2) / (gb2 - 1.0);

    const double w = 2.0 * pi * std::max (f, minFrequencyHz);
    const double w0 = 2.0 * pi * f0;
    // x is 0 at f0, where h = g, and grows on both sides, where h tends to 1; the order sets the
    // slope through x^(2N). Flooring f at 1 Hz keeps w nonzero at DC.
    double x = std::abs ((w * w - w0 * w0) / ((w0 / qe) * w));

    if (std::isinf (x))
        x = infiniteDistance;

    const double t = epsilon2 * std::pow (x, 2.0 * order);
    const double h = std::sqrt ((g * g + t) / (t + 1.0));
    // A cut is the reciprocal of the boost of the same size.
    return gainDb < 0.0f ? 1.0 / h : h;
}

void MatchedBellDesigner::buildTarget (double sampleRate, double f0, double q, float gainDb, int order) noexcept
{
    for (int k = 0; k < numBins; ++k)
    {
        // Bin k lies at k / 2048 of Nyquist.
        const double f = static_cast<double> (k) / (numBins - 1) * sampleRate / 2.0;
        // Floored before the log so a near-zero magnitude gives no -infinity.
        targetMagnitude[static_cast<size_t> (k)] = std::log (std::max (analogMagnitude (f, sampleRate, f0, q, gainDb, order), minTargetMagnitude));
    }

    // Minimum phase through the real cepstrum: transform the even log magnitude, fold the
    // cepstrum onto positive quefrencies, transform back and exponentiate.
    for (int k = 0; k < fftSize; ++k)
    {
        // Mirrors bins 1..2047 into the upper half, making the log magnitude even so its transform
        // is real.
        const int bin = k < numBins ? k : fftSize - k;
        fftIn[static_cast<size_t> (k)] = { static_cast<float> (targetMagnitude[static_cast<size_t> (bin)]), 0.0f };
    }

    fft.perform (fftIn.data(), fftOut.data(), false);

    const double scale = 1.0 / fftSize;

    for (int n = 0; n < fftSize; ++n)
    {
        // For the even input this forward transform is the real cepstrum times fftSize, which
        // scale removes.
        const double p = fftOut[static_cast<size_t> (n)].real();
        double c = 0.0;

        // Folding keeps quefrencies 0 and N/2 once, doubles 1..2047 and zeroes the rest, making
        // the cepstrum causal and the spectrum minimum phase.
        if (n == 0 || n == fftSize / 2)
            c = p * scale;
        else if (n < fftSize / 2)
            c = 2.0 * p * scale;

        cepstrum[static_cast<size_t> (n)] = c;
        fftIn[static_cast<size_t> (n)] = { static_cast<float> (c), 0.0f };
    }

    // This transform gives the log magnitude plus the minimum phase; exp turns each of the first
    // 2049 bins into the complex target.
    fft.perform (fftIn.data(), fftOut.data(), false);

    for (int k = 0; k < numBins; ++k)
    {
        const auto v = fftOut[static_cast<size_t> (k)];
        target[static_cast<size_t> (k)] = std::exp (std::complex<double> (v.real(), v.imag()));
    }
}

namespace
{
/** Givens rotation that zeroes x[i] against rRow[i], carrying the right-hand sides along
    (values here are far from overflow, so the plain root is safe and much cheaper than hypot). */
inline void rotateInto (double* __restrict rRow, double& rRhs, double* __restrict x, double& value, int i, int unknowns) noexcept
{
    // Callers rotate only when x[i] is nonzero, so rho is never zero; rRow[i] becomes rho and x[i]
    // zero up to rounding.
    const double rho = std::sqrt (rRow[i] * rRow[i] + x[i] * x[i]);
    const double c = rRow[i] / rho;
    const double s = x[i] / rho;

    for (int j = i; j < unknowns; ++j)
    {
        const double top = c * rRow[j] + s * x[j];
        x[j] = -s * rRow[j] + c * x[j];
        rRow[j] = top;
    }

    const double top = c * rRhs + s * value;
    value = -s * rRhs + c * value;
    rRhs = top;
}
} // namespace

// Folds one equation into the upper-triangular R column by column: a zero entry needs no rotation,
// and the first column whose R row is still empty takes the rest of the row as that row, with
// value as its rhs. A row that rotates down to all zeros leaves R unchanged. Example: with R empty
// the first row becomes R row 0; a second row with a nonzero first entry is rotated against it
// and, if column 1 is then nonzero, becomes R row 1.
void MatchedBellDesigner::fold (const double* row, double value, int unknowns) noexcept
{
    std::array<double, maxUnknowns> x {};
    std::copy (row, row + unknowns, x.begin());

    for (int i = 0; i < unknowns; ++i)
    {
        const auto ii = static_cast<size_t> (i);

        if (x[ii] == 0.0)
            continue;

        if (! rowSet[ii])
        {
            std::copy (x.begin() + i, x.begin() + unknowns, r[ii].begin() + i);
            rhs[ii] = value;
            rowSet[ii] = true;
            return;
        }

        rotateInto (r[ii].data(), rhs[ii], x.data(), value, i, unknowns);
    }
}

void MatchedBellDesigner::foldBatch (FoldRows& rows, std::array<double, foldBatchRows>& values, int count, int unknowns) noexcept
{
    // Until R is full a row may end up as one of its rows: those go in one at a time.
    if (! std::all_of (rowSet.begin(), rowSet.begin() + unknowns, [] (bool set) { return set; }))
    {
        for (int b = 0; b < count; ++b)
            fold (rows[static_cast<size_t> (b)].data(), values[static_cast<size_t> (b)], unknowns);

        return;
    }

    // Row b at level i needs only R's row i as rows 0..b-1 left it at level i, so this order
    // does the same operations on the same values as folding the rows one after another.
    for (int i = 0; i < unknowns; ++i)
    {
        const auto ii = static_cast<size_t> (i);

        for (int b = 0; b < count; ++b)
        {
            auto& x = rows[static_cast<size_t> (b)];

            // A zero entry skips the rotation exactly as fold() does, keeping the bits equal.
            if (x[ii] != 0.0)
                rotateInto (r[ii].data(), rhs[ii], x.data(), values[static_cast<size_t> (b)], i, unknowns);
        }
    }
}

// Folds two rows per bin (real and imaginary parts), four to a batch, so all 2049 bins give 4098
// equations, then back-substitutes. Example: order 8 has 17 unknowns.
bool MatchedBellDesigner::solve (int order, double* solution) noexcept
{
    const int unknowns = 2 * order + 1;

    // R, rhs and rowSet still hold the previous solve and must be cleared first.
    for (auto& row : r)
        row.fill (0.0);

    rhs.fill (0.0);
    rowSet.fill (false);

    FoldRows rows {};
    std::array<double, foldBatchRows> values {};
    int pending = 0;

    // Unknowns: b0..bM, then a1..aM. Per bin: B(e^jw) - T (A(e^jw) - 1) = T, weighted.
    for (int k = 0; k < numBins; ++k)
    {
        const double w = pi * k / (numBins - 1);
        // DC counts three times as much as any other bin.
        const double weight = weights[static_cast<size_t> (k)] * (k == 0 ? dcWeightScale : 1.0);
        const auto t = target[static_cast<size_t> (k)];

        const auto step = std::polar (1.0, -w);
        std::complex<double> e (1.0, 0.0); // e^(-j w i), advanced by one rotation per i

        // Every column below unknowns is rewritten for each bin, so what folding left in a reused
        // row does no harm.
        auto& re = rows[static_cast<size_t> (pending)];
        auto& im = rows[static_cast<size_t> (pending + 1)];

        for (int i = 0; i <= order; ++i, e *= step)
        {
            re[static_cast<size_t> (i)] = weight * e.real();
            im[static_cast<size_t> (i)] = weight * e.imag();

            if (i > 0)
            {
                const auto ta = -t * e;
                re[static_cast<size_t> (order + i)] = weight * ta.real();
                im[static_cast<size_t> (order + i)] = weight * ta.imag();
            }
        }

        values[static_cast<size_t> (pending)] = weight * t.real();
        values[static_cast<size_t> (pending + 1)] = weight * t.imag();
        pending += 2;

        // Flushes on four rows or the last bin; with 2049 bins the last batch holds bin 2048's two
        // rows alone.
        if (pending == foldBatchRows || k == numBins - 1)
        {
            foldBatch (rows, values, pending, unknowns);
            pending = 0;
        }
    }

    // An R row never set, or a diagonal below 1e-14 or NaN, means dependent columns; the back
    // substitution would divide by it.
    for (int i = 0; i < unknowns; ++i)
        if (! rowSet[static_cast<size_t> (i)] || ! (std::abs (r[static_cast<size_t> (i)][static_cast<size_t> (i)]) >= minDiagonal))
            return false;

    // solution[i] = (rhs[i] - sum over j > i of R[i][j] solution[j]) / R[i][i], from the last
    // unknown up.
    for (int i = unknowns - 1; i >= 0; --i)
    {
        const auto ii = static_cast<size_t> (i);
        double sum = rhs[ii];

        for (int j = i + 1; j < unknowns; ++j)
            sum -= r[ii][static_cast<size_t> (j)] * solution[j];

        solution[i] = sum / r[ii][ii];
    }

    return true;
}

// At f = 0, z1 = 1 and each biquad contributes |b0 + b1 + b2| / |1 + a1 + a2|.
double MatchedBellDesigner::cascadeMagnitude (const Biquad* biquads, int count, double f, double sampleRate) noexcept
{
    const auto z1 = std::polar (1.0, -2.0 * pi * f / sampleRate);
    const auto z2 = z1 * z1;
    double magnitude = 1.0;

    for (int i = 0; i < count; ++i)
    {
        const auto& q = biquads[i];
        magnitude *= std::abs ((q.b0 + q.b1 * z1 + q.b2 * z2) / (1.0 + q.a1 * z1 + q.a2 * z2));
    }

    return magnitude;
}

// The worst absolute dB difference over three sets of frequencies between 40 Hz and 0.45 fs; a
// non-finite error makes the result infinite, which std::max then keeps.
double MatchedBellDesigner::fitError (const std::array<Biquad, maxBiquads>& biquads, int count, double sampleRate, double f0, double q,
                                      float gainDb, int order) const noexcept
{
    const double lowest = minCheckHz;
    const double highest = maxCheckRatio * sampleRate;
    double worst = 0.0;

    const auto check = [&] (double f) {
        const double want = analogMagnitude (f, sampleRate, f0, q, gainDb, order);
        // Flooring the cascade at 1e-12 turns a deep notch into a large finite error instead of a
        // division by zero.
        const double have = std::max (cascadeMagnitude (biquads.data(), count, f, sampleRate), minMagnitude);
        const double error = std::abs (20.0 * std::log10 (want / have));
        worst = std::isfinite (error) ? std::max (worst, error) : std::numeric_limits<double>::infinity();
    };

    for (int l = 0; l < coarseCheckPoints; ++l)
        check (lowest * std::pow (highest / lowest, static_cast<double> (l) / (coarseCheckPoints - 1)));

    for (int l = 0; l < denseCheckPoints; ++l)
        check (lowest * std::pow (highest / lowest, static_cast<double> (l) / (denseCheckPoints - 1)));

    // Example: f0 = 1 kHz and Q = 2 give a span of 2 kHz, so points run linearly from 40 Hz
    // (clamped) to 3 kHz.
    const double span = bellCheckBandwidths * f0 / std::max (q, minQ);
    const double from = std::clamp (f0 - span, lowest, highest), to = std::clamp (f0 + span, lowest, highest);

    for (int l = 0; l < bellCheckPoints; ++l)
        check (from + (to - from) * l / (bellCheckPoints - 1));

    return worst;
}

MatchedDesignResult MatchedBellDesigner::design (double sampleRate, double f0, double q, float gainDb, int order) noexcept
{
    MatchedDesignResult result;
    // The fit order is 8 for bell orders up to 4 and 12 above; the bell's own order only shapes
    // the target. A failed first solve returns at once with its reason, while a later failure
    // keeps the last accepted solution.
    const int m = order <= smallOrderLimit ? smallFitOrder : largeFitOrder;
    const int unknowns = 2 * m + 1;

    buildTarget (sampleRate, f0, q, gainDb, order);
    // Reset for each design, since the previous one left its reweighting here.
    std::fill (weights.begin(), weights.end(), 1.0);

    std::array<double, maxUnknowns> accepted {}, trial {};
    std::array<double, maxOrder + 1> denominator {};

    for (int solves = 0; solves < acceptedSolves; ++solves)
    {
        const bool first = solves == 0;

        if (! solve (m, trial.data()))
        {
            if (first)
            {
                result.reason = reasonSingular;
                return result;
            }

            break;
        }

        denominator[0] = 1.0;
        // The denominator is 1 followed by trial's a1..aM, stored at indices m + 1..2m.
        std::copy (trial.begin() + m + 1, trial.begin() + unknowns, denominator.begin() + 1);

        if (! isStable (denominator.data(), m))
        {
            if (first)
            {
                result.reason = reasonUnstable;
                return result;
            }

            break;
        }

        accepted = trial;

        // The last solve needs no reweighting.
        if (solves + 1 == acceptedSolves)
            break;

        // Reweight by 1 / |A| so the equation error approaches the output error.
        for (int k = 0; k < numBins; ++k)
        {
            const double w = pi * k / (numBins - 1);
            std::complex<double> a (1.0, 0.0);

            for (int i = 1; i <= m; ++i)
                a += accepted[static_cast<size_t> (m + i)] * std::polar (1.0, -w * i);

            const double magnitude = std::abs (a);
            // Example: |A| = 0.5 gives weight 2; below 1e-6 the weight is capped at 1e6.
            weights[static_cast<size_t> (k)] = magnitude < minDenominator ? maxWeight : 1.0 / magnitude;
        }
    }

    denominator[0] = 1.0;
    std::copy (accepted.begin() + m + 1, accepted.begin() + unknowns, denominator.begin() + 1);

    const int count = pairIntoBiquads (accepted.data(), denominator.data(), m, result.biquads);

    if (count == 0)
    {
        result.reason = reasonPairing;
        return result;
    }

    // Set before the checks below, so a result rejected as unstable or a poor fit still carries
    // its biquads.
    result.count = count;

    for (int i = 0; i < count; ++i)
    {
        if (poleRadius (result.biquads[static_cast<size_t> (i)]) >= maxPoleRadius)
        {
            result.reason = reasonUnstable;
            return result;
        }
    }

    // An infinite error fails too.
    if (fitError (result.biquads, count, sampleRate, f0, q, gainDb, order) > maxFitErrorDb)
    {
        result.reason = reasonFit;
        return result;
    }

    result.ok = true;
    return result;
}

void MatchedBellDesigner::polyRootsDurandKerner (const double* coeffs, int degree, std::complex<double>* roots) noexcept
{
    // Divided by the leading coefficient, so the polynomial is monic and the evaluation starts
    // from 1.
    std::array<double, maxOrder + 1> c {};

    for (int i = 0; i <= degree; ++i)
        c[static_cast<size_t> (i)] = coeffs[i] / coeffs[degree];

    const auto evaluate = [&] (std::complex<double> z) {
        std::complex<double> value (1.0, 0.0); // the monic leading coefficient

        for (int i = degree - 1; i >= 0; --i)
            value = value * z + c[static_cast<size_t> (i)];

        return value;
    };

    // Starts on a circle of radius 0.7 at equal angles offset by 0.5 rad, so no two starts
    // coincide.
    for (int k = 0; k < degree; ++k)
        roots[k] = rootStartRadius * std::polar (1.0, 2.0 * pi * k / degree + rootStartPhase);

    for (int sweep = 0; sweep < maxRootSweeps; ++sweep)
    {
        double largest = 0.0;

        // Moves root k by p(z_k) / product over j != k of (z_k - z_j), using roots already moved
        // earlier in this sweep; after 200 sweeps the last estimates stand without any failure
        // signal.
        for (int k = 0; k < degree; ++k)
        {
            std::complex<double> denominator (1.0, 0.0);

            for (int j = 0; j < degree; ++j)
                if (j != k)
                    denominator *= roots[k] - roots[j];

            const auto correction = evaluate (roots[k]) / denominator;
            roots[k] -= correction;
            largest = std::max (largest, std::abs (correction));
        }

        if (largest < rootTolerance)
            break;
    }
}

int MatchedBellDesigner::pairIntoBiquads (const double* numerator, const double* denominator, int order, std::array<Biquad, maxBiquads>& out) noexcept
{
    // Rejects an odd, too small or too large order and any non-finite coefficient before root
    // finding.
    if (order < 2 || order > maxOrder || order % 2 != 0)
        return 0;

    for (int i = 0; i <= order; ++i)
        if (! std::isfinite (numerator[i]) || ! std::isfinite (denominator[i]))
            return 0;

    // Ascending powers of z for the root finder.
    std::array<double, maxOrder + 1> num {}, den {};

    for (int i = 0; i <= order; ++i)
    {
        // Reversed: numerator[0] multiplies z^M, so it becomes the top coefficient.
        num[static_cast<size_t> (i)] = numerator[order - i];
        den[static_cast<size_t> (i)] = denominator[order - i];
    }

    std::array<std::complex<double>, maxOrder> zeros {}, poles {};
    polyRootsDurandKerner (num.data(), order, zeros.data());
    polyRootsDurandKerner (den.data(), order, poles.data());

    std::array<double, maxOrder> numC1 {}, numC2 {}, denC1 {}, denC2 {};
    const int half = order / 2;

    // Both polynomials must give exactly order / 2 quadratics, so every root is paired.
    if (QuadExtractor::run (zeros.data(), order, numC1.data(), numC2.data()) != half
        || QuadExtractor::run (poles.data(), order, denC1.data(), denC2.data()) != half)
        return 0;

    for (int k = 0; k < half; ++k)
    {
        const auto kk = static_cast<size_t> (k);
        // The quads come from the monic numerator, so b0 is put back as the gain of the first
        // biquad alone; numerator and denominator quads join in extraction order, not by nearness
        // of zeros to poles.
        const double gain = k == 0 ? numerator[0] : 1.0;
        out[kk] = { gain, gain * numC1[kk], gain * numC2[kk], denC1[kk], denC2[kk] };

        for (double v : { out[kk].b0, out[kk].b1, out[kk].b2, out[kk].a1, out[kk].a2 })
            if (! std::isfinite (v))
                return 0;
    }

    return half;
}
