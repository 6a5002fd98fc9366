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

int NextRate(const FitWindow &window, const MeasuredPass passes[], int count, double *bytesPerKbps)
{
    if (count <= 0)
        return 0;
    // The middle of the window leaves room for the encoder's miss either way.
    double aim = window.target - window.tolerance / 2;
    int under = 0, over = 1 << 30; // the highest rate known under, the lowest over
    int nearestUnder = -1, nearestOver = -1, nearest = 0;
    for (int i = 0; i < count; ++i) {
        const MeasuredPass &pass = passes[i];
        bool isUnder = pass.bytes <= window.target;
        int &side = isUnder ? nearestUnder : nearestOver;
        if (side < 0 || fabs(pass.bytes - aim) < fabs(passes[side].bytes - aim))
            side = i;
        if (isUnder && pass.kbps > under)
            under = pass.kbps;
        if (!isUnder && pass.kbps < over)
            over = pass.kbps;
        if (fabs(pass.bytes - aim) < fabs(passes[nearest].bytes - aim))
            nearest = i;
    }
    // Once a pass has landed on each side, the secant between the nearest of
    // each interpolates; else it runs through the two nearest of different
    // passes: the rates of one pass run at once lie a kbps or two apart,
    // where their sizes differ by the encoder's noise as much as by their
    // rates.
    if (nearestUnder >= 0 && nearestOver >= 0)
        nearest = nearestUnder;
    const MeasuredPass &a = passes[nearest];
    int second = nearestOver;
    if (nearestUnder < 0 || nearestOver < 0) {
        second = -1;
        for (int i = 0; i < count; ++i) {
            bool differs = passes[i].pass != a.pass && passes[i].kbps != a.kbps &&
                           passes[i].bytes != a.bytes;
            if (differs &&
                (second < 0 || fabs(passes[i].bytes - aim) < fabs(passes[second].bytes - aim)))
                second = i;
        }
    }
    double slope = second >= 0 ? (passes[second].bytes - a.bytes) / (passes[second].kbps - a.kbps)
                               : 0;
    double rate = Proportional(window, a, aim);
    // A size that falls as the rate rises says nothing of where to go.
    if (slope > 0)
        rate = a.kbps + (aim - a.bytes) / slope;
    // A rate the plan could not give is no step: the encoders refuse it, or
    // the sizes measured say nothing of it.
    if (!isfinite(rate) || rate < 0.5 || rate >= BITRATE_MAX + 0.5)
        return 0;
    // The slope of the step taken, the proportional one's too.
    if (bytesPerKbps)
        *bytesPerKbps = rate != a.kbps ? (aim - a.bytes) / (rate - a.kbps) : slope;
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
