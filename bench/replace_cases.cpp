// SPDX-License-Identifier: MIT
// The three cases where replace once fell far behind a copy of its text,
// each with the ratio it must keep, measured in one run:
//
// - placement: the host's text at each of the 2048 even byte offsets within
//   a page, replacing a rare word; the worst offset against memcpy of the
//   same text (at least 0.5);
// - one-letter words: `e` and `i`, which stand mostly inside longer words,
//   against the rare word on the same text (at least 0.25);
// - self-similar find words: 1 Mi units of `a`, a find word of 4095 `a` and
//   one `b` against one of 15 `a` and one `b` (at most 50 times the time).
//
//   corvale_replace_cases --corpus=DIR [Google Benchmark options]
//
// DIR (or CORVALE_BENCH_CORPUS) holds the corpus; the text is the first
// 256 KiB of its c folder. CORVALE_INSTRUCTION_SET caps the set as for any
// call of the library.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bench_texts.hpp"
#include "corvale_parsers.h"
#include "floors.hpp"
#include "simd/instruction_sets.hpp"
#include "text_file.hpp"

namespace {

constexpr std::size_t page_bytes = 4096;
constexpr std::size_t text_bytes = 256 * 1024;
constexpr std::size_t text_units = text_bytes / sizeof(char16_t);

const corvale_unit* wide(const char16_t* text) { return reinterpret_cast<const corvale_unit*>(text); }

void replace_once(const char16_t* text, const std::u16string& find, const std::u16string& with)
{
    corvale_unit* output = replace(wide(text), wide(find.c_str()), wide(with.c_str()));
    benchmark::DoNotOptimize(output);
    free_string(output);
}

// A page-aligned buffer holding a text at a chosen byte offset within its
// first page, as a host's own allocation may place it.
class placed_text {
public:
    explicit placed_text(std::size_t units)
        : storage_(static_cast<char*>(std::aligned_alloc(page_bytes, pages_for(units) * page_bytes))), units_(units)
    {
        std::memset(storage_.get(), 0, page_bytes + (units + 1) * sizeof(char16_t));
    }
    char16_t* place(const std::u16string& text, std::size_t offset)
    {
        auto* at = reinterpret_cast<char16_t*>(storage_.get() + offset);
        std::copy(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(units_), at);
        at[units_] = u'\0';
        return at;
    }

private:
    // Room for the text at any offset within the first page.
    static std::size_t pages_for(std::size_t units) { return 2 + (units + 1) * sizeof(char16_t) / page_bytes; }
    struct freeing {
        void operator()(char* p) const { std::free(p); }
    };
    std::unique_ptr<char, freeing> storage_;
    std::size_t units_;
};

// Seconds of the fastest of `calls` calls.
double fastest(const std::function<void()>& call, int calls)
{
    double best = 1e30;
    for (int i = 0; i < calls; ++i) {
        const auto start = std::chrono::steady_clock::now();
        call();
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return best;
}

struct sweep_result {
    std::size_t worst_offset = 0;
    double worst_rate = 1e30;
    std::size_t best_offset = 0;
    double best_rate = 0;
};

// Every even offset within a page, a few calls each.
sweep_result sweep_placements(placed_text& host, const std::u16string& text, const std::u16string& find,
                              const std::u16string& with)
{
    sweep_result result;
    for (std::size_t offset = 0; offset < page_bytes; offset += 2) {
        const char16_t* at = host.place(text, offset);
        const double rate = text_bytes / fastest([&] { replace_once(at, find, with); }, 5) / 1e9;
        if (rate < result.worst_rate) result = {offset, rate, result.best_offset, result.best_rate};
        if (rate > result.best_rate) {
            result.best_offset = offset;
            result.best_rate = rate;
        }
    }
    return result;
}

std::map<std::string, double> best_rate;  // bytes per second, by benchmark, the best repetition

class collecting_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const auto rate = run.counters.find("bytes_per_second");
            if (rate == run.counters.end()) continue;
            double& best = best_rate[run.run_name.function_name];
            best = std::max(best, static_cast<double>(rate->second));
        }
    }
};

void add(const std::string& name, std::size_t bytes, std::function<void()> call)
{
    benchmark::RegisterBenchmark(
        name.c_str(),
        [call = std::move(call), bytes](benchmark::State& state) {
            for (auto _ : state) call();
            state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                                    static_cast<std::int64_t>(bytes));
        })
        ->Unit(benchmark::kMicrosecond);
}

double gb_per_second(const std::string& name) { return best_rate[name] / 1e9; }

}  // namespace

