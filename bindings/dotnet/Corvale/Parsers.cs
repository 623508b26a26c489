// SPDX-License-Identifier: MIT
using System;
using System.Runtime.InteropServices;

namespace Corvale
{
    /// <summary>
    /// CorvaleParsers for .NET hosts: the lines on which procedures begin in
    /// Visual Basic text and function bodies open in C-family text, and
    /// whole-word replacement. Safe to call from any thread: the scans, which
    /// share one result list inside the library, are made one at a time
    /// under a lock shared by the whole process (see ScanLock), and each list
    /// is copied out before the lock is released.
    /// </summary>
    /// <remarks>
    /// A null argument is an <see cref="ArgumentNullException"/>, a text
    /// holding a NUL character (where the library would stop reading) an
    /// <see cref="ArgumentException"/>, a library that could not obtain
    /// memory an <see cref="OutOfMemoryException"/>, and a library that
    /// could not be found a <see cref="DllNotFoundException"/> naming the
    /// files looked for.
    /// </remarks>
    public static class Parsers
    {
        /// <summary>Lines (1-based, in text order) on which Visual Basic
        /// procedures begin: Sub, Function, Get, Set and Operator as whole
        /// words in code, unless the keyword before was End.</summary>
        public static int[] ParseVb(string text)
        {
            return Scan(text, NativeMethods.parse_vb);
        }

        /// <summary>Lines (1-based, in text order) on which C, C++ and C#
        /// function bodies open: the line of the last '(' before a ") {" at
        /// parenthesis depth 0.</summary>
        public static int[] ParseC(string text)
        {
            return Scan(text, NativeMethods.parse_c);
        }

        /// <summary>
        /// <paramref name="text"/> with every whole-word occurrence of
        /// <paramref name="find"/> (exact, case-sensitive, left to right,
        /// without overlap) replaced by <paramref name="with"/>. An empty
        /// find gives the text back.
        /// </summary>
        public static string Replace(string text, string find, string with)
        {
            Require(text, "text");
            Require(find, "find");
            Require(with, "with");
            if (find.Length == 0) return text;
            using (ReplacedText result = Loaded(() => NativeMethods.replace(text, find, with)))
            {
                if (result.IsInvalid)
                    throw new OutOfMemoryException("CorvaleParsers could not obtain memory for the replacement.");
                return result.Read();
            }
        }

        // The runtime's own message names only "CorvaleParsers"; the host's
        // user needs the file to install or to put on the search path.
        private static T Loaded<T>(Func<T> call)
        {
            try
            {
                return call();
            }
            catch (DllNotFoundException notFound)
            {
                throw new DllNotFoundException(
                    "The CorvaleParsers library could not be loaded: looked for " + NativeMethods.FileNames +
                    ", beside the host and on the loader's search path (" + notFound.Message + ")", notFound);
            }
        }

        private static int[] Scan(string text, Func<string, IntPtr> scanner)
        {
            Require(text, "text");
            ScanLock.Enter();
            try
            {
                IntPtr list = Loaded(() => scanner(text));
                if (list == IntPtr.Zero)
                    throw new OutOfMemoryException("CorvaleParsers could not obtain memory for the scan.");
                // Element 0 is the count, elements 1 to count the lines; the
                // next scan reuses the list, so it is copied now.
                int count = Marshal.ReadInt32(list);
                var lines = new int[count];
                Marshal.Copy(IntPtr.Add(list, sizeof(int)), lines, 0, count);
                return lines;
            }
            finally
            {
                ScanLock.Exit();
            }
        }

        private static void Require(string value, string name)
        {
            if (value == null) throw new ArgumentNullException(name);
            if (value.IndexOf('\0') >= 0)
                throw new ArgumentException("The text holds a NUL character; the library reads up to the first one.", name);
        }
    }
}
