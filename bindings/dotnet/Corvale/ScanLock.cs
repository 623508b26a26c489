// SPDX-License-Identifier: MIT
using System;
using System.Diagnostics;
using System.Threading;

namespace Corvale
{
    // The lock every scan in the process is made under. The library keeps one
    // result list per process, so a lock private to this assembly would not
    // do: plug-ins in other AppDomains, or with their own copy of this
    // binding (another version of the assembly, or this source compiled into
    // their own), would scan beside it. A named mutex is one kernel object for
    // every opener of its name, and the process id in the name keeps other
    // processes, which have lists of their own, out of it. Any other code in
    // the process may serialise its scans with these by opening the same name.
    internal static class ScanLock
    {
        internal static readonly string Name = "CorvaleParsers.ScanLock." + ProcessId();

        private static readonly Mutex Mutex = new Mutex(false, Name);

        internal static void Enter()
        {
            try
            {
                Mutex.WaitOne();
            }
            catch (AbandonedMutexException)
            {
                // A thread ended while holding it; the mutex is now this
                // thread's. The list needs no repair: the next scan rewrites it.
            }
        }

        internal static void Exit() { Mutex.ReleaseMutex(); }

        private static int ProcessId()
        {
            using (Process self = Process.GetCurrentProcess()) return self.Id;
        }
    }
}
