#!/usr/bin/env python3
"""`make EXE=NAME`, the build OpenBench runs, as a dry run: only the engine, nothing installed, and
build folders of each compiler's own."""

import os
import shutil
import subprocess
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def dry_run(compiler):
    # A make above this test (make test) must not hand its job server or its flags down.
    env = {k: v for k, v in os.environ.items() if k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL")}
    return subprocess.run(["make", "-n", "--no-print-directory", "-C", ROOT, "EXE=x", "CXX=" + compiler,
                           "LLVM_PROFDATA=llvm-profdata"],
                          env=env, capture_output=True, text=True, check=True).stdout.splitlines()


def build_folders(lines):
    return {line.split(" -B ")[1].split()[0] for line in lines if " -B " in line}


@unittest.skipUnless(shutil.which("make"), "make is not installed")
class MakeExeTest(unittest.TestCase):
    def test_builds_the_engine_alone_installs_nothing_and_keeps_compilers_apart(self):
        folders = {}
        for compiler in ("g++", "clang++"):
            with self.subTest(compiler=compiler):
                lines = dry_run(compiler)
                installs = [line for line in lines if any(w in line for w in ("install-", "apt-get", "sudo"))]
                self.assertFalse(installs)
                builds = [line for line in lines if " --build " in line]
                self.assertTrue(builds and all(line.endswith("--target varnik") for line in builds), builds)
                self.assertTrue(lines[-1].startswith("cp ") and lines[-1].endswith(" x"), lines[-1])
                folders[compiler] = build_folders(lines)
        self.assertFalse(folders["g++"] & folders["clang++"], folders)


if __name__ == "__main__":
    unittest.main()
