// The plan is ondrel-cli's run itself, on the command line that ondrel-cli
// would be given for the same file: the same checks, the same models.
#include "fit/plan.h"

#include <stdlib.h>
#include <string.h>

#include "cli/cli.h"
#include "core/containers/container_registry.h"

const int PLAN_ARGUMENTS_MAX = 32;

// A number of the JSON's "values" object; NAN when it is missing.
static double JsonValue(const char *json, const char *name)
{
    const char *values = strstr(json, "\"values\":{");
    char key[48];
    snprintf(key, sizeof key, "\"%s\":", name);
    const char *at = values ? strstr(values, key) : 0;
    return at ? strtod(at + strlen(key), 0) : __builtin_nan("");
}

// Each of ondrel-cli's lines, told as ondrel-fit's.
static void ForwardMessages(const char *text, FILE *err)
{
    static const char PREFIX[] = "ondrel-cli: ";
    for (const char *line = text; *line;) {
        int length = (int)strcspn(line, "\n");
        if (strncmp(line, "Try 'ondrel-cli", 15) == 0)
            fputs("Try 'ondrel-fit --help' for more information.\n", err);
        else if (strncmp(line, PREFIX, sizeof PREFIX - 1) == 0)
            fprintf(err, "ondrel-fit: %.*s\n", length - (int)(sizeof PREFIX - 1),
                    line + sizeof PREFIX - 1);
        else
            fprintf(err, "%.*s\n", length, line);
        line += length + (line[length] == '\n');
    }
}

int PlanRate(const FitRequest &request, const PlanFiles &files, Plan *plan, FILE *err)
{
    const char *argv[PLAN_ARGUMENTS_MAX + 1];
    char names[TARGET_OPTIONS_MAX][32];
    int argc = 0;
    argv[argc++] = "ondrel-cli";
    argv[argc++] = "--source";
    argv[argc++] = request.source;
    argv[argc++] = "--container";
    argv[argc++] = CONTAINER_NAMES[request.container];
    for (int i = 0; i + 1 < request.targetCount; i += 2) {
        snprintf(names[i / 2], sizeof names[i / 2], "--%s", request.target[i]);
        argv[argc++] = names[i / 2];
        argv[argc++] = request.target[i + 1];
    }
    argv[argc++] = "--vcodec";
    argv[argc++] = VIDEO_FORMAT_NAMES[request.video];
    // The length and the rate that give the frames over it.
    char seconds[32], fps[32];
    snprintf(seconds, sizeof seconds, "%.6f", files.seconds);
    snprintf(fps, sizeof fps, "%.9f", files.frames / files.seconds);
    argv[argc++] = "--duration";
    argv[argc++] = seconds;
    argv[argc++] = "--fps";
    argv[argc++] = fps;
    if (files.firstPass) {
        argv[argc++] = "--first-pass";
        argv[argc++] = files.firstPass;
    } else {
        argv[argc++] = "--bframes";
        argv[argc++] = request.bframes;
        argv[argc++] = "--keyint";
        argv[argc++] = request.keyint;
    }
    if (files.keep) {
        argv[argc++] = "--keep";
        argv[argc++] = files.keep;
    }
    if (files.audioFile) {
        argv[argc++] = "--a-file";
        argv[argc++] = files.audioFile;
    } else if (files.addedAudio) {
        argv[argc++] = "--add-audio";
        argv[argc++] = files.addedAudio;
    }
    argv[argc++] = "--json";
    argv[argc] = 0;

    char *output = 0, *messages = 0;
    size_t outputSize = 0, messagesSize = 0;
    FILE *out = open_memstream(&output, &outputSize);
    FILE *said = open_memstream(&messages, &messagesSize);
    if (!out || !said) {
        fputs("ondrel-fit: out of memory\n", err);
        return FIT_FILE_TROUBLE;
    }
    int status = RunCli(argc, (char **)argv, out, said);
    fclose(out);
    fclose(said);
    ForwardMessages(messages, err);
    plan->kbps = JsonValue(output, "bitrate_kbps");
    plan->target = JsonValue(output, "size_kb") * 1024;
    plan->seconds = JsonValue(output, "seconds");
    plan->fixedBytes = plan->target - JsonValue(output, "video_kb") * 1024;
    free(output);
    free(messages);
    if (status == EXIT_USAGE)
        return FIT_USAGE;
    if (status != EXIT_RATE_OK || !(plan->kbps >= 1)) {
        if (status == EXIT_RATE_OK)
            fputs("ondrel-fit: the target leaves less than 1 kbps for the video\n", err);
        return FIT_USAGE;
    }
    return FIT_FITS;
}
