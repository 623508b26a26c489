/* SPDX-License-Identifier: MIT */
/*
 * A small C99 host: hands the library texts held in memory and prints what it
 * answers. Built against an installed CorvaleParsers with find_package (see
 * CMakeLists.txt beside this file) or with pkg-config:
 *
 *   cc -std=c99 host.c $(pkg-config --cflags --libs corvale-parsers) -o corvale_host
 */
#include <corvale_parsers.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The library takes UTF-16; this host's texts are plain ASCII, one unit per byte. */
static corvale_unit *utf16_from_ascii(const char *ascii)
{
    size_t length = strlen(ascii);
    corvale_unit *units = malloc((length + 1) * sizeof *units);
    size_t i;
    if (units == NULL)
        return NULL;
    for (i = 0; i <= length; ++i)
        units[i] = (corvale_unit)(unsigned char)ascii[i];
    return units;
}

/* Replacement results are the caller's: print, then hand back with free_string. */
static int print_replaced(const char *what, corvale_unit *text)
{
    const corvale_unit *unit;
    if (text == NULL) {
        fprintf(stderr, "%s: out of memory\n", what);
        return 0;
    }
    printf("%s: ", what);
    for (unit = text; *unit != 0; ++unit)
        putchar(*unit < 0x80 ? (int)*unit : '?');
    printf("\n");
    free_string(text);
    return 1;
}

/* The result list is the library's: read it before the next scan, never free it. */
static int print_lines(const char *what, const int32_t *lines)
{
    int32_t i;
    if (lines == NULL) {
        fprintf(stderr, "%s: out of memory\n", what);
        return 0;
    }
    printf("%s:", what);
    for (i = 1; i <= lines[0]; ++i)
        printf(" %ld", (long)lines[i]);
    printf("\n");
    return 1;
}

int main(void)
{
    static const char visual_basic[] =
        "Public Sub Main()\n"
        "    Greet \"World\"\n"
        "End Sub\n"
        "\n"
        "Private Function Greet(ByVal Name As String) As String\n"
        "    Greet = \"Hello, \" & Name\n"
        "End Function\n";
    static const char c_family[] =
        "static int square(int x)\n"
        "{\n"
        "    return x * x;\n"
        "}\n"
        "\n"
        "int main(void) { return square(3); }\n";
    corvale_unit *text, *find, *with;
    int ok;

    printf("CorvaleParsers %s\n", CORVALE_VERSION_STRING);

    text = utf16_from_ascii(visual_basic);
    if (text == NULL)
        return 1;
    ok = print_lines("Visual Basic procedures on lines", parse_vb(text));
    free(text);

    text = utf16_from_ascii(c_family);
    if (text == NULL)
        return 1;
    ok = print_lines("C function bodies on lines", parse_c(text)) && ok;
    free(text);
    parser_clear();

    text = utf16_from_ascii("total = total + subtotal; /* total */");
    find = utf16_from_ascii("total");
    with = utf16_from_ascii("sum");
    if (text == NULL || find == NULL || with == NULL)
        return 1;
    ok = print_replaced("Renamed", replace(text, find, with)) && ok;
    free(text);
    free(find);
    free(with);
    return ok ? 0 : 1;
}