int main(int argc, char** argv)
{
    std::vector<char*> arguments(argv, argv + argc);
    std::string min_time = "--benchmark_min_time=0.2";
    std::string repetitions = "--benchmark_repetitions=5";
    std::string aggregates = "--benchmark_report_aggregates_only=false";
    arguments.insert(arguments.begin() + 1, {min_time.data(), repetitions.data(), aggregates.data()});
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());

    std::string corpus;
    if (const char* from_environment = std::getenv("CORVALE_BENCH_CORPUS")) corpus = from_environment;
    for (int i = 1; i < count; ++i) {
        const std::string argument = arguments[static_cast<std::size_t>(i)];
        if (argument.rfind("--corpus=", 0) == 0) {
            corpus = argument.substr(9);
        } else {
            std::fprintf(stderr, "unknown option %s\nusage: %s --corpus=DIR [benchmark options]\n",
                         argument.c_str(), argv[0]);
            return 2;
        }
    }
    std::u16string text;
    for (bench_text& t : corpus.empty() ? std::vector<bench_text>{} : corpus_texts(corpus))
        if (t.name == "c") text = std::move(t.text);
    if (text.size() < text_units) {
        std::fprintf(stderr, "no c folder of at least 256 KiB under '%s' (--corpus=DIR)\n", corpus.c_str());
        return 2;
    }
    text.resize(text_units);
    std::printf("instruction set: %s\n", corvale::name_of(corvale::widest_instruction_set()));

    const replace_words words = choose_replace_words(text);
    const std::u16string rare = words.rare;
    const std::u16string renamed = u"renamed_identifier";
    std::printf("text: the first 256 KiB of the c folder; rare word %s (%zu times)\n",
                to_utf8(rare).c_str(), words.rare_count);

    // Placement: the sweep finds the worst and the best offsets, which the
    // benchmarks then measure beside memcpy of the same text. memcpy copies
    // into a touched buffer 64 bytes past the source modulo a page, where it
    // runs at its best.
    placed_text worst_host(text_units), best_host(text_units);
    const sweep_result sweep = sweep_placements(worst_host, text, rare, renamed);
    std::printf("placement sweep (2048 offsets, best of 5 calls each): worst %.2f GB/s at byte %zu, best %.2f "
                "GB/s at byte %zu\n",
                sweep.worst_rate, sweep.worst_offset, sweep.best_rate, sweep.best_offset);
    const char16_t* worst = worst_host.place(text, sweep.worst_offset);
    const char16_t* best = best_host.place(text, sweep.best_offset);
    placed_text copy_target(text_units);
    char16_t* copy_to = copy_target.place(text, (sweep.worst_offset + 64) % page_bytes);

    const std::string worst_name = "placement: replace rare, worst offset " + std::to_string(sweep.worst_offset);
    const std::string best_name = "placement: replace rare, best offset " + std::to_string(sweep.best_offset);
    const std::string copy_name = "placement: memcpy of the text at the worst offset";
    add(worst_name, text_bytes, [=] { replace_once(worst, rare, renamed); });
    add(best_name, text_bytes, [=] { replace_once(best, rare, renamed); });
    add(copy_name, text_bytes, [=] {
        copy_units(copy_to, worst, text_units);
        benchmark::ClobberMemory();
    });

    // One-letter words on the same text (at the best offset), against the rare word.
    const std::string rare_name = "words: replace rare";
    add(rare_name, text_bytes, [=] { replace_once(best, rare, renamed); });
    for (const char16_t* letter : {u"e", u"i"})
        add(std::string("words: replace ") + to_utf8(letter), text_bytes,
            [=, find = std::u16string(letter)] { replace_once(best, find, u"x"); });

    // Self-similar find words.
    const std::u16string as(std::size_t{1} << 20, u'a');
    const std::u16string long_word = std::u16string(4095, u'a') + u'b';
    const std::u16string short_word = std::u16string(15, u'a') + u'b';
    const std::size_t as_bytes = as.size() * sizeof(char16_t);
    add("self-similar: 4096 units", as_bytes, [=] { replace_once(as.c_str(), long_word, u"x"); });
    add("self-similar: 16 units", as_bytes, [=] { replace_once(as.c_str(), short_word, u"x"); });

    collecting_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    const double copy = gb_per_second(copy_name);
    const double e = gb_per_second("words: replace e");
    const double i = gb_per_second("words: replace i");
    const double rare_rate = gb_per_second(rare_name);
    const double self_similar = gb_per_second("self-similar: 16 units") / gb_per_second("self-similar: 4096 units");
    std::printf("\nBest repetitions, GB/s of UTF-16 text:\n\n");
    std::printf("| case | measured | against | ratio | target |\n|---|---:|---:|---:|---|\n");
    std::printf("| placement: worst offset %zu vs memcpy | %.2f | %.2f | %.2f | >= 0.5 |\n", sweep.worst_offset,
                gb_per_second(worst_name), copy, gb_per_second(worst_name) / copy);
    std::printf("| placement: best offset %zu vs memcpy | %.2f | %.2f | %.2f | |\n", sweep.best_offset,
                gb_per_second(best_name), copy, gb_per_second(best_name) / copy);
    std::printf("| one letter: e vs rare word | %.2f | %.2f | %.2f | >= 0.25 |\n", e, rare_rate, e / rare_rate);
    std::printf("| one letter: i vs rare word | %.2f | %.2f | %.2f | >= 0.25 |\n", i, rare_rate, i / rare_rate);
    std::printf("| self-similar: time of 4096 units / 16 units | %.3f | %.2f | %.1f | <= 50 |\n",
                gb_per_second("self-similar: 4096 units"), gb_per_second("self-similar: 16 units"),
                self_similar);
    benchmark::Shutdown();
    return 0;
}
