// SPDX-License-Identifier: MIT
// How much faster one build of the shared library scans than another, at the
// first scan of text that neither has seen: the figure a host sees when it
// opens a file, and one that corvale_bench, which scans each of its texts
// call after call, cannot give for texts small enough for the processor's
// branch predictor to learn (see bench/README.md).
//
//   corvale_compare_libraries OLD_LIBRARY NEW_LIBRARY FUNCTION TEXT [--corpus=DIR] [--slice=KIB] [--passes=N]
//                             [--rows-changed]
//
// OLD_LIBRARY and NEW_LIBRARY are two builds of libCorvaleParsers.so, at two
// different paths (copy the old one aside before building the new one).
// FUNCTION: parse_vb or parse_c. TEXT: a language folder of the corpus (vb6,
// vbnet, c, cpp, csharp; DIR or CORVALE_BENCH_CORPUS) or generated-vb or
// generated-c (8 MiB).
//
// The text is cut into slices (256 KiB by default). Each slice is read once,
// which brings it into the cache, and scanned once by each library, in turns
// (the old one first on every other slice); each pair gives a ratio of
// speeds, so that the drift of a shared machine's speed cancels out. The
// slices are taken again on each pass, by then long out of what the
// predictor holds. Prints the median speeds and the median ratio new/old with
// its quartiles, and the ratio of the two libraries' times over all slices
// (which a few slow slices of one weigh on); stops if the two libraries ever
// answer differently, unless --rows-changed says that the new build's rows
// differ (a new row may report more lines), when it counts the slices on
// which they do.

#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bench_texts.hpp"

namespace {

using scan_function = const std::int32_t* (*)(const char16_t*);

struct library {
    void* handle = nullptr;
    scan_function scan = nullptr;
};

library open_library(const char* path, const char* function)
{
    library opened;
    opened.handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    if (opened.handle == nullptr) {
        std::fprintf(stderr, "cannot load %s: %s\n", path, dlerror());
        std::exit(2);
    }
    opened.scan = reinterpret_cast<scan_function>(dlsym(opened.handle, function));
    if (opened.scan == nullptr) {
        std::fprintf(stderr, "%s has no %s\n", path, function);
        std::exit(2);
    }
    return opened;
}

double quantile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    return values[static_cast<std::size_t>(fraction * static_cast<double>(values.size() - 1) + 0.5)];
}

[[noreturn]] void usage(const char* program)
{
    std::fprintf(stderr,
                 "usage: %s OLD_LIBRARY NEW_LIBRARY parse_vb|parse_c TEXT [--corpus=DIR] [--slice=KIB] "
                 "[--passes=N] [--rows-changed]\n",
                 program);
    std::exit(2);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 5) usage(argv[0]);
    const std::string function = argv[3];
    const std::string text_name = argv[4];
    if (function != "parse_vb" && function != "parse_c") usage(argv[0]);
    std::string corpus;
    if (const char* from_environment = std::getenv("CORVALE_BENCH_CORPUS")) corpus = from_environment;
    std::size_t slice_kib = 256;
    int passes = 3;
    bool rows_changed = false;
    std::size_t slices_answered_differently = 0;
    for (int i = 5; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument.starts_with("--corpus="))
            corpus = argument.substr(9);
        else if (argument.starts_with("--slice="))
            slice_kib = std::strtoul(argv[i] + 8, nullptr, 10);
        else if (argument.starts_with("--passes="))
            passes = std::atoi(argv[i] + 9);
        else if (argument == "--rows-changed")
            rows_changed = true;
        else
            usage(argv[0]);
    }

    std::u16string text;
    if (text_name == "generated-vb" || text_name == "generated-c") {
        const auto family = text_name == "generated-vb" ? language_family::visual_basic : language_family::c_family;
        text = generated_source(family, std::size_t{8} << 20);
    } else if (!corpus.empty()) {
        for (bench_text& folder : corpus_texts(corpus))
            if (folder.name == text_name) text = std::move(folder.text);
    }
    const std::size_t slice_units = (slice_kib << 10) / sizeof(char16_t);
    if (text.size() < slice_units || slice_units == 0 || passes < 1) {
        std::fprintf(stderr, "no text %s of at least one slice (--corpus=DIR for a language folder)\n",
                     text_name.c_str());
        return 2;
    }

    const library old_library = open_library(argv[1], function.c_str());
    const library new_library = open_library(argv[2], function.c_str());
    if (old_library.handle == new_library.handle) {
        std::fprintf(stderr, "%s and %s are the same library\n", argv[1], argv[2]);
        return 2;
    }

    std::vector<double> old_speeds;
    std::vector<double> new_speeds;
    std::vector<double> ratios;
    double seconds_of[2] = {0, 0};
    volatile std::uint32_t sink = 0;
    for (int pass = 0; pass < passes; ++pass) {
        for (std::size_t slice = 0; (slice + 1) * slice_units <= text.size(); ++slice) {
            const std::u16string piece = text.substr(slice * slice_units, slice_units);
            double speeds[2];
            std::vector<std::int32_t> answers[2];
            for (std::size_t turn = 0; turn < 2; ++turn) {
                const std::size_t which = (turn + slice + static_cast<std::size_t>(pass)) % 2;  // 0: old
                std::uint32_t sum = 0;
                for (const char16_t u : piece) sum += u;
                sink = sink + sum;
                const scan_function scan = which == 0 ? old_library.scan : new_library.scan;
                const auto start = std::chrono::steady_clock::now();
                const std::int32_t* lines = scan(piece.c_str());
                const auto stop = std::chrono::steady_clock::now();
                if (lines == nullptr) {
                    std::fprintf(stderr, "%s failed\n", function.c_str());
                    return 1;
                }
                answers[which].assign(lines, lines + 1 + lines[0]);
                const double seconds = std::chrono::duration<double>(stop - start).count();
                seconds_of[which] += seconds;
                speeds[which] = static_cast<double>(piece.size() * sizeof(char16_t)) / seconds / 1e9;
            }
            if (answers[0] != answers[1] && rows_changed) {
                ++slices_answered_differently;
            } else if (answers[0] != answers[1]) {
                std::fprintf(stderr, "the libraries answer differently on slice %zu of %s\n", slice,
                             text_name.c_str());
                return 1;
            }
            old_speeds.push_back(speeds[0]);
            new_speeds.push_back(speeds[1]);
            ratios.push_back(speeds[1] / speeds[0]);
        }
    }
    std::printf("%s on %s, first scans of %zu KiB: old %.2f GB/s, new %.2f GB/s, new/old %.3f (middle half %.3f to "
                "%.3f, %zu pairs; all slices: old time / new time %.3f)\n",
                function.c_str(), text_name.c_str(), slice_kib, quantile(old_speeds, 0.5), quantile(new_speeds, 0.5),
                quantile(ratios, 0.5), quantile(ratios, 0.25), quantile(ratios, 0.75), ratios.size(),
                seconds_of[0] / seconds_of[1]);
    if (rows_changed)
        std::printf("the libraries answered differently on %zu of %zu scans\n", slices_answered_differently,
                    ratios.size());
    return 0;
}
