// What the audio formats fix: the samples in a frame and the sample rates.
#pragma once

// Samples per frame of this format at this rate; 0 when the format does not
// have the rate.
double AudioFrameSamples(int format, double sampleRate);

// Whether the format has this sample rate.
bool ValidSampleRate(int format, double sampleRate);

// MP3's bit rates, by the header's bitrate index 1 to 14, in kbps: MPEG-1's
// at 32, 44.1 and 48 kHz, MPEG-2's below.
const int MP3_BITRATE_INDICES = 14;
int Mp3Kbps(double sampleRate, int index);

// The bytes of an MP3 frame at this rate without its padding byte.
double Mp3FrameBytes(double sampleRate, int kbps);

// The bytes of the Xing or Info frame that leads an MP3 file as ffmpeg and
// LAME write it: a CBR stream's frame size; for VBR, the smallest frame that
// holds the tag.
double Mp3TagFrameBytes(int format, double sampleRate, double meanFrameBytes);
