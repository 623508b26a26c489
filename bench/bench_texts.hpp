// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The texts the benchmarks run on: generated ones of a given size, built from
// realistic fragments of each language, and the real sources of a corpus
// folder, one text per language folder with all its files concatenated.

enum class language_family { visual_basic, c_family };

struct bench_text {
    std::string name;  // e.g. "vb6" or "generated-c/1MiB"
    language_family family;
    std::u16string text;
};

// Visual Basic or C-family source of `bytes` bytes of UTF-16 (rounded down to
// a whole fragment), the same on every run.
std::u16string generated_source(language_family family, std::size_t bytes);

// For each language folder found under `corpus` (vb6, vbnet, c, cpp, csharp),
// its files in path order, decoded and concatenated. Files that are not text
// are left out.
std::vector<bench_text> corpus_texts(const std::string& corpus);

// Identifiers in `text` to replace: a long one that occurs rarely, and the
// most frequent one of at most three units.
struct replace_words {
    std::u16string rare;
    std::size_t rare_count = 0;
    std::u16string common;
    std::size_t common_count = 0;
};

replace_words choose_replace_words(const std::u16string& text);
