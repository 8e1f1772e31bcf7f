#!/usr/bin/python3
"""The report on a small tree: what it must find, what it must not, and the README lists."""
import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
REACH = os.path.join(HERE, '..', '..', 'tools', 'reach', 'reach.py')
QT = '/usr/include/x86_64-linux-gnu/qt6'

EXPECTED = {
    ('never called', 'Demo::unused'),
    ('never called', 'Demo::reset'),  # the walled library's template cannot call it
    ('never called', 'deadHelper'),
    ('never called', 'Demo::send(const QString &)'),  # beside a called overload
    ('never called', 'Worker::idle'),
    ('slot never connected or called', 'Demo::onLonely'),
    ('slot never connected or called', 'Demo::on_sig_ended'),
    ('signal never emitted', 'Demo::connectedOnly'),
    ('signal never emitted', 'Demo::levelChanged'),
    ('signal never connected', 'Demo::emittedOnly'),
    ('setting written, never read', 'setting demo/written'),
    ('setting read, never written', 'setting demo/readOnly'),
    ('setting read, never written', 'setting demo/writtenUnreached'),  # written only where nothing runs
    ('setting written, never read', 'setting demo/readUnreached'),
    ('member written, never read', 'DemoConfig::unreadLevel'),
    ('member read, never written', 'DemoConfig::unsetLevel'),
    ('member written, never read', 'DemoConfig::quiet'),
    ('resource not shipped', 'resource :/demo/missing.png'),
    ('resource not shipped', 'resource texture/absent_layer.png'),
}


def open_entries(out):
    found = set()
    for line in out.splitlines():
        if not line.startswith('  ') or line.startswith('  listed'):
            continue
        body = line.strip().rsplit('  (', 1)[0]
        what, symbol = body.rsplit('  ', 1) if '  ' in body else body.rsplit(' ', 1)
        found.add((what.strip(), symbol.strip()))
    return found


class ReachTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.tmp = tempfile.mkdtemp()
        cls.src = os.path.join(cls.tmp, 'tree')
        shutil.copytree(os.path.join(HERE, 'fixture'), cls.src)
        cls.build = os.path.join(cls.tmp, 'build')
        os.makedirs(cls.build)
        with open(os.path.join(cls.build, 'CMakeCache.txt'), 'w') as f:
            f.write('CMAKE_HOME_DIRECTORY:INTERNAL=%s\n' % cls.src)
        units = []
        for name in ('Demo', 'Other'):
            cpp = os.path.join(cls.src, 'src', 'demo', name + '.cpp')
            command = 'c++ -std=c++20 -fPIC -I%s -I%s/QtCore -c %s -o %s.o' % (QT, QT, cpp, name)
            units.append({'directory': cls.build, 'command': command, 'file': cpp})
        with open(os.path.join(cls.build, 'compile_commands.json'), 'w') as f:
            json.dump(units, f)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.tmp)

    def run_reach(self, *extra):
        return subprocess.run([sys.executable, REACH, self.build, '--jobs', '1', *extra],
                              capture_output=True, text=True)

    def test_finds_what_nothing_reaches_and_only_that(self):
        r = self.run_reach()
        self.assertEqual(r.returncode, 1, r.stdout + r.stderr)
        self.assertNotIn('warning', r.stderr)  # the small tree parses cleanly
        self.assertIn('src/demo/  (%d open, 3 listed)' % len(EXPECTED), r.stdout)
        self.assertEqual(open_entries(r.stdout), EXPECTED)

    def test_listed_entries_pass_and_stale_lines_are_named(self):
        readme = os.path.join(self.src, 'src', 'demo', 'README.md')
        backlog = os.path.join(self.src, 'tools', 'reach', 'not-yet-wired.md')
        with open(readme) as f:
            before = f.read()
        os.makedirs(os.path.dirname(backlog))
        with open(backlog, 'w') as f:
            f.write('# Not yet wired\n\n## src/demo\n\n- `Demo::unused` — to be wired\n\n'
                    '## src/other\n\n- `Other::gone` — to be wired\n')
        try:
            self.assertEqual(self.run_reach('--add-missing').returncode, 1)
            with open(readme) as f:
                self.assertEqual(f.read(), before)  # the folder README keeps only what is on purpose
            with open(backlog) as f:
                text = f.read()
            # appended under the folder's own heading, before the next folder's
            demo = text[text.index('## src/demo\n'):text.index('## src/other\n')]
            self.assertEqual(text.count('## src/demo\n'), 1)
            self.assertIn('\n- `Demo::onLonely` — to be wired\n', demo)
            self.assertEqual(demo.count('`Demo::unused`'), 1)
            with open(backlog, 'w') as f:
                f.write(text.replace('## src/demo\n\n', '## src/demo\n\n- `Demo::onTimer` — to be wired\n'))
            r = self.run_reach()
            self.assertEqual(r.returncode, 0, r.stdout)
            for stale in ('Demo::onTimer', 'Other::gone'):
                self.assertIn('listed in tools/reach/not-yet-wired.md but reached now (remove the line): '
                              + stale, r.stdout)
            self.assertIn('reach: 0 open, 3 left on purpose, %d not yet wired' % len(EXPECTED), r.stdout)
            bad = [
                (backlog, '- `Demo::onTimer` without a reason\n', 'expected "- `symbol` — reason"'),
                (readme, '\n## Not yet wired\n- `Demo::unused` — to be wired\n',
                 'src/demo/README.md:7: what is not yet wired is listed in tools/reach/'),
                # a key's missing side is no design while its reason is a to-do
                (readme, '- `setting demo/readOnly` — no screen writes it yet\n',
                 '`setting demo/readOnly`: a reason that says "yet" is a to-do'),
            ]
            for path, line, said in bad:
                with open(path) as f:
                    good = f.read()
                with open(path, 'a') as f:
                    f.write(line)
                r = self.run_reach()
                self.assertEqual(r.returncode, 1, path)
                self.assertIn(said, r.stdout)
                with open(path, 'w') as f:
                    f.write(good)
        finally:
            with open(readme, 'w') as f:
                f.write(before)
            shutil.rmtree(os.path.dirname(os.path.dirname(backlog)))

    def test_a_line_covers_only_what_is_unreached(self):
        readme = os.path.join(self.src, 'src', 'demo', 'README.md')
        with open(readme) as f:
            before = f.read()
        refused = {
            # a bare name over overloads, one of them called
            '- `Demo::send` — the text form is the peers\' one\n':
                ('`Demo::send` names 2 overloads; list each one by its signature', 'Demo::send(const QString &)'),
            # a whole-class wildcard over a class the product uses (its unused member defined in
            # a unit that knows the class by a forward declaration)
            '- `Worker::*` — a worker nothing runs\n':
                ('`Worker::*` covers Worker, whose Worker::ping, Worker::run are used', 'Worker::idle'),
        }
        try:
            for line, (said, still_open) in refused.items():
                with open(readme, 'w') as f:
                    f.write(before + line)
                r = self.run_reach()
                self.assertEqual(r.returncode, 1, line)
                self.assertIn(said, r.stdout)
                self.assertIn(('never called', still_open), open_entries(r.stdout))
                self.assertNotIn('reached now', r.stdout)
            # each overload and each member listed by itself passes
            with open(readme, 'w') as f:
                f.write(before + '- `Demo::send(const QString &)` — the text form is the peers\' one\n'
                        '- `Worker::idle` — a test hook\n')
            found = open_entries(self.run_reach().stdout)
            self.assertEqual(found, EXPECTED - {('never called', 'Demo::send(const QString &)'),
                                                ('never called', 'Worker::idle')})
        finally:
            with open(readme, 'w') as f:
                f.write(before)


if __name__ == '__main__':
    unittest.main()
