// The command line's entry. On Windows the arguments are read as the wide
// command line and handed on in UTF-8, so a path in any script works.
#include "cli/cli.h"

#include <errno.h>
#include <string.h>

// The status of a run once its output is out: when standard output could not
// take all of it (a full disk, a closed descriptor), that is the failure,
// whatever the result was.
static int Finish(int status)
{
    errno = 0;
    if (fflush(stdout) == 0 && !ferror(stdout))
        return status;
    fprintf(stderr, "ondrel-cli: write error: %s\n", strerror(errno ? errno : EIO));
    return EXIT_TROUBLE;
}

// The output waits in one buffer until the end, so that the reason of a
// failed write is the one Finish reports.
static char g_outputBuffer[1 << 16];

#ifdef _WIN32
#include <windows.h>

#include "platform/float_environment.h"

struct StartupInfo {
    int newMode;
};

extern "C" int __wgetmainargs(int *argc, wchar_t ***argv, wchar_t ***env, int glob,
                              StartupInfo *info);

static int OutOfMemory()
{
    fputs("ondrel-cli: out of memory\n", stderr);
    return EXIT_TROUBLE;
}

int main()
{
    int argc = 0;
    wchar_t **wideArgv = 0, **environment = 0;
    StartupInfo info = {0};
    if (__wgetmainargs(&argc, &wideArgv, &environment, 0, &info) < 0)
        return OutOfMemory();
    char **argv = (char **)HeapAlloc(GetProcessHeap(), 0, (argc + 1) * sizeof(char *));
    if (!argv)
        return OutOfMemory();
    for (int i = 0; i < argc; ++i) {
        int length = WideCharToMultiByte(CP_UTF8, 0, wideArgv[i], -1, 0, 0, 0, 0);
        argv[i] = (char *)HeapAlloc(GetProcessHeap(), 0, length > 0 ? length : 1);
        if (!argv[i])
            return OutOfMemory();
        argv[i][0] = '\0';
        WideCharToMultiByte(CP_UTF8, 0, wideArgv[i], -1, argv[i], length, 0, 0);
    }
    argv[argc] = 0;
    ResetFloatEnvironment();
    setvbuf(stdout, g_outputBuffer, _IOFBF, sizeof g_outputBuffer);
    return Finish(RunCli(argc, argv, stdout, stderr));
}
#else
int main(int argc, char **argv)
{
    setvbuf(stdout, g_outputBuffer, _IOFBF, sizeof g_outputBuffer);
    return Finish(RunCli(argc, argv, stdout, stderr));
}
#endif
