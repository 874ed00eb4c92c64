// The start-up benchmark: starts the program and a Qt Widgets hello world
// (startup_hello) in turn, each until its first painted frame (FirstFrame.h),
// and prints the medians and their ratios to the hello world:
//   bench_startup [--runs N] [--jpeg FILE]
// "program" starts without a file, "program + JPEG" with a 12-megapixel JPEG
// photo (made at start, or FILE). Wall time is taken from just before the
// start to the reported line; processor time is what the started program had
// used then, all its threads. The programs run on the Qt platform that
// QT_QPA_PLATFORM names, "offscreen" when it is unset; under an X server:
//   xvfb-run -a env QT_QPA_PLATFORM=xcb bench_startup
// One round (not counted) first fills the file caches.
#include "../PhotoFixtures.h"

#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

struct Start {
    double WallMs = 0;
    double ProcessorMs = 0;
};

// Starts the program with the arguments; false when it ended without
// reporting its first frame.
bool startOnce(const std::vector<std::string>& command, Start& result)
{
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> arguments;
    for (const std::string& part : command)
        arguments.push_back(const_cast<char*>(part.c_str()));
    arguments.push_back(nullptr);

    const auto begin = std::chrono::steady_clock::now();
    pid_t child = 0;
    const int failed = posix_spawn(&child, arguments[0], &actions, nullptr, arguments.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    if (failed != 0) {
        close(pipeEnds[0]);
        return false;
    }
    std::string line;
    char c = 0;
    while (read(pipeEnds[0], &c, 1) == 1 && c != '\n')
        line += c;
    const auto end = std::chrono::steady_clock::now();
    close(pipeEnds[0]);
    int status = 0;
    waitpid(child, &status, 0);

    long long processorUs = 0;
    if (std::sscanf(line.c_str(), "first frame %lld", &processorUs) != 1)
        return false;
    result.WallMs = std::chrono::duration<double, std::milli>(end - begin).count();
    result.ProcessorMs = processorUs / 1000.0;
    return true;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Case {
    const char* Name;
    std::vector<std::string> Command;
    std::vector<double> Wall;
    std::vector<double> Processor;
};

} // namespace

int main(int argc, char** argv)
{
    int runs = 15;
    std::string jpeg;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--jpeg") == 0 && i + 1 < argc)
            jpeg = argv[++i];
        else {
            std::fprintf(stderr, "usage: bench_startup [--runs N] [--jpeg FILE]\n");
            return 2;
        }
    }
    setenv("PLAUDERWOLKE_FIRST_FRAME", "1", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);

    QTemporaryDir folder;
    if (jpeg.empty()) {
        jpeg = folder.filePath(QStringLiteral("photo-12mp.jpg")).toStdString();
        if (!syntheticPhoto(4000, 3000).save(QString::fromStdString(jpeg), "JPEG", 90)) {
            std::fprintf(stderr, "bench_startup: could not write %s\n", jpeg.c_str());
            return 1;
        }
    }

    std::vector<Case> cases = {{"hello world", {PLAUDERWOLKE_STARTUP_HELLO}, {}, {}},
                               {"program", {PLAUDERWOLKE_PROGRAM}, {}, {}},
                               {"program + JPEG", {PLAUDERWOLKE_PROGRAM, jpeg}, {}, {}}};
    // The cases take turns, so that a busy moment of the machine falls on all.
    for (int round = -1; round < runs; ++round) {
        for (Case& each : cases) {
            Start start;
            if (!startOnce(each.Command, start)) {
                std::fprintf(stderr, "bench_startup: %s reported no first frame\n", each.Name);
                return 1;
            }
            if (round >= 0) {
                each.Wall.push_back(start.WallMs);
                each.Processor.push_back(start.ProcessorMs);
            }
        }
    }

    const char* platform = std::getenv("QT_QPA_PLATFORM");
    std::printf("Start to first frame, median of %d runs, platform %s\n", runs, platform);
    std::printf("%-16s %10s %8s %14s %8s\n", "", "wall ms", "ratio", "processor ms", "ratio");
    const double helloWall = median(cases[0].Wall);
    const double helloProcessor = median(cases[0].Processor);
    for (const Case& each : cases) {
        const double wall = median(each.Wall);
        const double processor = median(each.Processor);
        std::printf("%-16s %10.1f %8.2f %14.1f %8.2f\n", each.Name, wall, wall / helloWall, processor,
                    processor / helloProcessor);
    }
    return 0;
}
