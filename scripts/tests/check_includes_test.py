#!/usr/bin/env python3
"""Tests of scripts/check-includes on a small tree of its own, in a temporary directory."""
import importlib.machinery
import importlib.util
import os
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
_loader = importlib.machinery.SourceFileLoader(
    "check_includes", os.path.join(os.path.dirname(HERE), "check-includes"))
_spec = importlib.util.spec_from_loader("check_includes", _loader)
check_includes = importlib.util.module_from_spec(_spec)
_loader.exec_module(check_includes)

# Two folders: platform/low with one library, racer/top with two libraries and a header-only
# header, and a folder of tests.
FILES = {
    "platform/low/low.h": "#pragma once\n",
    "platform/low/low.cpp": '#include "platform/low/low.h"\n',
    "racer/top/a.h": "#pragma once\n",
    "racer/top/a.cpp": '#include "racer/top/a.h"\n#include "platform/low/low.h"\n',
    "racer/top/b.h": "#pragma once\n",
    "racer/top/b.cpp": '#include "racer/top/b.h"\n#include "racer/top/common.h"\n',
    "racer/top/common.h": "#pragma once\n#include <cstdint>\n",
    "racer/top/tests/fixture.h": '#pragma once\n#include "racer/top/a.h"\n',
    "racer/top/tests/a_test.cpp": '#include "racer/top/tests/fixture.h"\n',
}
TARGETS = [
    ("platform_low", "library", "platform/low", ["low.cpp"], []),
    ("racer_a", "library", "racer/top", ["a.cpp"], ["platform_low"]),
    ("racer_b", "library", "racer/top", ["b.cpp"], []),
    ("racer_a_tests", "test", "racer/top/tests", ["a_test.cpp"], ["racer_a"]),
]


class CheckIncludesTest(unittest.TestCase):
    def setUp(self):
        self._dir = tempfile.TemporaryDirectory()
        self.root = self._dir.name
        self.build = os.path.join(self.root, "build")
        os.makedirs(self.build)
        self.reset()

    def reset(self):
        for path, text in FILES.items():
            self.write(path, text)
        self.targets = [[n, k, f, s, list(d)] for n, k, f, s, d in TARGETS]

    def tearDown(self):
        self._dir.cleanup()

    def write(self, path, text):
        full = os.path.join(self.root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8") as f:
            f.write(text)

    def append(self, path, text):
        with open(os.path.join(self.root, path), "a", encoding="utf-8") as f:
            f.write(text)

    def faults(self):
        lines = []
        for name, kind, folder, sources, deps in self.targets:
            full = os.path.join(self.root, folder)
            srcs = ";".join(os.path.join(full, s) for s in sources)
            lines.append(f"{name}|{kind}|{full}|{srcs}|{';'.join(deps)}\n")
        with open(os.path.join(self.build, "project_targets.txt"), "w", encoding="utf-8") as f:
            f.writelines(lines)
        return check_includes.check(self.build, self.root)

    def test_a_tree_that_follows_its_graph_has_no_faults(self):
        self.assertEqual(self.faults(), [])

    def test_an_include_of_a_library_not_depended_on_is_a_fault(self):
        cases = [
            # (file, include, fault names the owner and the including target)
            ("platform/low/low.cpp", "racer/top/a.h", "of racer_a, which platform_low"),
            ("racer/top/b.cpp", "racer/top/a.h", "of racer_a, which racer_b"),
            ("racer/top/b.cpp", "platform/low/low.h", "of platform_low, which racer_b"),
        ]
        for path, inc, expected in cases:
            with self.subTest(path=path, inc=inc):
                self.reset()
                self.append(path, f'#include "{inc}"\n')
                faults = self.faults()
                self.assertEqual(len(faults), 1, faults)
                self.assertIn(expected, faults[0])

    def test_a_dependency_reached_through_another_is_declared(self):
        self.append("racer/top/tests/a_test.cpp", '#include "platform/low/low.h"\n')
        self.assertEqual(self.faults(), [])

    def test_a_header_without_a_source_may_be_included_from_its_folder_only(self):
        self.append("racer/top/a.cpp", '#include "racer/top/common.h"\n')
        self.assertEqual(self.faults(), [])
        self.append("platform/low/low.cpp", '#include "racer/top/common.h"\n')
        faults = self.faults()
        self.assertEqual(len(faults), 1, faults)
        self.assertIn("of racer_a or racer_b, which platform_low", faults[0])

    def test_a_missing_header_is_a_fault(self):
        self.append("racer/top/a.cpp", '#include "racer/top/gone.h"\n')
        self.assertEqual(self.faults(),
                         ['racer/top/a.cpp: includes "racer/top/gone.h", which is not there'])

    def test_a_cycle_of_libraries_or_folders_is_a_fault(self):
        self.targets[1][4].append("racer_b")
        self.targets[2][4].append("racer_a")
        self.assertIn("libraries depend on each other in a cycle: racer_a -> racer_b -> racer_a",
                      self.faults())
        self.targets[2][4] = []
        self.targets[0][4].append("racer_b")
        faults = self.faults()
        self.assertIn("folders depend on each other in a cycle: "
                      "platform/low -> racer/top -> platform/low", faults)


if __name__ == "__main__":
    unittest.main()
