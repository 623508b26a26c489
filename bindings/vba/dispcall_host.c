/* SPDX-License-Identifier: MIT */
/*
 * Calls every export of the 32-bit DLL the way CorvaleParsers32.bas does,
 * and checks the answers: the library loaded with LoadLibraryW and its
 * exports found with GetProcAddress; each call made through oleaut32's
 * DispCallFunc with CC_CDECL, every argument a VARIANT of type VT_I4 holding
 * a text's address (what StrPtr gives; a String without a buffer is passed as
 * the address of a zero Long); texts as BSTRs; the scan's list and the
 * replaced text read with RtlMoveMemory (the module's CopyMemory), the
 * replaced text measured with lstrlenW and given back through free_string;
 * scans under the named mutex the module takes.
 *
 * Prints one line per failed check and exits with 1 if there was any.
 */
#include <windows.h>
#include <oleauto.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

static int failures;
static LONG no_units; /* the module's mNoUnits */

static void check(int passed, const char *what)
{
    if (!passed) {
        printf("FAILED: %s\n", what);
        ++failures;
    }
}

/* CallCdecl: the arguments as VT_I4 Variants, their types and addresses in
 * lists, the answer a Variant of type `returns` (VT_I4, or VT_EMPTY for none). */
static LONG call_cdecl(FARPROC address, VARTYPE returns, UINT count, const LONG *arguments)
{
    VARIANT values[3];
    VARTYPE types[3];
    VARIANTARG *pointers[3];
    VARIANT answer;
    for (UINT i = 0; i < count; ++i) {
        VariantInit(&values[i]);
        V_VT(&values[i]) = VT_I4;
        V_I4(&values[i]) = arguments[i];
        types[i] = V_VT(&values[i]);
        pointers[i] = &values[i];
    }
    VariantInit(&answer);
    HRESULT status = DispCallFunc(NULL, (ULONG_PTR)address, CC_CDECL, returns, count, types, pointers, &answer);
    check(status == S_OK, "DispCallFunc returns S_OK");
    if (status != S_OK || returns == VT_EMPTY) return 0;
    check(V_VT(&answer) == VT_I4, "the answer is a VT_I4");
    return V_I4(&answer);
}

/* Units: StrPtr, or the zero Long for a String without a buffer. */
static LONG units(BSTR text)
{
    return text != NULL ? (LONG)(INT_PTR)text : (LONG)(INT_PTR)&no_units;
}

struct exports {
    FARPROC parse_vb, parse_c, parser_clear, replace, free_string;
};

/* Scan: the list's count, then the whole list, copied out under the lock;
 * true when the lines are `expected` (count, then the lines). */
static int scan_gives(HANDLE scan_lock, FARPROC scanner, BSTR text, const LONG *expected)
{
    LONG lines[16] = {0};
    LONG count = 0;
    WaitForSingleObject(scan_lock, INFINITE);
    LONG argument = units(text);
    LONG list = call_cdecl(scanner, VT_I4, 1, &argument);
    if (list != 0) {
        RtlMoveMemory(&count, (const void *)(INT_PTR)list, 4);
        if (count >= 0 && count < 16) RtlMoveMemory(lines, (const void *)(INT_PTR)list, 4 * (count + 1));
    }
    ReleaseMutex(scan_lock);
    return list != 0 && count == expected[0] && memcmp(lines, expected, 4 * (count + 1)) == 0;
}

/* CorvaleReplace: the copy measured and read, then given back. */
static int replace_gives(const struct exports *library, BSTR text, BSTR find, BSTR with, const wchar_t *expected)
{
    LONG arguments[3] = {units(text), units(find), units(with)};
    LONG replaced = call_cdecl(library->replace, VT_I4, 3, arguments);
    if (replaced == 0) return 0;
    int length = lstrlenW((LPCWSTR)(INT_PTR)replaced);
    BSTR result = SysAllocStringLen(NULL, (UINT)length);
    RtlMoveMemory(result, (const void *)(INT_PTR)replaced, 2 * (SIZE_T)length);
    call_cdecl(library->free_string, VT_EMPTY, 1, &replaced);
    int same = length == (int)wcslen(expected) && memcmp(result, expected, 2 * (size_t)length) == 0;
    SysFreeString(result);
    return same;
}

