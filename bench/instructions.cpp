// SPDX-License-Identifier: MIT
// One call of one function on one text, for counting its instructions with
// callgrind (see callgrind_instructions.sh, which collects only inside
// corvale_measured_call and divides by the units this prints).
//
//   corvale_instructions FUNCTION TEXT [--corpus=DIR] [--set=NAME]
//
// FUNCTION: parse_vb, parse_c, replace_rare, replace_common, or any of them
// followed by _reference. TEXT: generated-vb or generated-c
// (1 MiB), or a language folder of the corpus (vb6, vbnet, c, cpp, csharp).
// NAME: an instruction set as CORVALE_INSTRUCTION_SET names it (portable,
// sse2, avx2, avx2_bmi2, neon, ...).

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "bench_texts.hpp"
#include "frame/result_list.hpp"
#include "frame/scan_frame.hpp"
#include "frame/memory.hpp"
#include "replace/replace.hpp"
#include "scanners/c_family.hpp"
#include "scanners/visual_basic.hpp"
#include "simd/instruction_sets.hpp"

namespace {

using namespace corvale;

// Everything the measured call needs, prepared beforehand so that building the text and choosing
// the words are not counted. `text` is borrowed from the string in `main`, which has to outlive
// the call.
struct call {
    std::string function;
    instruction_set set;
    const unit* text;
    replace_words words;
};

// Lives outside the measured call because `main` reads the answer after that call has returned.
result_list results;

}  // namespace

// Kept out of line and unmangled, so that callgrind can collect inside it alone.
extern "C" {
#if defined(__GNUC__)
__attribute__((noinline))
#endif
const std::int32_t* corvale_measured_call(const call* c)
{
    // Turns a walker that takes an instruction set into the two-argument callable handed to
    // `run_scan`, with the chosen set bound by value. The reference walkers take no set, so
    // `--set` does not affect them.
    const auto with_set = [set = c->set](bool (*walk)(const unit*, result_list&, instruction_set) noexcept) {
        return [set, walk](const unit* t, result_list& r) { return walk(t, r, set); };
    };
    if (c->function == "parse_vb") return run_scan(results, c->text, with_set(visual_basic::walk_with));
    if (c->function == "parse_vb_reference")
        return run_scan_on_folded_copy(results, c->text, visual_basic::reference::walk);
    if (c->function == "parse_c") return run_scan(results, c->text, with_set(c_family::walk_with));
    if (c->function == "parse_c_reference")
        return run_scan_on_folded_copy(results, c->text, c_family::reference::walk);

    // replace: the answer is the output's length, as a one-element list.
    static std::int32_t output_length[2];
    // A prefix test, so that the names ending in `_reference` match as well; the suffix is looked
    // at separately when the implementation is picked.
    const bool rare = c->function.rfind("replace_rare", 0) == 0;
    const bool common = c->function.rfind("replace_common", 0) == 0;
    if (!rare && !common) return nullptr;
    const std::u16string& find = rare ? c->words.rare : c->words.common;
    // The common word has at most three units and is replaced by three, so that output is never
    // shorter than the input. The rare word may grow or shrink, depending on its length.
    const std::u16string with = rare ? u"renamed_identifier" : u"idx";
    unit* output = c->function.ends_with("_reference")
                       ? replacement::reference::replace_whole_words(c->text, find.c_str(), with.c_str())
                       : replacement::replace_whole_words_with(c->text, find.c_str(), with.c_str(), c->set);
    if (output == nullptr) return nullptr;
    output_length[0] = 1;
    // The length is found by walking to the terminating zero, so it has to be taken before the
    // output is released. Both that walk and the release happen inside the measured call and count
    // towards its instructions.
    output_length[1] = static_cast<std::int32_t>(std::u16string_view(output).size());
    release(output);
    return output_length;
}
}

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s FUNCTION TEXT [--corpus=DIR] [--set=NAME]\n", argv[0]);
        return 2;
    }
    const std::string function = argv[1];
    const std::string text_name = argv[2];
    std::string corpus;
    if (const char* from_environment = std::getenv("CORVALE_BENCH_CORPUS")) corpus = from_environment;
    instruction_set set = widest_instruction_set();
    for (int i = 3; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.rfind("--corpus=", 0) == 0) corpus = argument.substr(9);
        else if (argument.rfind("--set=", 0) == 0 && instruction_set_named(argument.substr(6)))
            set = *instruction_set_named(argument.substr(6));
        else {
            std::fprintf(stderr, "unknown option %s\n", argument.c_str());
            return 2;
        }
    }
    if (!supports(set)) {
        std::fprintf(stderr, "this processor lacks the instruction set asked for\n");
        return 2;
    }

    std::u16string text;
    if (text_name == "generated-vb") {
        text = generated_source(language_family::visual_basic, 1 << 20);
    } else if (text_name == "generated-c") {
        text = generated_source(language_family::c_family, 1 << 20);
    } else {
        if (corpus.empty()) {
            std::fprintf(stderr, "%s needs --corpus=DIR or CORVALE_BENCH_CORPUS\n", text_name.c_str());
            return 2;
        }
        for (bench_text& t : corpus_texts(corpus))
            if (t.name == text_name) text = std::move(t.text);
        if (text.empty()) {
            std::fprintf(stderr, "no folder %s under %s\n", text_name.c_str(), corpus.c_str());
            return 2;
        }
    }

    const call c{function, set, reinterpret_cast<const unit*>(text.c_str()),
                 function.rfind("replace", 0) == 0 ? choose_replace_words(text) : replace_words{}};
    const std::int32_t* answer = corvale_measured_call(&c);
    if (answer == nullptr) {
        std::fprintf(stderr, "unknown function %s (or out of memory)\n", function.c_str());
        return 2;
    }
    std::printf("units %zu\nreported %d\n", text.size(), static_cast<int>(answer[0]));
    return 0;
}
