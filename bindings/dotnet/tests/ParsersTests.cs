// SPDX-License-Identifier: MIT
// NUnit tests of the binding, run by TestRunner.exe under Mono: those without
// a category against the library, those of the category StandIn against the
// stand-in library, whose calls fail on demand (each run finds its library by
// name through LD_LIBRARY_PATH), those of the category Missing where no
// library is to be found.
using System;
using System.Diagnostics;
using System.Linq;
using System.Runtime.InteropServices;
using System.Threading;
using Corvale;
using NUnit.Framework;

namespace Corvale.Tests
{
    [TestFixture]
    public class Scans
    {
        [TestCase("Sub Main()\n  x = 1\nEnd Sub\n", new[] { 1 }, TestName = "procedure and its end")]
        [TestCase("Public Function F() As Integer\nEnd Function\nPrivate Sub S()\nEnd Sub\n", new[] { 1, 3 },
                  TestName = "function and sub")]
        [TestCase("' Sub A\nREM Sub B\ns = \"Sub \"\"C\"\"\"\nSub Real()\n", new[] { 4 },
                  TestName = "comments and strings skipped")]
        [TestCase("Sub A()\r\nEnd Sub\r\nSub B()\r\n", new[] { 1, 3 }, TestName = "CR LF line ends")]
        [TestCase("' \U0001F600\U0001F600\nSub A()\n", new[] { 2 }, TestName = "pairs before a procedure")]
        [TestCase("", new int[0], TestName = "empty Visual Basic text")]
        public void VisualBasic(string text, int[] expected)
        {
            Assert.AreEqual(expected, Parsers.ParseVb(text));
        }

        [TestCase("int main(void)\n{\n  if (x) {\n  }\n}\nvoid f() {\n}\n", new[] { 1, 6 },
                  TestName = "nested block not reported")]
        [TestCase("void m(int a,\n       int b)\n{\n}\n", new[] { 1 }, TestName = "parameters over two lines")]
        [TestCase("// void g() {\nchar c = '{';\nconst char *s = \"){\";\nvoid k() {}\n", new[] { 4 },
                  TestName = "comments and literals skipped")]
        [TestCase("", new int[0], TestName = "empty C text")]
        public void CFamily(string text, int[] expected)
        {
            Assert.AreEqual(expected, Parsers.ParseC(text));
        }

        [Test]
        public void A_result_is_a_copy_the_next_scan_leaves_alone()
        {
            int[] many = Parsers.ParseC(string.Concat(Enumerable.Repeat("void f() {}\n", 300)));
            Parsers.ParseVb("Sub A()\n");
            Parsers.ParseC("");
            Assert.AreEqual(Enumerable.Range(1, 300).ToArray(), many);
        }

        [Test]
        public void Scans_from_many_threads_each_get_their_own_lines()
        {
            var work = new[]
            {
                Tuple.Create<Func<string, int[]>, string, int[]>(Parsers.ParseVb, "Sub A()\nEnd Sub\nSub B()\n", new[] { 1, 3 }),
                Tuple.Create<Func<string, int[]>, string, int[]>(Parsers.ParseC, "\n\n\nvoid f() {}\n", new[] { 4 }),
                Tuple.Create<Func<string, int[]>, string, int[]>(Parsers.ParseVb, "", new int[0]),
            };
            int failures = 0;
            var threads = work.Concat(work).Select(row => new Thread(() =>
            {
                for (int i = 0; i < 2000; i++)
                    if (!row.Item1(row.Item2).SequenceEqual(row.Item3)) Interlocked.Increment(ref failures);
            })).ToList();
            threads.ForEach(t => t.Start());
            threads.ForEach(t => t.Join());
            Assert.AreEqual(0, failures);
        }

        [Test]
        public void The_lock_is_the_process_wide_named_mutex()
        {
            // What another copy of the binding in this process would open.
            int processId;
            using (Process self = Process.GetCurrentProcess()) processId = self.Id;
            using (var other = new Mutex(false, "CorvaleParsers.ScanLock." + processId))
            {
                int[] lines = null;
                var scan = new Thread(() => lines = Parsers.ParseVb("Sub A()\n"));
                other.WaitOne();
                scan.Start();
                bool finishedWhileHeld = scan.Join(TimeSpan.FromMilliseconds(300));
                other.ReleaseMutex();
                scan.Join();
                Assert.IsFalse(finishedWhileHeld, "the scan ran while another holder had the lock");
                Assert.AreEqual(new[] { 1 }, lines);
            }
        }
    }

