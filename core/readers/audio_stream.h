// What an audio file holds, from its frame headers: ADTS AAC, AC3, E-AC3,
// MP3 (past its ID3v1, ID3v2 and APE tags and its Xing, Info or VBRI frame),
// FLAC, or Opus in Ogg, counted as ffmpeg's demuxers and parsers pass the
// frames to a stream copy. Pure: the bytes come through the caller's reader,
// and what is wrong with a file comes back as values.
#pragma once

// Reads up to count bytes at offset into buffer; returns how many it read,
// or a negative number when reading failed.
typedef long (*ReadBytes)(void *context, unsigned long long offset, unsigned char *buffer,
                          long count);

// Why a file is not taken.
enum AudioRefusal {
    AUDIO_TAKEN,
    AUDIO_NO_FRAME,        // no frame of any format in the first AUDIO_SEARCH_BYTES
    AUDIO_READ_FAILED,     // the reader failed at `at`
    AUDIO_RATE_CHANGES,    // a frame at `at` has another sample rate
    AUDIO_FORMAT_CHANGES,  // AC3 and E-AC3 frames mixed, from `at`
    AUDIO_NO_STREAMINFO,   // a FLAC file without a usable STREAMINFO block first
    AUDIO_NO_FLAC_FRAME,   // nothing after FLAC's metadata (at `at`) is a frame
    AUDIO_NOT_OPUS,        // an Ogg stream whose first packet is no OpusHead
    AUDIO_TWO_STREAMS,     // a page at `at` of a second logical Ogg stream
    AUDIO_NO_AUDIO_PACKET, // an Ogg Opus stream of headers only
};

// Bytes the reader passed over: not a frame where one should start (junk,
// a damaged header, an Ogg page that fails its checksum), or a frame that the
// end of the file cuts off.
enum AudioDamageKind { DAMAGE_SKIPPED, DAMAGE_CUT_OFF, DAMAGE_CHECKSUM };

struct AudioDamage {
    int kind;                 // AudioDamageKind
    unsigned long long at;    // the first byte
    unsigned long long bytes; // how many
};

// The first frame must start within this many bytes of the audio's start.
const unsigned long long AUDIO_SEARCH_BYTES = 65536;
const int AUDIO_DAMAGE_KEPT = 4;

struct AudioStreamInfo {
    int format;           // FORMAT_*; -1 when refused
    int refusal;          // AudioRefusal
    unsigned long long at; // where the refusal's cause is
    double sampleRate;    // Hz
    double frameSamples;  // mean samples per frame
    double frames;        // packets, as ffmpeg's stream copy stores them
    double frameBytes;    // their bytes as the file holds them, ADTS headers included
    double adtsBytes;     // the ADTS headers among them, which Matroska and MP4 drop
    // AC3, E-AC3 and FLAC: bytes before the first frame, which ffmpeg's
    // parser passes on as a packet of their own (among frames and
    // frameBytes); its MP4 muxer drops that packet.
    double leadingBytes;
    int damageCount;      // places damaged, all of them
    unsigned long long damageBytes;
    AudioDamage damage[AUDIO_DAMAGE_KEPT]; // the first ones
};

AudioStreamInfo ReadAudioStream(ReadBytes read, void *context, unsigned long long fileBytes);
