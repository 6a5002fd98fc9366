// Fuzz target: ondrel-cli's option parser and everything after it, over
// random argument vectors, one argument per line of input. A run must end
// with status 0, 1 or 2; a usage error is one line on standard error (and the
// line pointing to --help) with nothing on standard output; a red result
// says why in one line, a blue one nothing; a run asked for --json prints one
// valid object. No control character reaches standard error; warnings
// about a damaged audio file come first, each a line. An argument "@NAME"
// stands for the audio file NAME that ffmpeg made in the build tree.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "cli/cli.h"

namespace {
[[noreturn]] void Fail(const char *what, const std::string &detail)
{
    std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}

// Whether getopt_long reads this argument as --json: the name or an
// unambiguous abbreviation of it.
bool AsksForJson(const std::string &arg) { return arg.size() >= 3 && std::string("--json").rfind(arg, 0) == 0; }
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    std::vector<std::string> args = {"ondrel-cli"};
    std::string input(reinterpret_cast<const char *>(data), size);
    for (size_t at = 0; at <= input.size() && args.size() < 40;) {
        size_t end = input.find('\n', at);
        if (end == std::string::npos)
            end = input.size();
        args.push_back(input.substr(at, end - at).c_str()); // an argument ends at NUL
        if (args.back().rfind('@', 0) == 0)
            args.back() = ONDREL_FUZZ_AUDIO_DIR "/" + args.back().substr(1);
        at = end + 1;
    }
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    bool json = false;
    for (size_t i = 1; i < args.size() && args[i] != "--"; ++i)
        json = json || AsksForJson(args[i]);

    char *out = nullptr, *err = nullptr;
    size_t outSize = 0, errSize = 0;
    FILE *outFile = open_memstream(&out, &outSize);
    FILE *errFile = open_memstream(&err, &errSize);
    int status = RunCli(int(args.size()), argv.data(), outFile, errFile);
    std::fclose(outFile);
    std::fclose(errFile);
    std::string printed(out, outSize), error(err, errSize);
    std::free(out);
    std::free(err);
    const std::string WARNING = "ondrel-cli: warning: ";
    while (error.rfind(WARNING, 0) == 0 && error.find('\n') != std::string::npos)
        error.erase(0, error.find('\n') + 1);

    for (size_t i = 0; i < error.size(); ++i) {
        unsigned char c = error[i], next = i + 1 < error.size() ? error[i + 1] : 0;
        if ((c < 0x20 && c != '\n') || c == 0x7f || (c == 0xc2 && next >= 0x80 && next <= 0x9f))
            Fail("a control character on standard error", error);
    }
    if (status == 2) {
        const std::string TRY_HELP = "Try 'ondrel-cli --help' for more information.\n";
        std::string first = error.substr(0, error.find('\n') + 1);
        std::string rest = error.substr(first.size());
        if (!printed.empty() || first.rfind("ondrel-cli: ", 0) != 0 || first.back() != '\n' ||
            !(rest.empty() || rest == TRY_HELP))
            Fail("usage error not its line on standard error alone", error + printed);
        return 0;
    }
    if (status != 0 && status != 1)
        Fail("exit status", std::to_string(status));
    bool oneLine = error.rfind("ondrel-cli: ", 0) == 0 && error.find('\n') == error.size() - 1;
    if (status == 1 ? !oneLine : !error.empty())
        Fail("standard error after a run", error);
    bool informational = printed.rfind("Usage: ", 0) == 0 || printed.rfind("ondrel-cli ", 0) == 0;
    if (json && !informational) {
        if (printed.find('\n') != printed.size() - 1 || !nlohmann::json::accept(printed) ||
            !nlohmann::json::parse(printed).is_object())
            Fail("not one JSON object on one line", printed);
    } else if (!informational && printed.find('\n') != printed.size() - 1) {
        Fail("not one line", printed);
    }
    return 0;
}
