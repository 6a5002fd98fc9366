#include "fit/rate_steps.h"

#include <math.h>

#include "core/calculation.h"

double FitTolerance(double targetBytes, double seconds)
{
    double share = 0.002 * targetBytes, oneKbps = 125 * seconds;
    return share > oneKbps ? share : oneKbps;
}

bool Fits(const FitWindow &window, double bytes)
{
    return bytes <= window.target && bytes >= window.target - window.tolerance;
}

int SecondPassRate(double planKbps, double seconds, double encoderSeconds)
{
    double rate = planKbps;
    if (encoderSeconds > 0 && seconds > 0)
        rate *= seconds / encoderSeconds;
    rate = floor(rate);
    return rate < 1 ? 1 : rate > BITRATE_MAX ? (int)BITRATE_MAX : (int)rate;
}

// The rate at which a pass's video, scaled in proportion, would fill aim.
static double Proportional(const FitWindow &window, const MeasuredPass &pass, double aim)
{
    double video = pass.bytes - window.fixedBytes;
    if (video <= 0 || aim <= window.fixedBytes)
        return pass.kbps * aim / pass.bytes;
    return pass.kbps * (aim - window.fixedBytes) / video;
}

// A size and a rate in logarithms: an encoder's size follows a power of
// its rate far closer than the rate itself, short clips most of all (a
// single frame's size grows by a third of its rate's share, a few noisy
// frames' by three times it).
struct LogPoint {
    double rate, size;
};

static LogPoint LogOf(const MeasuredPass &pass)
{
    return {log((double)pass.kbps), log(pass.bytes)};
}

// The passes at the highest rate known under the target and the lowest
// over it; -1 for none.
static void Bracket(const FitWindow &window, const MeasuredPass passes[], int count, int *atUnder,
                    int *atOver)
{
    *atUnder = *atOver = -1;
    for (int i = 0; i < count; ++i) {
        const MeasuredPass &pass = passes[i];
        int *at = pass.bytes <= window.target ? atUnder : atOver;
        bool under = at == atUnder;
        if (*at < 0 || (under ? pass.kbps > passes[*at].kbps : pass.kbps < passes[*at].kbps))
            *at = i;
    }
}

// Once a pass has landed on each side: regula falsi between the bracket's
// ends in logarithms. Where one end has held while the passes after it all
// landed on the other side, its miss counts half for each such pass (the
// Illinois rule: else a curved size leaves the step creeping from one end).
// Where it has held three times (a size that jumps between whole rates, or
// the encoder's noise), the bracket is halved instead.
static double Bracketed(const MeasuredPass &low, const MeasuredPass &high, double aim)
{
    LogPoint a = LogOf(low), b = LogOf(high);
    double missA = a.size - log(aim), missB = b.size - log(aim);
    int held = low.pass < high.pass ? high.pass - low.pass - 1 : low.pass - high.pass - 1;
    if (held >= 3)
        return exp((a.rate + b.rate) / 2);
    double weight = held > 0 ? ldexp(1.0, -held) : 1;
    if (low.pass < high.pass)
        missA *= weight;
    else
        missB *= weight;
    return exp(a.rate + (b.rate - a.rate) * missA / (missA - missB));
}

// All passes on one side: from the nearest, along the slope in logarithms
// through a second of another pass (the rates of one pass run at once lie
// a kbps or two apart, where their sizes differ by the encoder's noise as
// much as by their rates), but never by less than the proportional step
// (no creeping toward a target far off) nor by more than eight times it
// (a size that hardly grows says little of how far).
static double Extrapolated(const FitWindow &window, const MeasuredPass &a,
                           const MeasuredPass *second, double aim)
{
    double proportional = Proportional(window, a, aim);
    if (!second || !(proportional > 0))
        return proportional;
    LogPoint p = LogOf(a), q = LogOf(*second);
    double slope = (q.size - p.size) / (q.rate - p.rate);
    // A size that falls as the rate rises says nothing of where to go.
    if (!(slope > 0))
        return proportional;
    double least = log(proportional) - p.rate, step = (log(aim) - p.size) / slope;
    if (fabs(step) < fabs(least))
        step = least;
    if (fabs(step) > 8 * fabs(least))
        step = 8 * least;
    return exp(p.rate + step);
}

