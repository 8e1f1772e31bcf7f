#!/usr/bin/env python3
"""The check over a small tree: every kind of fault it knows is found, nothing more."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
CHECK = os.path.join(HERE, "..", "..", "..", "tools", "uicheck", "check_ui_resources.py")
LUPDATE = sys.argv.pop(1) if len(sys.argv) > 1 else "lupdate"


def run(*extra, root=os.path.join(HERE, "fixture")):
    p = subprocess.run([sys.executable, CHECK, root, "--lupdate", LUPDATE, *extra],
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
            "text outside tr(): src/ui/Sample.cpp:15: 简写的中文",
            "text outside tr(): src/ui/Sample.cpp:16: 帮手里的中文",
            "text QApplication / '简写的中文': the source text is Chinese in ui_en_us.ts",
            "text QApplication / '简写的中文': the source text is Chinese in ui_zh_cn.ts",
            "text Sample / 'Translated': written twice in ui_zh_cn.ts",
            "picture :/res/absent.svg (src/ui/Sample.cpp:18): no file",
            "picture :/res/absent_too.png (src/ui/Sample.cpp:19): no file",
        ])

    def test_add_missing_adds_the_missing_entries_and_nothing_else(self):
        with tempfile.TemporaryDirectory() as tmp:
            root = os.path.join(tmp, "tree")
            shutil.copytree(os.path.join(HERE, "fixture"), root)
            with open(os.path.join(root, "src", "ui", "More.cpp"), "w", encoding="utf-8") as f:
                f.write('void Sample::more() { a(tr("Absent")); b(tr("Zulu")); c(tr("A & B"));\n'
                        '  d(QCoreApplication::translate("Other", "New here")); }\n')
            en = os.path.join(root, "resources", "translations", "ui_en_us.ts")
            with open(en, encoding="utf-8") as f:
                before = f.read()
            # What lupdate and hands leave in the files: locations, a context written twice, an
            # entry out of order.
            before = before.replace("        <source>OnlyEnglish</source>",
                                    '        <location filename="../../src/ui/Sample.cpp" line="12"/>\n'
                                    "        <source>OnlyEnglish</source>")
            before = before.replace("</TS>", "<context>\n    <name>QApplication</name>\n    <message>\n"
                                    "        <source>Zebra</source>\n        <translation>Zebra</translation>\n"
                                    "    </message>\n    <message>\n        <source>Apple</source>\n"
                                    "        <translation>Apple</translation>\n    </message>\n</context>\n</TS>")
            with open(en, "w", encoding="utf-8") as f:
                f.write(before)
            run("--add-missing", root=root)
            with open(en, encoding="utf-8") as f:
                after = f.read()
            added = re.compile(r"    <message>\n        <source>([^<]*)</source>\n"
                               r'        <translation type="unfinished"></translation>\n    </message>\n')
            self.assertEqual([m.group(1) for m in added.finditer(after)], ["New here", "A &amp; B", "Absent", "Zulu"])
            self.assertIn("<context>\n    <name>Other</name>\n", after)
            self.assertLess(after.index("<name>Other</name>"), after.index("<name>QApplication</name>"))
            self.assertLess(after.index("<source>Absent</source>"), after.index("<source>OnlyEnglish</source>"))
            kept = re.sub(r"<context>\n    <name>Other</name>\n</context>\n", "", added.sub("", after))
            self.assertEqual(kept, before)
            # Run again: all there, nothing changes.
            run("--add-missing", root=root)
            with open(en, encoding="utf-8") as f:
                self.assertEqual(f.read(), after)

    def test_only_and_report(self):
        for extra, code in ((["--only", "texts"], 1), (["--only", "pictures"], 1), (["--report"], 0)):
            with self.subTest(extra=extra):
                self.assertEqual(run(*extra)[0], code)


if __name__ == "__main__":
    unittest.main()
