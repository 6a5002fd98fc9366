// Prints what the frame reader finds in each file named on the command line,
// one line each: the path, then the format index, sample rate, frames, frame
// bytes, ADTS header bytes, leading packet bytes and places damaged; or the
// path, "refused", the reason and its byte.
#include <stdio.h>

#include "core/readers/audio_stream.h"

static long ReadAt(void *file, unsigned long long offset, unsigned char *buffer, long count)
{
    if (fseeko((FILE *)file, (off_t)offset, SEEK_SET) != 0)
        return -1;
    return (long)fread(buffer, 1, (size_t)count, (FILE *)file);
}

int main(int argc, char **argv)
{
    for (int i = 1; i < argc; ++i) {
        FILE *file = fopen(argv[i], "rb");
        if (!file) {
            perror(argv[i]);
            return 2;
        }
        fseeko(file, 0, SEEK_END);
        unsigned long long size = (unsigned long long)ftello(file);
        AudioStreamInfo info = ReadAudioStream(ReadAt, file, size);
        fclose(file);
        if (info.format < 0)
            printf("%s refused %d %llu\n", argv[i], info.refusal, info.at);
        else
            printf("%s %d %.0f %.0f %.0f %.0f %.0f %d\n", argv[i], info.format, info.sampleRate,
                   info.frames, info.frameBytes, info.adtsBytes, info.leadingBytes,
                   info.damageCount);
    }
    return 0;
}
