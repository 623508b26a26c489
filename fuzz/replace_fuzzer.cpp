// SPDX-License-Identifier: MIT
// replace and free_string on arbitrary text, find and with: the first three
// texts cut from the input (missing ones are empty, so find may be empty,
// which gives a copy of the text).

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz_input.hpp"

namespace {

using corvale_fuzz::require;

// Occurrences of find in text, left to right without overlap, as replace
// takes them; whole-word or not.
std::size_t occurrences(const std::u16string& text, const std::u16string& find)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(find); at != std::u16string::npos;
         at = text.find(find, at + find.size()))
        ++count;
    return count;
}

// What holds for any correct answer: only occurrences of find change, each
// into with or not at all.
void check_replacement(const std::u16string& text, const std::u16string& find,
                       const std::u16string& with, const std::u16string& output)
{
    const std::size_t found = find.empty() ? 0 : occurrences(text, find);
    if (found == 0 || find == with) {
        require(output == text, "text changed though nothing could be replaced");
        return;
    }
    if (find.size() == with.size()) {
        require(output.size() == text.size(), "length changed by same-length replacements");
        return;
    }
    const bool longer = with.size() > find.size();
    const std::size_t step = longer ? with.size() - find.size() : find.size() - with.size();
    const std::size_t change =
        longer ? output.size() - text.size() : text.size() - output.size();
    require(longer ? output.size() >= text.size() : output.size() <= text.size(),
            "length moved the wrong way");
    require(change % step == 0, "length change is not a whole number of replacements");
    require(change / step <= found, "more replacements than occurrences");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::u16string> parts = corvale_fuzz::texts_from(data, size);
    parts.resize(std::max<std::size_t>(parts.size(), 3));
    const std::vector<std::u16string> originals = parts;
    const std::u16string& text = parts[0];
    const std::u16string& find = parts[1];
    const std::u16string& with = parts[2];

    corvale_unit* output = replace(corvale_fuzz::units(text), corvale_fuzz::units(find),
                                   corvale_fuzz::units(with));
    require(output != nullptr, "replace returned null with memory to spare");
    const std::u16string result(reinterpret_cast<const char16_t*>(output));
    free_string(output);
    free_string(nullptr);

    require(parts == originals, "replace changed its input");
    check_replacement(text, find, with, result);
    return 0;
}
