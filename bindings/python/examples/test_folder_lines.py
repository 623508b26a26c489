# SPDX-License-Identifier: MIT
"""folder_lines.py on the project's examples/, with Dask and with a process
pool, against what the corvale program prints for the same folder
(`corvale lines -r`). Needs CORVALE_PROGRAM (the program) and the package
importable with its library (CTest sets both); the Dask run is skipped where
the interpreter has no dask.distributed (Debian: python3-distributed)."""

import importlib.util
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
PROJECT = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
EXAMPLES = "examples"  # relative, so that both print the paths alike


class FolderLines(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.expected = subprocess.run([os.environ["CORVALE_PROGRAM"], "lines", "-r", EXAMPLES], cwd=PROJECT,
                                      capture_output=True, text=True, check=True).stdout
        if not cls.expected:
            raise AssertionError("the program reports no line in examples/")

    def lines_with(self, runner):
        return subprocess.run([sys.executable, os.path.join(HERE, "folder_lines.py"), EXAMPLES, "--with", runner,
                               "--workers", "2"], cwd=PROJECT, capture_output=True, text=True, check=True).stdout

    def test_a_process_pool_prints_what_the_program_prints(self):
        self.assertEqual(self.lines_with("processes"), self.expected)

    @unittest.skipUnless(importlib.util.find_spec("distributed"), "no dask.distributed for this interpreter")
    def test_a_dask_cluster_of_two_processes_prints_what_the_program_prints(self):
        self.assertEqual(self.lines_with("dask"), self.expected)


if __name__ == "__main__":
    unittest.main()
