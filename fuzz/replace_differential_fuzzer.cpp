// The fast replacement against the reference one: text, find and with are the
// first three texts cut from the input (missing ones are empty); the text is
// also moved to begin at another position of the search's aligned blocks.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "differential.hpp"
#include "replace/replace.hpp"

namespace {

std::u16string taken(corvale::unit* output)
{
    corvale_fuzz::require(output != nullptr, "replace returned null with memory to spare");
    std::u16string text(output);
    corvale::release(output);
    return text;
}

void compare(const corvale::unit* text, const std::u16string& find, const std::u16string& with)
{
    const std::u16string expected =
        taken(corvale::replacement::reference::replace_whole_words(text, find.c_str(), with.c_str()));
    for (const corvale::instruction_set set : corvale_fuzz::all_sets) {
        if (!corvale::supports(set)) continue;
        const std::u16string found =
            taken(corvale::replacement::replace_whole_words_with(text, find.c_str(), with.c_str(), set));
        corvale_fuzz::require(found == expected, "the fast replacement differs from the reference");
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
