/* SPDX-License-Identifier: MIT */
/*
 * CorvaleParsers: procedure and function lines in Visual Basic and C-family
 * source text, and whole-word replacement.
 *
 * Texts are NUL-terminated UTF-16, counted in 16-bit units; surrogate pairs
 * are never decoded. Line numbers are 1-based and advance at each LF (0x0A);
 * a CR is never a line end.
 *
 * Unit type: `corvale_unit` is wchar_t on Windows and char16_t in C++11 and
 * later elsewhere, so a Windows host passes L"..." and a C++ host u"..."
 * without casts (on Windows, C++11 hosts also get inline char16_t overloads
 * below). C hosts elsewhere, and C++98 hosts, use uint16_t units (C11's
 * char16_t is the same type).
 *
 * Calling convention: cdecl on 32-bit Windows; the exported names are
 * exactly the five below, undecorated. Any stack alignment is accepted:
 * 32-bit hosts that keep the stack aligned to 4 bytes only (MSVC, Delphi,
 * VB6) may call every function.
 *
 * The header is C89 and C++98 as well as today's C and C++.
 */
#ifndef CORVALE_PARSERS_H
#define CORVALE_PARSERS_H

/* Fixed-width integers: <stdint.h> where the language or compiler has it;
 * older MSVC has its own sized types instead. */
#if defined(_MSC_VER) && _MSC_VER < 1600
typedef __int32 int32_t;
typedef unsigned __int16 uint16_t;
#else
#  include <stdint.h>
#endif

#include "corvale_parsers_version.h" /* CORVALE_VERSION_MAJOR, _MINOR, _PATCH, _STRING */

/* Whether the language has char16_t: C++11 on, or MSVC 2015 on, which does
 * not say so in __cplusplus. */
#if defined(__cplusplus) && (__cplusplus >= 201103L || (defined(_MSC_VER) && _MSC_VER >= 1900))
#  define CORVALE_HAS_CHAR16_T 1
#else
#  define CORVALE_HAS_CHAR16_T 0
#endif

/* The library's own definitions realign the stack on entry in 32-bit x86
 * builds made by GCC or Clang, which otherwise assume the 16 bytes of the
 * System V ABI (MSVC realigns where it needs to on its own). */
#if defined(CORVALE_BUILDING_LIBRARY) && defined(__i386__) && (defined(__GNUC__) || defined(__clang__))
#  define CORVALE_ENTRY __attribute__((force_align_arg_pointer))
#else
#  define CORVALE_ENTRY
#endif

#if defined(_WIN32)
#  include <wchar.h>
typedef wchar_t corvale_unit;
#  define CORVALE_CALL __cdecl
#  if defined(CORVALE_BUILDING_LIBRARY)
#    define CORVALE_API __declspec(dllexport) CORVALE_ENTRY
#  else
#    define CORVALE_API __declspec(dllimport)
#  endif
#else
#  if CORVALE_HAS_CHAR16_T
typedef char16_t corvale_unit;
#  else
typedef uint16_t corvale_unit;
#  endif
#  define CORVALE_CALL
#  if defined(__GNUC__)
#    define CORVALE_API __attribute__((visibility("default"))) CORVALE_ENTRY
#  else
#    define CORVALE_API
#  endif
#endif

#ifdef __cplusplus
extern "C" {
#endif

/*
 * Scanners and the result list.
 *
 * parse_vb and parse_c return the address of the library's one result list:
 * element 0 is the count N, elements 1..N the reported lines in text order.
 * The library owns the list: never free it. It stays valid until the next
 * call of parse_vb, parse_c or parser_clear, which reuse it.
 *
 * These three calls share that list without a lock: call them from one
 * thread at a time, and read a result before the next such call.
 *
 * A null return means memory could not be obtained; nothing was reported
 * and the library stays usable. `text` must not be null.
 */

/* Lines on which Visual Basic procedures begin (Sub, Function, Get, Set,
 * Operator as whole words in code, unless the keyword before was End). */
CORVALE_API const int32_t *CORVALE_CALL parse_vb(const corvale_unit *text);

/* Lines on which C, C++ and C# function bodies open: the line of the last
 * `(` before a `) {` at parenthesis depth 0. */
CORVALE_API const int32_t *CORVALE_CALL parse_c(const corvale_unit *text);

/* Empties the result list (its storage is kept for the next scan). */
CORVALE_API void CORVALE_CALL parser_clear(void);

/*
 * Whole-word replacement.
 *
 * replace returns a new text in which every whole-word occurrence of `find`
 * in `text` (exact, case-sensitive, left to right, not overlapping) is
 * replaced by `with`. The caller owns the result and gives it back with
 * free_string, exactly once. A null return means memory could not be
 * obtained (or the result would be larger than the platform can address).
 * None of the arguments may be null; `with` may be empty, and an empty
 * `find` gives a copy of `text`.
 *
 * replace and free_string share no state: they may run on any number of
 * threads at once, and alongside the scanners.
 */
CORVALE_API corvale_unit *CORVALE_CALL replace(const corvale_unit *text,
                                               const corvale_unit *find,
                                               const corvale_unit *with);

/* Releases a text returned by replace. A null pointer is ignored. */
CORVALE_API void CORVALE_CALL free_string(corvale_unit *text);

#ifdef __cplusplus
} /* extern "C" */

#  if defined(_WIN32) && CORVALE_HAS_CHAR16_T && !defined(CORVALE_BUILDING_LIBRARY)
/* char16_t and wchar_t are both UTF-16 on Windows but distinct C++ types. */
inline const int32_t *parse_vb(const char16_t *text)
{ return parse_vb(reinterpret_cast<const wchar_t *>(text)); }
inline const int32_t *parse_c(const char16_t *text)
{ return parse_c(reinterpret_cast<const wchar_t *>(text)); }
inline char16_t *replace(const char16_t *text, const char16_t *find,
                         const char16_t *with)
{
    return reinterpret_cast<char16_t *>(
        replace(reinterpret_cast<const wchar_t *>(text),
                reinterpret_cast<const wchar_t *>(find),
                reinterpret_cast<const wchar_t *>(with)));
}
inline void free_string(char16_t *text)
{ free_string(reinterpret_cast<wchar_t *>(text)); }
#  endif
#endif

#endif /* CORVALE_PARSERS_H */
