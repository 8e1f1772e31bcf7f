#!/usr/bin/env python3
"""The check over a small tree: every kind of fault it knows is found, nothing more."""
import os
import subprocess
import sys
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "..", "..", "..", "tools", "uicheck", "check_ui_resources.py")
LUPDATE = sys.argv.pop(1) if len(sys.argv) > 1 else "lupdate"


def run(*extra):
    p = subprocess.run([sys.executable, CHECK, os.path.join(HERE, "fixture"), "--lupdate", LUPDATE, *extra],
                       capture_output=True, text=True)
    return p.returncode, [l for l in p.stdout.splitlines() if not l[0].isdigit()]


class CheckTest(unittest.TestCase):
    def test_faults_of_the_fixture(self):
        code, faults = run()
        self.assertEqual(code, 1)
        self.assertEqual(faults, [
            "text QApplication / 'ThroughShortHand': no Chinese translation",
            "text Sample / 'OnlyEnglish': no Chinese translation",
            "text outside tr(): src/ui/Sample.cpp:14: 直接写的中文",
            "picture :/res/absent.svg (src/ui/Sample.cpp:16): no file",
            "picture :/res/absent_too.png (src/ui/Sample.cpp:17): no file",
        ])

    def test_only_and_report(self):
        for extra, code in ((["--only", "texts"], 1), (["--only", "pictures"], 1), (["--report"], 0)):
            with self.subTest(extra=extra):
                self.assertEqual(run(*extra)[0], code)


if __name__ == "__main__":
    unittest.main()
