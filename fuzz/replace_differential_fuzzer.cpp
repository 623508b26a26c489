// SPDX-License-Identifier: MIT
// The fast replacement against the reference one: text, find and with are the
// first three texts cut from the input (missing ones are empty); the text is
// also moved to begin at another position of the search's aligned blocks.
// Both the texts and the sizes of the blocks each asks for must agree.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "counting_allocator.hpp"
#include "differential.hpp"
#include "replace/replace.hpp"

namespace {

struct replacement {
    std::u16string text;
    std::vector<std::size_t> blocks;
};

template <class Replace>
replacement taken(Replace&& replace_call)
{
    const counting_allocator memory;
    corvale::unit* output = replace_call();
    corvale_fuzz::require(output != nullptr, "replace returned null with memory to spare");
    replacement result{std::u16string(output), memory.requested_bytes()};
    corvale::release(output);
    return result;
}

void compare(const corvale::unit* text, const std::u16string& find, const std::u16string& with)
{
    const replacement expected = taken(
        [&] { return corvale::replacement::reference::replace_whole_words(text, find.c_str(), with.c_str()); });
    for (const corvale::instruction_set set : corvale_fuzz::sets_to_compare()) {
        const replacement found = taken(
            [&] { return corvale::replacement::replace_whole_words_with(text, find.c_str(), with.c_str(), set); });
        corvale_fuzz::require(found.text == expected.text, "the fast replacement differs from the reference");
        corvale_fuzz::require(found.blocks == expected.blocks,
                              "the fast replacement asks for other blocks than the reference");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::u16string> parts = corvale_fuzz::texts_from(data, size);
    parts.resize(std::max<std::size_t>(parts.size(), 3));
    compare(reinterpret_cast<const corvale::unit*>(parts[0].c_str()), parts[1], parts[2]);
    const corvale_fuzz::placed_text moved(parts[0], (parts[0].size() * 7 + size) % 64);
    compare(moved.get(), parts[1], parts[2]);
    return 0;
}
