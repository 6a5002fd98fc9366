// What the audio formats fix: the samples in a frame and the sample rates.
#pragma once

// Samples per frame of this format at this rate; 0 when the format does not
// have the rate.
double AudioFrameSamples(int format, double sampleRate);

// Whether the format has this sample rate.
bool ValidSampleRate(int format, double sampleRate);
