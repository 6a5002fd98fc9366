// Run time of command lines, from launch to exit: the commands run in turn,
// so drift in the machine's load falls on all of them alike; prints the
// median of each in microseconds, in the order given.
//   bench_run <runs> <command> [<command> ...]   (a command's words are split at spaces)
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: bench_run <runs> <command>...\n");
        return 2;
    }
    int runs = std::atoi(argv[1]);
    std::vector<std::vector<std::string>> commands;
    for (int i = 2; i < argc; ++i) {
        std::istringstream words(argv[i]);
        std::vector<std::string> command;
        for (std::string word; words >> word;)
            command.push_back(word);
        commands.push_back(command);
    }
    std::vector<std::vector<double>> times(commands.size());
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    for (int run = 0; run < runs; ++run) {
        for (size_t c = 0; c < commands.size(); ++c) {
            std::vector<char *> args;
            for (std::string &word : commands[c])
                args.push_back(word.data());
            args.push_back(nullptr);
            auto start = std::chrono::steady_clock::now();
            pid_t pid;
            if (posix_spawn(&pid, args[0], &quiet, nullptr, args.data(), environ) != 0)
                return 1;
            int status;
            waitpid(pid, &status, 0);
            std::chrono::duration<double, std::micro> took = std::chrono::steady_clock::now() - start;
            times[c].push_back(took.count());
        }
    }
    for (std::vector<double> &t : times) {
        std::sort(t.begin(), t.end());
        std::printf("%.1f\n", t[t.size() / 2]);
    }
    return 0;
}
