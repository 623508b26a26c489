// SPDX-License-Identifier: MIT
// What the library asks of the instruction sets, from their registry.

#include "simd/instruction_sets.hpp"

#include <array>
#include <cstdlib>
#include <optional>
#include <span>
#include <string_view>

#include "simd/instruction_set_registry.hpp"

namespace corvale {

namespace {

struct set_facts {
    instruction_set id{};
    std::string_view name;
    std::string_view identifier;
    bool built = false;
    bool (*supported)() noexcept = nullptr;
    std::optional<instruction_set> narrower;
};

template <class Set>
constexpr std::optional<instruction_set> id_of() noexcept
{
    std::optional<instruction_set> found;
    for_each_instruction_set([&]<instruction_set Id, class Entry>() {
        if constexpr (std::is_same_v<Entry, Set>) found = Id;
    });
    return found;
}

constexpr auto registry_facts() noexcept
{
    std::array<set_facts, instruction_set_registry::size> facts{};
    std::size_t i = 0;
    for_each_instruction_set([&]<instruction_set Id, class Set>() {
        set_facts& f = facts[i++];
        f.id = Id;
        f.name = Set::name;
        f.identifier = Set::identifier;
        f.built = Set::built;
        if constexpr (Set::built) f.supported = &Set::supported;
        if constexpr (!std::is_void_v<typename Set::narrower>) f.narrower = id_of<typename Set::narrower>();
    });
    return facts;
}

constexpr auto facts = registry_facts();

const set_facts& facts_of(instruction_set set) noexcept { return facts[static_cast<std::size_t>(set)]; }

// The ids of the sets for which `keep` holds, in the registry's order.
struct id_list {
    std::array<instruction_set, facts.size()> ids{};
    std::size_t count = 0;
    std::span<const instruction_set> view() const noexcept { return {ids.data(), count}; }
};

template <class Keep>
id_list ids_where(Keep keep) noexcept
{
    id_list list;
    for (const set_facts& f : facts)
        if (keep(f)) list.ids[list.count++] = f.id;
    return list;
}

bool ignored_in_names(char c) noexcept { return c == '_' || c == '+' || c == '-' || c == ' '; }
char small(char c) noexcept { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// Whether two names are the same once case and the units ignored_in_names
// are set aside: "AVX2+BMI2", "avx2_bmi2" and "avx2bmi2" are one name.
bool same_name(std::string_view a, std::string_view b) noexcept
{
    std::size_t i = 0;
    std::size_t j = 0;
    for (;;) {
        while (i < a.size() && ignored_in_names(a[i])) ++i;
        while (j < b.size() && ignored_in_names(b[j])) ++j;
        if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
        if (small(a[i++]) != small(b[j++])) return false;
    }
}

// Whether `set` is `cap` or one of the sets it extends.
bool allowed_by(instruction_set cap, instruction_set set) noexcept
{
    for (std::optional<instruction_set> s = cap; s; s = facts_of(*s).narrower)
        if (*s == set) return true;
    return false;
}

}  // namespace

bool supports(instruction_set set) noexcept
{
    const set_facts& f = facts_of(set);
    return f.built && f.supported();
}

std::span<const instruction_set> built_instruction_sets() noexcept
{
    static const id_list built = ids_where([](const set_facts& f) { return f.built; });
    return built.view();
}

std::span<const instruction_set> supported_instruction_sets() noexcept
{
    static const id_list supported = ids_where([](const set_facts& f) { return f.built && f.supported(); });
    return supported.view();
}

std::optional<instruction_set> instruction_set_named(std::string_view name) noexcept
{
    // A name of nothing but ignored units names nothing.
    bool blank = true;
    for (const char c : name) blank = blank && ignored_in_names(c);
    if (blank) return std::nullopt;
    for (const set_facts& f : facts)
        if (same_name(name, f.name) || same_name(name, f.identifier)) return f.id;
    return std::nullopt;
}

environment_cap instruction_set_cap_from_environment() noexcept
{
#if defined(__wasm__)
    // A WebAssembly module has no environment: its host picks the module.
    const char* named = nullptr;
#else
    const char* named = std::getenv("CORVALE_INSTRUCTION_SET");
#endif
    if (named == nullptr || *named == '\0') return {nullptr, true, std::nullopt};
    const std::optional<instruction_set> set = instruction_set_named(named);
    return {named, set.has_value(), set.value_or(instruction_set::portable)};
}

instruction_set widest_instruction_set() noexcept
{
    static const instruction_set widest = [] {
        const std::optional<instruction_set> cap = instruction_set_cap_from_environment().widest_allowed;
        instruction_set found = instruction_set::portable;
        for (const instruction_set set : supported_instruction_sets())
            if (!cap || allowed_by(*cap, set)) found = set;
        return found;
    }();
    return widest;
}

const char* name_of(instruction_set set) noexcept
{
    // Every name is a literal, so its view ends in a NUL.
    return facts_of(set).name.data();
}

}  // namespace corvale
