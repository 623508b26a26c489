// SPDX-License-Identifier: MIT
// Speed of the scanners and of replace, against two floors measured in the
// same run on the same buffers: an SSE2 count of LF units (reading every
// unit once, deciding nothing) and memcpy. Each function also runs in its
// straightforward reference form, the walk that tries every row at every unit
// on a folded copy, for the before/after comparison.
//
// A generated text of 1 MiB is eight such texts, each call taking the next:
// a processor's branch predictor learns the branches of a text of a few
// hundred KiB scanned again and again (a 512 KiB slice runs twice as fast at
// its tenth scan as at its first), which no host's first scan of a text sees.
//
//   corvale_bench [--corpus=DIR] [--no-large] [Google Benchmark options]
//
// DIR (or CORVALE_BENCH_CORPUS) holds one folder per language (vb6, vbnet, c,
// cpp, csharp), each concatenated into one text. Without it only the
// generated texts run. --no-large leaves out the 64 MiB texts.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cctype>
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
#include "frame/result_list.hpp"
#include "frame/scan_frame.hpp"
#include "frame/memory.hpp"
#include "replace/replace.hpp"
#include "scanners/c_family.hpp"
#include "scanners/visual_basic.hpp"
#include "simd/instruction_sets.hpp"
#include "text_file.hpp"

