// A stream's packets counted one by one, as a source file holds them.
#pragma once

#include "core/containers/container_settings.h"

// Adds one packet of this many bytes to the counts.
void CountPacket(StreamPackets *packets, unsigned long long bytes);

// The last packet's moment and the step to it, for counting the runs of
// packets of one duration.
struct PacketTimes {
    long long last, lastStep;
    int seen; // packets seen, up to 2
};

// Adds a packet's moment (in any one time base) after the one before into
// packets->durationRuns: false when the step between them does not fit.
bool CountPacketTime(PacketTimes *times, long long at, StreamPackets *packets);

// Where ffmpeg's stream copy puts the audio frames it lays end to end.
struct AudioCopyClock {
    long long next; // the sample the next frame starts at
    bool started;
};

// The moment, in samples, that a stream copy by ffmpeg gives an audio
// packet at `at` ticks (ticksPerSecond of them a second) holding `samples`
// samples (0: unknown): its frames end to end, as long as that stays within
// half a tick of the source's coarser moments (Matroska's milliseconds),
// else the moment rounded, as FFmpeg's av_rescale_delta places them.
long long CopiedAudioMoment(AudioCopyClock *clock, long long at, long long ticksPerSecond, long long sampleRate,
                            long long samples);

// The samples of an audio frame that ffmpeg's stream copy knows without
// reading the frame, by ffmpeg's name of the codec: 0 for the codecs whose
// frames vary (E-AC-3, FLAC, Opus, Vorbis ...), which it places by their
// moments alone.
long long CopiedFrameSamples(const char *codec, long long sampleRate);
