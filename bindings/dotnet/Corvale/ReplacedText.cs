// SPDX-License-Identifier: MIT
using System;
using System.Runtime.InteropServices;

namespace Corvale
{
    // A text returned by replace, which only free_string may release (the
    // marshaller would free a returned string with another allocator). As a
    // SafeHandle it is released exactly once on every path: disposal, an
    // exception, an aborted thread, or finalisation.
    internal sealed class ReplacedText : SafeHandle
    {
        // Made by the marshaller.
        private ReplacedText() : base(IntPtr.Zero, true) { }

        // Null: the library could not obtain memory.
        public override bool IsInvalid { get { return handle == IntPtr.Zero; } }

        internal string Read() { return Marshal.PtrToStringUni(handle); }

        protected override bool ReleaseHandle()
        {
            NativeMethods.free_string(handle);
            return true;
        }
    }
}
