// SPDX-License-Identifier: MIT
// NUnit's console runner as a program of its own (Debian ships the runner's
// assembly, libnunit-cil-dev, without the nunit-console command).
internal static class TestRunner
{
    private static int Main(string[] arguments)
    {
        return NUnit.ConsoleRunner.Runner.Main(arguments);
    }
}