int NextRate(const FitWindow &window, const MeasuredPass passes[], int count, double *bytesPerKbps)
{
    if (count <= 0)
        return 0;
    // The middle of the window leaves room for the encoder's miss either way.
    double aim = window.target - window.tolerance / 2;
    int atUnder, atOver, nearest = 0;
    Bracket(window, passes, count, &atUnder, &atOver);
    // The highest rate known under and the lowest over.
    int under = atUnder >= 0 ? passes[atUnder].kbps : 0;
    int over = atOver >= 0 ? passes[atOver].kbps : 1 << 30;
    for (int i = 0; i < count; ++i)
        if (fabs(passes[i].bytes - aim) < fabs(passes[nearest].bytes - aim))
            nearest = i;
    double rate;
    const MeasuredPass &a = passes[nearest];
    if (atUnder >= 0 && atOver >= 0) {
        rate = Bracketed(passes[atUnder], passes[atOver], aim);
    } else {
        int second = -1;
        for (int i = 0; i < count; ++i) {
            bool differs = passes[i].pass != a.pass && passes[i].kbps != a.kbps &&
                           passes[i].bytes != a.bytes && passes[i].bytes > 0;
            if (differs &&
                (second < 0 || fabs(passes[i].bytes - aim) < fabs(passes[second].bytes - aim)))
                second = i;
        }
        rate = Extrapolated(window, a, second >= 0 ? &passes[second] : 0, aim);
    }
    // A rate the plan could not give is no step: the encoders refuse it, or
    // the sizes measured say nothing of it.
    if (!isfinite(rate) || rate < 0.5 || rate >= BITRATE_MAX + 0.5)
        return 0;
    // The bytes a kbps moves the file by on the step taken, from the nearest.
    if (bytesPerKbps && rate != a.kbps)
        *bytesPerKbps = (aim - a.bytes) / (rate - a.kbps);
    long long next = llround(rate);
    if (next <= under)
        next = under + 1;
    if (next >= over)
        next = over - 1;
    return next > under && next < over && next > 0 ? (int)next : 0;
}

int RoundRates(const FitWindow &window, double bytesPerKbps, const MeasuredPass passes[],
               int count, int first, int around, int jobs, int rates[])
{
    int under = 0, over = (int)BITRATE_MAX + 1;
    for (int i = 0; i < count; ++i) {
        const MeasuredPass &pass = passes[i];
        if (pass.bytes <= window.target && pass.kbps > under)
            under = pass.kbps;
        if (pass.bytes > window.target && pass.kbps < over)
            over = pass.kbps;
    }
    long long step = bytesPerKbps > 0 ? llround(window.tolerance / bytesPerKbps) : 1;
    step = step < 1 ? 1 : step;
    int n = 0;
    auto add = [&](long long rate) {
        bool taken = rate <= under || rate >= over || rate < 1 || rate > BITRATE_MAX;
        for (int i = 0; i < count; ++i)
            taken = taken || passes[i].kbps == rate;
        for (int i = 0; i < n; ++i)
            taken = taken || rates[i] == rate;
        if (!taken && n < jobs)
            rates[n++] = (int)rate;
    };
    if (first > 0)
        add(first);
    // around, around - step, around + step, around - 2 step, ...; where the
    // bracket is narrower than that, the whole rates left in it.
    for (long long by = step; by >= 1 && around > 0; by = by > 1 ? 1 : 0)
        for (int k = 0; n < jobs && k < 2 * jobs + 1; ++k)
            add(around + (k % 2 ? -1 : 1) * by * ((k + 1) / 2));
    return n;
}
