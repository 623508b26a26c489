// SPDX-License-Identifier: MIT
using System;
using System.Runtime.InteropServices;

namespace Corvale
{
    // The library's exports as the marshaller calls them: cdecl, texts as
    // UTF-16 (CharSet.Unicode), which is what the library reads.
    internal static class NativeMethods
    {
        // CorvaleParsers.dll on Windows; elsewhere .NET looks for
        // libCorvaleParsers.so, and Mono for what Corvale.dll.config maps the
        // name to (the SONAME, libCorvaleParsers.so.0).
        internal const string Library = "CorvaleParsers";

        // What the loader was asked for, for the message when it finds nothing.
        internal const string FileNames =
            "CorvaleParsers.dll on Windows, libCorvaleParsers.so.0 (Mono, through Corvale.dll.config) " +
            "or libCorvaleParsers.so (.NET) on Linux";

        // The address of the library's result list, shared by the process.
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Unicode)]
        internal static extern IntPtr parse_vb(string text);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Unicode)]
        internal static extern IntPtr parse_c(string text);

        // A text the caller owns: taken into a handle by the marshaller itself,
        // so nothing between the call and the handle can lose it.
        [DllImport(Library, CallingConvention = CallingConvention.Cdecl, CharSet = CharSet.Unicode)]
        internal static extern ReplacedText replace(string text, string find, string with);

        [DllImport(Library, CallingConvention = CallingConvention.Cdecl)]
        internal static extern void free_string(IntPtr text);
    }
}
