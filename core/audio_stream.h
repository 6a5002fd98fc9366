// What an audio file holds, from its frame headers: ADTS AAC, AC3, E-AC3,
// MP3 (past its ID3v1, ID3v2 and APE tags and its Xing, Info or VBRI frame),
// FLAC, or Opus in Ogg. Pure: the bytes come through the caller's reader.
#pragma once

// Reads up to count bytes at offset into buffer; returns how many it read.
typedef long (*ReadBytes)(void *context, unsigned long long offset, unsigned char *buffer,
                          long count);

struct AudioStreamInfo {
    int format;          // FORMAT_*; -1: not a stream of these formats
    double sampleRate;   // Hz
    double frameSamples; // mean samples per frame
    double frames;
    double frameBytes;   // the frames as the file holds them, ADTS headers included
    double adtsBytes;    // the ADTS headers among them, which Matroska and MP4 drop
};

AudioStreamInfo ReadAudioStream(ReadBytes read, void *context, unsigned long long fileBytes);