namespace {

using namespace corvale;

const unit* as_units(const std::u16string& text) { return reinterpret_cast<const unit*>(text.c_str()); }

// The buffers of one text of the benchmarks, of one size: each call of a
// function takes the next (see above).
struct measured_text {
    std::string name;
    language_family family;
    std::vector<std::u16string> buffers;
};

// Hands out a text's buffers in turn, each measured function its own.
class buffer_turns {
public:
    explicit buffer_turns(const measured_text& text)
    {
        for (const std::u16string& buffer : text.buffers) buffers_.push_back(as_units(buffer));
    }
    const unit* next() noexcept
    {
        const unit* buffer = buffers_[turn_];
        turn_ = turn_ + 1 == buffers_.size() ? 0 : turn_ + 1;
        return buffer;
    }

private:
    std::vector<const unit*> buffers_;
    std::size_t turn_ = 0;
};

enum class floor_kind { lf_count, copy };

// One function measured on one text: `run` performs one call.
struct measured {
    std::string function;
    floor_kind compared_with;
    std::function<void()> run;
};

result_list reference_results;  // the reference walks' own list, beside the library's

// A scanner's fast walk through the export, with each narrower instruction
// set, and its reference walk on a folded copy ("before").
void add_scanner(std::vector<measured>& functions, const std::string& name, const measured_text& text,
                 const std::int32_t* (*exported)(const corvale_unit*),
                 bool (*fast)(const unit*, result_list&, instruction_set) noexcept,
                 bool (*reference)(const unit*, result_list&) noexcept)
{
    functions.push_back({name, floor_kind::lf_count, [turns = buffer_turns(text), exported]() mutable {
                             benchmark::DoNotOptimize(exported(reinterpret_cast<const corvale_unit*>(turns.next())));
                         }});
    if (text.buffers.size() > 1) {
        // What the predictor's learning is worth: the first buffer, every call.
        const unit* first = as_units(text.buffers.front());
        functions.push_back({name + " (one text, again and again)", floor_kind::lf_count, [first, exported] {
                                 benchmark::DoNotOptimize(exported(reinterpret_cast<const corvale_unit*>(first)));
                             }});
    }
    for (const instruction_set set : supported_instruction_sets()) {
        if (set == widest_instruction_set()) continue;
        // "[sse2]", "[avx2+bmi2]", ...
        std::string set_name = std::string("[") + name_of(set) + "]";
        for (char& c : set_name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        functions.push_back({name + set_name, floor_kind::lf_count,
                             [turns = buffer_turns(text), fast, set]() mutable {
                                 benchmark::DoNotOptimize(run_scan(reference_results, turns.next(),
                                                                   [fast, set](const unit* t, result_list& r) {
                                                                       return fast(t, r, set);
                                                                   }));
                             }});
    }
    functions.push_back({name + " reference", floor_kind::lf_count, [turns = buffer_turns(text), reference]() mutable {
                             benchmark::DoNotOptimize(run_scan_on_folded_copy(reference_results, turns.next(), reference));
                         }});
}

// replace through the export, and its reference, for one find word.
void add_replace(std::vector<measured>& functions, const std::string& name, const measured_text& text,
                 std::u16string find, std::u16string with)
{
    auto words = std::make_shared<std::pair<std::u16string, std::u16string>>(std::move(find), std::move(with));
    functions.push_back({name, floor_kind::copy, [turns = buffer_turns(text), words]() mutable {
                             corvale_unit* output = replace(reinterpret_cast<const corvale_unit*>(turns.next()),
                                                            reinterpret_cast<const corvale_unit*>(words->first.c_str()),
                                                            reinterpret_cast<const corvale_unit*>(words->second.c_str()));
                             benchmark::DoNotOptimize(output);
                             free_string(output);
                         }});
    functions.push_back({name + " reference", floor_kind::copy, [turns = buffer_turns(text), words]() mutable {
                             unit* output = replacement::reference::replace_whole_words(
                                 turns.next(), words->first.c_str(), words->second.c_str());
                             benchmark::DoNotOptimize(output);
                             release(output);
                         }});
}

// Eight generated texts of 1 MiB, cut from one text of 8 MiB.
std::vector<std::u16string> small_generated_buffers(language_family family)
{
    constexpr std::size_t count = 8;
    const std::u16string whole = generated_source(family, count << 20);
    const std::size_t units = whole.size() / count;
    std::vector<std::u16string> buffers;
    for (std::size_t i = 0; i < count; ++i) buffers.push_back(whole.substr(i * units, units));
    return buffers;
}

std::vector<measured> functions_for(const measured_text& text)
{
    std::vector<measured> functions;
    if (text.family == language_family::visual_basic)
        add_scanner(functions, "parse_vb", text, parse_vb, visual_basic::walk_with, visual_basic::reference::walk);
    else
        add_scanner(functions, "parse_c", text, parse_c, c_family::walk_with, c_family::reference::walk);

    // (Chosen in the first buffer: the others come from the same fragments.)
    const replace_words words = choose_replace_words(text.buffers.front());
    std::printf("  replace: rare word %s (%zu times), common word %s (%zu times)\n", to_utf8(words.rare).c_str(),
                words.rare_count, to_utf8(words.common).c_str(), words.common_count);
    add_replace(functions, "replace rare", text, words.rare, u"renamed_identifier");
    add_replace(functions, "replace common", text, words.common, u"idx");
    return functions;
}

struct figures {
    double bytes = 0;
    std::map<std::string, double> best_rate;  // by function, the best of the repetitions
};

std::map<std::string, figures> results_by_text;
std::vector<std::string> text_order;

void measure(benchmark::State& state, const std::function<void()>& run, std::size_t bytes)
{
    for (auto _ : state) run();
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(bytes));
}

class summary_reporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const std::string& name = run.run_name.function_name;
            const auto slash = name.find('|');
            const std::string function = name.substr(0, slash);
            const std::string text = name.substr(slash + 1);
            const auto rate = run.counters.find("bytes_per_second");
            if (rate == run.counters.end()) continue;
            double& best = results_by_text[text].best_rate[function];
            best = std::max(best, static_cast<double>(rate->second));
        }
    }
};

void print_summary(const std::map<std::string, std::vector<measured>>& functions)
{
    std::printf("\nBest of the repetitions, GB/s (10^9 bytes of UTF-16 text per second):\n\n");
    std::printf("| text | MiB | LF-count floor | memcpy floor | function | GB/s | of its floor |\n");
    std::printf("|---|---:|---:|---:|---|---:|---:|\n");
    for (const std::string& text : text_order) {
        const figures& f = results_by_text[text];
        const auto rate = [&](const std::string& function) {
            const auto found = f.best_rate.find(function);
            return found == f.best_rate.end() ? 0.0 : found->second / 1e9;
        };
        const double lf_floor = rate("floor: LF count");
        const double copy_floor = rate("floor: memcpy");
        for (const measured& m : functions.at(text)) {
            const double own = rate(m.function);
            const double floor = m.compared_with == floor_kind::lf_count ? lf_floor : copy_floor;
            std::printf("| %s | %.1f | %.2f | %.2f | %s | %.3f | %.1f%% of %s |\n", text.c_str(),
                        f.bytes / (1024.0 * 1024.0), lf_floor, copy_floor, m.function.c_str(), own,
                        floor > 0 ? 100.0 * own / floor : 0.0,
                        m.compared_with == floor_kind::lf_count ? "LF count" : "memcpy");
        }
    }
}

}  // namespace

