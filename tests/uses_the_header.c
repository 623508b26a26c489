/* SPDX-License-Identifier: MIT */
/* Uses every declaration of the public header. Compiled as C and as C++ in
 * every mode a host may still use, C89 and C++98 among them, with
 * -pedantic-errors (check_header_modes.cmake). */
#include <corvale_parsers.h>

typedef const int32_t *(CORVALE_CALL *scan_function)(const corvale_unit *);

int uses_the_header(const corvale_unit *text, const corvale_unit *find, const corvale_unit *with);

int uses_the_header(const corvale_unit *text, const corvale_unit *find, const corvale_unit *with)
{
    scan_function scans[2];
    const int32_t *lines;
    corvale_unit *replaced;
    int reported = 0;

    scans[0] = parse_vb;
    scans[1] = parse_c;
    lines = scans[0](text);
    if (lines) reported += (int)lines[0];
    lines = scans[1](text);
    if (lines) reported += (int)lines[0];
    parser_clear();
    replaced = replace(text, find, with);
    free_string(replaced);
    return reported + CORVALE_VERSION / 10000 - CORVALE_VERSION_MAJOR;
}
