// The rate of each corrective pass, stepped from the sizes the passes before
// it measured. An encoder's size does not follow its rate in proportion, so
// after the first measure the step is a secant through the two measured
// points nearest the target, kept between the rates known to land under and
// over it.
#pragma once

// The file a pass made at a rate.
struct MeasuredPass {
    int kbps;
    double bytes;
};

struct FitWindow {
    double target;     // bytes
    double tolerance;  // a file from target - tolerance to target fits
    double fixedBytes; // what does not follow the video's rate: audio, overhead
};

// max(0.2 % of the target, what one kbps makes over the length): libx264
// and libx265 take whole kbps, so no rate lands closer than that.
double FitTolerance(double targetBytes, double seconds);

bool Fits(const FitWindow &window, double bytes);

// The next whole rate to try after these passes, or 0 when none is left
// between the rates known to land under and over, or the step would leave
// the plan's range (1 to 64000 kbps).
int NextRate(const FitWindow &window, const MeasuredPass passes[], int count);
