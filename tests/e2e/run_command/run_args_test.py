#!/usr/bin/env python3
"""scripts/run.sh's own arguments: --help prints the usage, and a bad argument is refused with a
clear text, both before anything is installed or built and before the display is looked at. The
programs run.sh could start for that (apt-get, sudo, dpkg-query, cmake, ninja, python3, the
client) are stand-ins on PATH that record being called.

    run_args_test.py --repo DIR
"""

import argparse
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ARGS = None
STAND_INS = ("apt-get", "sudo", "dpkg-query", "cmake", "ninja", "python3", "Xvfb", "xvfb-run")


class RunArgumentsTest(unittest.TestCase):
    def setUp(self):
        self.scratch = tempfile.mkdtemp(prefix="run-args-")
        self.addCleanup(shutil.rmtree, self.scratch, True)
        self.bin = os.path.join(self.scratch, "bin")
        self.calls = os.path.join(self.scratch, "calls")
        os.makedirs(self.bin)
        for name in STAND_INS:
            path = os.path.join(self.bin, name)
            with open(path, "w", encoding="utf-8") as handle:
                handle.write('#!/bin/sh\necho "%s $*" >> "%s"\nexit 1\n' % (name, self.calls))
            os.chmod(path, 0o755)
        self.build = os.path.join(self.scratch, "build")
        os.makedirs(self.build)

    def run_sh(self, *words):
        # Only the stand-ins and the shell's own tools: what is not a stand-in cannot be found.
        tools = os.path.join(self.scratch, "tools")
        os.makedirs(tools, exist_ok=True)
        for tool in ("bash", "sed", "dirname", "cat"):
            target = os.path.join(tools, tool)
            if not os.path.exists(target):
                os.symlink(shutil.which(tool), target)
        env = {"PATH": "%s:%s" % (self.bin, tools), "DISPLAY": ":99", "HOME": self.scratch}
        result = subprocess.run(["bash", os.path.join(ARGS.repo, "scripts", "run.sh")] + list(words),
                                capture_output=True, text=True, env=env, timeout=60, stdin=subprocess.DEVNULL)
        called = open(self.calls, encoding="utf-8").read() if os.path.exists(self.calls) else ""
        return result, called

    def test_help_prints_the_usage_and_does_nothing_else(self):
        for words in (["--help"], ["-h"], ["--demo-user", "A1", "--help"]):
            result, called = self.run_sh(*words)
            self.assertEqual(result.returncode, 0, result.stderr)
            self.assertTrue(result.stdout.startswith("Usage: scripts/run.sh"), result.stdout)
            for option in ("--no-build", "--build-dir DIR", "--home DIR", "--demo-user NAME", "--help"):
                self.assertIn(option, result.stdout)
            self.assertEqual(called, "")

    def test_bad_arguments_are_refused_before_any_install_or_build(self):
        missing = os.path.join(self.scratch, "no-such-build")
        a_file = os.path.join(self.scratch, "a-file")
        open(a_file, "w").close()
        cases = [
            (["--bogus"], "unknown argument '--bogus'"),
            (["--client-arg"], "unknown argument '--client-arg'"),
            (["--build-dir"], "--build-dir needs a value"),
            (["--home", ""], "--home needs a value"),
            (["--build-dir", missing], "--build-dir '%s' is not a folder" % missing),
            (["--no-build", "--build-dir", missing], "--build-dir '%s' is not a folder" % missing),
            (["--home", a_file], "--home '%s' is not a folder" % a_file),
            (["--demo-user", "DEMO 01"], "--demo-user 'DEMO 01'"),
            (["--demo-user", "demo_01"], "--demo-user 'demo_01'"),
            (["--demo-user", "A" * 21], "--demo-user '%s'" % ("A" * 21)),
            (["--demo-user", "A;touch x"], "--demo-user 'A;touch x'"),
        ]
        for words, text in cases:
            with self.subTest(words=words):
                result, called = self.run_sh(*words)
                self.assertEqual(result.returncode, 2, result.stderr)
                self.assertIn("run.sh: " + text, result.stderr)
                self.assertIn("--help", result.stderr)
                self.assertEqual(called, "")
                self.assertEqual(result.stdout, "")

    def test_good_arguments_go_on_to_the_install(self):
        # The control case: the same stand-ins are reached once the arguments pass.
        result, called = self.run_sh("--build-dir", self.build, "--demo-user", "(A)-1")
        self.assertNotEqual(result.returncode, 0)
        self.assertIn("dpkg-query", called)


def main():
    global ARGS
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--repo", required=True)
    ARGS, rest = parser.parse_known_args()
    unittest.main(argv=[sys.argv[0]] + rest)


if __name__ == "__main__":
    main()
