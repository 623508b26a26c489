// SPDX-License-Identifier: MIT
// Calls every export with the stack 0, 4, 8 and 12 bytes off a multiple of
// 16, as 32-bit Windows hosts built by MSVC, Delphi or VB6 do: their ABI
// promises 4 bytes only. The library must not assume more. CTest runs this
// program once for each walk (CORVALE_INSTRUCTION_SET), so that the SSE2
// walks are tried on processors that have wider ones.

#include <gtest/gtest.h>

#include <corvale_parsers.h>

#include <cstdint>
#include <string>
#include <vector>

#include "repeated_text.hpp"

#if !(defined(__i386__) && (defined(__GNUC__) || defined(__clang__)))
#  error "the trampoline below is 32-bit x86 code for GCC and Clang"
#endif

namespace {

// void (*)(void) is the type any function pointer may be cast to and back.
using any_function = void (*)();
using replace_function = corvale_unit*(CORVALE_CALL*)(const corvale_unit*, const corvale_unit*, const corvale_unit*);
using free_function = void(CORVALE_CALL*)(corvale_unit*);

// Calls `function(a, b, c)` (cdecl; a function of fewer arguments ignores
// the rest) with the stack pointer `offset` bytes below a multiple of 16 at
// the call, where the System V ABI would have it on the multiple itself.
//
//   and $-16, %esp     esp = 16k
//   sub offset, %esp   esp = 16k - offset
//   sub $4, %esp       \ with the three arguments pushed:
//   push c, b, a       / esp = 16k - offset - 16 at the call
extern "C" __attribute__((naked, noinline)) void* call_with_stack_offset(any_function, std::uint32_t /*offset*/,
                                                                         const void*, const void*, const void*)
{
    __asm__(
        "push %ebp\n\t"
        "mov %esp, %ebp\n\t"
        "and $-16, %esp\n\t"
        "sub 12(%ebp), %esp\n\t"
        "sub $4, %esp\n\t"
        "push 24(%ebp)\n\t"
        "push 20(%ebp)\n\t"
        "push 16(%ebp)\n\t"
        "call *8(%ebp)\n\t"
        "mov %ebp, %esp\n\t"
        "pop %ebp\n\t"
        "ret\n\t");
}

template <class Function>
void* call_misaligned(Function function, std::uint32_t offset, const void* a = nullptr, const void* b = nullptr,
                      const void* c = nullptr)
{
    return call_with_stack_offset(reinterpret_cast<any_function>(function), offset, a, b, c);
}

const corvale_unit* units(const std::u16string& text) { return reinterpret_cast<const corvale_unit*>(text.c_str()); }

std::vector<std::int32_t> copied(const std::int32_t* list)
{
    if (list == nullptr) return {};
    return std::vector<std::int32_t>(list, list + 1 + list[0]);
}

// Long enough for several 64-unit groups, with strings, comments and nesting
// that the walks follow from their masks.
const std::u16string visual_basic_text = repeated(
    u"Public Sub Load(ByVal Name As String) ' a comment \"\n"
    u"    Dim s As String: s = \"Sub \"\" Function\"\n"
    u"End Sub\r\n"
    u"Private Function Total() As Long\n  Total = 1\nEnd Function\n",
    40);

const std::u16string c_family_text = repeated(
    u"static int add(int a, int b) /* ) { */ {\n"
    u"    const char *s = \"){\\\"\"; // ) {\n"
    u"    return a + b + '}';\n"
    u"}\n#define M(x) { x }\nnamespace n { void f(void)\n{ if (a) { g(); } } }\n",
    40);

constexpr std::uint32_t offsets[] = {0, 4, 8, 12};

// parser_clear is called misaligned between the scans; it writes no count,
// so what shows it worked is the next scan's list.
TEST(StackAlignment, ScannersAnswerAsFromAnAlignedStack)
{
    struct scanner_case {
        const char* name;
        const std::int32_t*(CORVALE_CALL* scan)(const corvale_unit*);
        const std::u16string& text;
    };
    const scanner_case cases[] = {
        {"parse_vb", parse_vb, visual_basic_text},
        {"parse_c", parse_c, c_family_text},
    };
    for (const scanner_case& c : cases) {
        const std::vector<std::int32_t> expected = copied(c.scan(units(c.text)));
        ASSERT_GT(expected.size(), 40u) << c.name;
        for (const std::uint32_t offset : offsets) {
            const auto* list = static_cast<const std::int32_t*>(call_misaligned(c.scan, offset, units(c.text)));
            EXPECT_EQ(copied(list), expected) << c.name << " with the stack " << offset << " bytes off";
            call_misaligned(parser_clear, offset);
        }
    }
}

TEST(StackAlignment, ReplaceAndFreeStringAsFromAnAlignedStack)
{
    const std::u16string find = u"Total", with = u"Sum";
    corvale_unit* aligned = replace(units(visual_basic_text), units(find), units(with));
    ASSERT_NE(aligned, nullptr);
    const std::u16string expected(reinterpret_cast<const char16_t*>(aligned));
    free_string(aligned);
    ASSERT_NE(expected, visual_basic_text);

    for (const std::uint32_t offset : offsets) {
        auto* result = static_cast<corvale_unit*>(
            call_misaligned(static_cast<replace_function>(replace), offset, units(visual_basic_text), units(find), units(with)));
        ASSERT_NE(result, nullptr) << "with the stack " << offset << " bytes off";
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(result)), expected)
            << "with the stack " << offset << " bytes off";
        call_misaligned(static_cast<free_function>(free_string), offset, result);
    }
}

}  // namespace