int main(int argc, char** argv)
{
    // Defaults that keep a full run to a few minutes; the command line overrides them.
    std::vector<char*> arguments(argv, argv + argc);
    std::string min_time = "--benchmark_min_time=0.2";
    std::string repetitions = "--benchmark_repetitions=3";
    std::string report_aggregates = "--benchmark_report_aggregates_only=false";
    arguments.insert(arguments.begin() + 1, {min_time.data(), repetitions.data(), report_aggregates.data()});
    int count = static_cast<int>(arguments.size());
    benchmark::Initialize(&count, arguments.data());

    std::string corpus;
    if (const char* from_environment = std::getenv("CORVALE_BENCH_CORPUS")) corpus = from_environment;
    bool large = true;
    for (int i = 1; i < count; ++i) {
        const std::string argument = arguments[static_cast<std::size_t>(i)];
        if (argument.rfind("--corpus=", 0) == 0) {
            corpus = argument.substr(9);
        } else if (argument == "--no-large") {
            large = false;
        } else {
            std::fprintf(stderr, "unknown option %s\nusage: %s [--corpus=DIR] [--no-large] [benchmark options]\n",
                         argument.c_str(), argv[0]);
            return 2;
        }
    }

    std::vector<measured_text> texts;
    for (const auto& [family, name] : {std::pair{language_family::visual_basic, "generated-vb"},
                                       std::pair{language_family::c_family, "generated-c"}}) {
        texts.push_back({std::string(name) + " 1MiB", family, small_generated_buffers(family)});
        if (large) texts.push_back({std::string(name) + " 64MiB", family, {generated_source(family, 64 << 20)}});
    }
    if (!corpus.empty()) {
        std::vector<bench_text> real = corpus_texts(corpus);
        if (real.empty()) {
            std::fprintf(stderr, "no language folder (vb6, vbnet, c, cpp, csharp) under %s\n", corpus.c_str());
            return 2;
        }
        for (bench_text& text : real) texts.push_back({text.name, text.family, {std::move(text.text)}});
    }
    const instruction_set widest = widest_instruction_set();
    std::printf("instruction set: %s\n", name_of(widest));

    std::map<std::string, std::vector<measured>> functions;
    std::vector<std::unique_ptr<char16_t[]>> copies;
    for (const measured_text& text : texts) {
        const std::size_t units = text.buffers.front().size();  // the same in every buffer
        const std::size_t bytes = units * sizeof(char16_t);
        std::size_t lines = 0;
        for (const std::u16string& buffer : text.buffers) lines += count_lfs_sse2(buffer.data(), units) + 1;
        std::printf("%s: %zu text%s of %.2f MiB, %zu lines\n", text.name.c_str(), text.buffers.size(),
                    text.buffers.size() == 1 ? "" : "s", bytes / (1024.0 * 1024.0), lines);
        text_order.push_back(text.name);
        results_by_text[text.name].bytes = static_cast<double>(bytes);

        copies.push_back(std::make_unique<char16_t[]>(units + 1));
        char16_t* copy = copies.back().get();
        std::memset(copy, 0, bytes);  // touched, so that the floor pays no page faults
        std::vector<measured> list = {
            {"floor: LF count", floor_kind::lf_count,
             [turns = buffer_turns(text), units]() mutable {
                 benchmark::DoNotOptimize(count_lfs_sse2(turns.next(), units));
             }},
            {"floor: memcpy", floor_kind::copy, [turns = buffer_turns(text), units, copy]() mutable {
                 copy_units(copy, turns.next(), units);
                 benchmark::ClobberMemory();
             }},
        };
        for (measured& m : functions_for(text)) list.push_back(std::move(m));
        for (const measured& m : list)
            benchmark::RegisterBenchmark((m.function + "|" + text.name).c_str(), measure, m.run, bytes)
                ->Unit(benchmark::kMillisecond);
        functions[text.name] = std::move(list);
    }

    summary_reporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    print_summary(functions);
    benchmark::Shutdown();
    return 0;
}
