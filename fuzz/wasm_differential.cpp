// SPDX-License-Identifier: MIT
// The differential fuzz targets in one WebAssembly module, for replaying
// their inputs under Node (fuzz/wasm_replay.test.mjs): each target's entry
// point is compiled under a name of its own (cmake/CorvaleWasm.cmake), so
// that one module holds all three, and this file adds the pieces of text the
// replay builds its own inputs from, taken from the scanners' rows.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "row_tokens.hpp"
#include "simd/instruction_set_registry.hpp"

namespace {

// Every row's spellings and the units around them (row_tokens.hpp), each
// followed by a NUL.
const std::u16string& fragments()
{
    static const std::u16string joined = [] {
        std::u16string all;
        for (const auto& tokens :
             {corvale::row_tokens::visual_basic_tokens(), corvale::row_tokens::c_family_tokens()})
            for (const std::u16string& piece : corvale::row_tokens::fragments_of(tokens)) {
                all += piece;
                all += u'\0';
            }
        return all;
    }();
    return joined;
}

}  // namespace

extern "C" {

// Whether the targets compare the WebAssembly SIMD walk too: true in the
// module built with it.
__attribute__((export_name("compares_simd128"))) bool compares_simd128()
{
    return corvale::supports(corvale::instruction_set::simd128);
}

// The fragments, a NUL after each: row_fragments_length() units in all.
__attribute__((export_name("row_fragments"))) const char16_t* row_fragments() { return fragments().data(); }

__attribute__((export_name("row_fragments_length"))) std::uint32_t row_fragments_length()
{
    return static_cast<std::uint32_t>(fragments().size());
}

}  // extern "C"
