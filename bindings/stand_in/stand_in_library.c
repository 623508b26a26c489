/* SPDX-License-Identifier: MIT */
/*
 * A stand-in for CorvaleParsers with the same five exports, for the
 * bindings' tests of what the real library does only when memory runs out:
 * return null. It also counts the texts replace has given out and
 * free_string has not taken back.
 *
 * While stand_in_fail(1) is in force, parse_vb, parse_c and replace return
 * null. Otherwise the scanners report no line and replace returns a copy of
 * its text.
 */
#include "corvale_parsers.h"

#include <stdlib.h>
#include <string.h>

#define STAND_IN_API __attribute__((visibility("default")))

static int failing;
static long outstanding;
static const int32_t no_lines[1] = {0};

STAND_IN_API void stand_in_fail(int fail) { failing = fail; }

STAND_IN_API long stand_in_outstanding(void) { return outstanding; }

static const int32_t *scan(void) { return failing ? NULL : no_lines; }

const int32_t *parse_vb(const corvale_unit *text) { (void)text; return scan(); }

const int32_t *parse_c(const corvale_unit *text) { (void)text; return scan(); }

void parser_clear(void) {}

corvale_unit *replace(const corvale_unit *text, const corvale_unit *find, const corvale_unit *with)
{
    (void)find;
    (void)with;
    if (failing) return NULL;
    size_t length = 0;
    while (text[length] != 0) ++length;
    corvale_unit *copy = malloc((length + 1) * sizeof *copy);
    if (copy == NULL) return NULL;
    memcpy(copy, text, (length + 1) * sizeof *copy);
    ++outstanding;
    return copy;
}

void free_string(corvale_unit *text)
{
    if (text == NULL) return;
    --outstanding;
    free(text);
}
