// The rate of each corrective pass, stepped from the sizes the passes before
// it measured. An encoder's size does not follow its rate in proportion, so
// after the first measure the step follows the size's logarithm against the
// rate's: while every pass lies on one side of the target, along the slope
// through the two nearest it of different passes, by at least the miss;
// once passes lie on both sides, by regula falsi between the rates known to
// land under and over it (the Illinois rule, and halving where one end
// holds).
#pragma once

// The file a pass made at a rate (pass 2 on: several rates of one pass may
// run at once).
struct MeasuredPass {
    int kbps;
    double bytes;
    int pass;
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

// The whole rate pass 2 asks for, from the plan's, within the plan's range.
// An encoder spends its rate over the length its rate control counts
// (encoderSeconds, as pass 1's log gives it; 0 for none: as planned):
// libx265 its frames at the frame rate it was given, whatever their own
// times (variable timing, empty AVI slots), libx264 the frames' durations,
// without the empty chunks before a late video in AVI. Where that is not
// the real length, the rate is scaled to fill the real one.
int SecondPassRate(double planKbps, double seconds, double encoderSeconds);

// The next whole rate to try after these passes, or 0 when none is left
// between the rates known to land under and over, or the step would leave
// the plan's range (1 to 64000 kbps). The bytes a kbps moves the file by,
// as the step reckoned them, into bytesPerKbps where given.
int NextRate(const FitWindow &window, const MeasuredPass passes[], int count,
             double *bytesPerKbps = 0);

// The rates of a round of passes run at once (at most jobs, into rates):
// first, the rate one pass at a time would take (so that a round never
// does worse than it), then around and by turns a step under and over it,
// the step the rate that moves the file by the window's width at
// bytesPerKbps (at least 1 kbps), so that the rates' windows lie side by
// side around the miss around may have. Each strictly between the rates
// known to land under and over, within the plan's range, and none measured
// before (where that leaves too few, the whole rates nearest around fill
// the round). Returns how many.
int RoundRates(const FitWindow &window, double bytesPerKbps, const MeasuredPass passes[],
               int count, int first, int around, int jobs, int rates[]);