    [TestFixture]
    public class Replacement
    {
        [TestCase("int a = a1 + a;", "a", "b", "int b = a1 + b;", TestName = "whole words only")]
        [TestCase("foo_a a_foo a", "a", "zz", "foo_a a_foo zz", TestName = "underscore joins words")]
        [TestCase("x Foo FOO foo", "foo", "bar", "x Foo FOO bar", TestName = "case-sensitive")]
        [TestCase("aaaa", "aa", "x", "aaaa", TestName = "overlapping halves")]
        [TestCase("a", "a", "", "", TestName = "empty with")]
        [TestCase("", "a", "b", "", TestName = "empty text")]
        [TestCase("a b", "", "c", "a b", TestName = "empty find gives the text back")]
        [TestCase("\u00e9a a", "a", "b", "\u00e9a b", TestName = "latin-1 word unit")]
        [TestCase("\U0001D4B3 \U0001D4B3x", "\U0001D4B3", "y", "y \U0001D4B3x", TestName = "pair as the word")]
        [TestCase("\ud800 a \udc00", "a", "b", "\ud800 b \udc00", TestName = "lone surrogates pass through")]
        public void Cases(string text, string find, string with, string expected)
        {
            Assert.AreEqual(expected, Parsers.Replace(text, find, with));
        }

        [Test]
        public void Longer_than_the_first_buffer()
        {
            string text = string.Concat(Enumerable.Repeat("a ", 3000));
            Assert.AreEqual(string.Concat(Enumerable.Repeat("abcdefgh ", 3000)), Parsers.Replace(text, "a", "abcdefgh"));
        }
    }

    [TestFixture]
    public class Refusals
    {
        [Test]
        public void A_null_argument_is_named()
        {
            var calls = new Tuple<string, string, TestDelegate>[]
            {
                Tuple.Create<string, string, TestDelegate>("ParseVb", "text", () => Parsers.ParseVb(null)),
                Tuple.Create<string, string, TestDelegate>("ParseC", "text", () => Parsers.ParseC(null)),
                Tuple.Create<string, string, TestDelegate>("Replace text", "text", () => Parsers.Replace(null, "a", "b")),
                Tuple.Create<string, string, TestDelegate>("Replace find", "find", () => Parsers.Replace("a", null, "b")),
                Tuple.Create<string, string, TestDelegate>("Replace with", "with", () => Parsers.Replace("a", "a", null)),
            };
            foreach (var call in calls)
                Assert.AreEqual(call.Item2, Assert.Throws<ArgumentNullException>(call.Item3, call.Item1).ParamName, call.Item1);
        }

        [Test]
        public void A_NUL_character_is_refused()
        {
            Assert.Throws<ArgumentException>(() => Parsers.ParseVb("Sub A()\0\nSub B()\n"));
            Assert.Throws<ArgumentException>(() => Parsers.Replace("a", "a\0", "b"));
        }
    }

    [TestFixture, Category("Missing")]
    public class MissingLibrary
    {
        // Run where the loader finds no library by any of its names.
        [Test]
        public void The_exception_names_the_files_looked_for()
        {
            var calls = new Tuple<string, TestDelegate>[]
            {
                Tuple.Create<string, TestDelegate>("ParseVb", () => Parsers.ParseVb("Sub A()\n")),
                Tuple.Create<string, TestDelegate>("Replace", () => Parsers.Replace("a b", "a", "c")),
            };
            foreach (var call in calls)
            {
                var error = Assert.Throws<DllNotFoundException>(call.Item2, call.Item1);
                StringAssert.Contains("libCorvaleParsers.so.0", error.Message, call.Item1);
                StringAssert.Contains("CorvaleParsers.dll", error.Message, call.Item1);
            }
        }
    }

    [TestFixture, Category("StandIn")]
    public class OutOfMemory
    {
        [DllImport("CorvaleParsers", CallingConvention = CallingConvention.Cdecl)]
        private static extern void stand_in_fail(int fail);

        [DllImport("CorvaleParsers", CallingConvention = CallingConvention.Cdecl)]
        private static extern long stand_in_outstanding();

        [TearDown]
        public void Succeed_again() { stand_in_fail(0); }

        [Test]
        public void A_null_from_the_library_is_an_OutOfMemoryException()
        {
            stand_in_fail(1);
            Assert.Throws<OutOfMemoryException>(() => Parsers.ParseVb("Sub A()\n"), "ParseVb");
            Assert.Throws<OutOfMemoryException>(() => Parsers.ParseC("void f() {}\n"), "ParseC");
            Assert.Throws<OutOfMemoryException>(() => Parsers.Replace("a b", "a", "c"), "Replace");
            stand_in_fail(0);
            Assert.AreEqual(new int[0], Parsers.ParseVb("Sub A()\n"), "the lock was given back after the failure");
        }

        [Test]
        public void Every_replaced_text_goes_back_to_the_library()
        {
            Assert.AreEqual("a b", Parsers.Replace("a b", "a", "c"));  // the stand-in copies
            Assert.AreEqual(0, stand_in_outstanding());
        }
    }
}