int main(void)
{
    check(sizeof(void *) == 4, "a 32-bit host");
    HMODULE dll = LoadLibraryW(L"CorvaleParsers.dll");
    check(dll != NULL, "LoadLibraryW finds CorvaleParsers.dll beside the host");
    if (dll == NULL) return 1;
    struct exports library = {
        GetProcAddress(dll, "parse_vb"), GetProcAddress(dll, "parse_c"), GetProcAddress(dll, "parser_clear"),
        GetProcAddress(dll, "replace"), GetProcAddress(dll, "free_string"),
    };
    check(library.parse_vb && library.parse_c && library.parser_clear && library.replace && library.free_string,
          "GetProcAddress finds the five exports by their plain names");
    if (failures) return 1;

    wchar_t lock_name[64];
    swprintf(lock_name, 64, L"CorvaleParsers.ScanLock.%lu", (unsigned long)GetCurrentProcessId());
    HANDLE scan_lock = CreateMutexW(NULL, FALSE, lock_name);
    check(scan_lock != NULL, "CreateMutexW makes the scan lock");

    BSTR vb = SysAllocString(L"Sub Main()\n  Greet\nEnd Sub\nFunction Greet()\nEnd Function\n");
    BSTR c = SysAllocString(L"int main(void)\n{\n  if (x) {\n  }\n}\nvoid f() {\n}\n");
    BSTR empty = SysAllocString(L"");
    const LONG vb_lines[] = {2, 1, 4}, c_lines[] = {2, 1, 6}, no_lines[] = {0};
    check(scan_gives(scan_lock, library.parse_vb, vb, vb_lines), "parse_vb: lines 1 and 4");
    check(scan_gives(scan_lock, library.parse_c, c, c_lines), "parse_c: lines 1 and 6");
    check(scan_gives(scan_lock, library.parse_vb, empty, no_lines), "parse_vb of an empty BSTR: none");
    check(scan_gives(scan_lock, library.parse_c, NULL, no_lines), "parse_c of a null BSTR: none");
    call_cdecl(library.parser_clear, VT_EMPTY, 0, NULL);
    check(scan_gives(scan_lock, library.parse_vb, vb, vb_lines), "parse_vb after parser_clear");

    BSTR text = SysAllocString(L"int a = a1 + a;");
    BSTR a = SysAllocString(L"a");
    BSTR b = SysAllocString(L"b");
    BSTR pair = SysAllocString(L"x \xD835\xDCB3 \xD835\xDCB3y \xDC00");
    BSTR script_x = SysAllocString(L"\xD835\xDCB3");
    check(replace_gives(&library, text, a, b, L"int b = a1 + b;"), "replace: whole words only");
    check(replace_gives(&library, text, a, NULL, L"int  = a1 + ;"), "replace with a null BSTR: removed");
    check(replace_gives(&library, empty, a, b, L""), "replace in an empty BSTR: empty");
    check(replace_gives(&library, pair, script_x, b, L"x b \xD835\xDCB3y \xDC00"),
          "replace: a surrogate pair as the word, a lone surrogate kept");
    LONG null_text = 0;
    call_cdecl(library.free_string, VT_EMPTY, 1, &null_text);  /* free_string(NULL) does nothing */

    BSTR texts[] = {vb, c, empty, text, a, b, pair, script_x};
    for (size_t i = 0; i < sizeof texts / sizeof texts[0]; ++i) SysFreeString(texts[i]);
    CloseHandle(scan_lock);
    FreeLibrary(dll);
    printf("%s\n", failures ? "some checks failed" : "every export answered through DispCallFunc(CC_CDECL)");
    return failures ? 1 : 0;
}
