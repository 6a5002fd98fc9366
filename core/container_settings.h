// What a container model needs beyond the dialog's inputs: the video's
// keyframe interval and B-frames, and each audio group's stream. Plain data.
#pragma once

// Audio formats a container model knows, beyond the dialog's three
// (FORMAT_MP3_CBR, FORMAT_MP3_VBR, FORMAT_AC3 keep their indices).
const int FORMAT_AAC = 3;
const int FORMAT_EAC3 = 4;
const int FORMAT_OPUS = 5;
const int FORMAT_FLAC = 6;
const int CONTAINER_FORMAT_COUNT = 7;

struct AudioStreamSettings {
    double sampleRate;   // Hz
    double frameSamples; // samples per audio frame; 0: the format's usual length
    double frames;       // audio frames per track; 0: as many as the length holds
};

struct ContainerSettings {
    double keyint;                // mean distance between keyframes, in frames
    int bframes;                  // the encoder's B-frames (0: none)
    AudioStreamSettings audio[2]; // of groups A and B
};
