"""Folder READMEs' lists of what is left unreached on purpose, and the printed report."""
import collections
import fnmatch
import os
import re

SECTIONS = ('Left unreached on purpose', 'Not yet wired')
LINE = re.compile(r'^\s*-\s+`([^`]+)`\s+[—-]+\s+(\S.*)$')


def readme_of(src, f):
    """The README.md nearest to file `f` (tree-relative), walking up to src/."""
    d = os.path.dirname(f)
    while d and d != '.':
        if os.path.isfile(os.path.join(src, d, 'README.md')):
            return d
        if d == 'src':
            break
        d = os.path.dirname(d)
    return 'src'


def read_listed(path):
    """{symbol pattern: (section, reason)} from a README's two sections; bad lines are errors."""
    out, errors = {}, []
    try:
        with open(path, encoding='utf-8') as fh:
            lines = fh.read().splitlines()
    except OSError:
        return out, errors
    section = None
    for n, line in enumerate(lines, 1):
        if line.startswith('#'):
            title = line.lstrip('#').strip()
            section = title if title in SECTIONS else None
            continue
        if section is None or not line.strip():
            continue
        m = LINE.match(line)
        if not m:
            if line.lstrip().startswith('-'):
                errors.append('%s:%d: expected "- `symbol` — reason"' % (path, n))
            continue
        out[m.group(1)] = (section, m.group(2).strip())
    return out, errors


def match(listed, symbol):
    if symbol in listed:
        return symbol
    for pat in listed:
        if '*' in pat and fnmatch.fnmatchcase(symbol, pat):
            return pat
    return None


def add_missing(readme, symbols):
    """Appends `symbols` to the README's "Not yet wired" list (made at its end when absent)."""
    try:
        with open(readme, encoding='utf-8') as fh:
            lines = fh.read().splitlines()
    except OSError:
        lines = ['# ' + os.path.basename(os.path.dirname(readme))]
    new = ['- `%s` — to be wired' % s for s in symbols]
    at = None
    for i, line in enumerate(lines):
        if line.startswith('#') and line.lstrip('#').strip() == SECTIONS[1]:
            at = i + 1
            while at < len(lines) and not lines[at].startswith('#'):
                at += 1
            while lines[at - 1].strip() == '':
                at -= 1
    if at is None:
        lines += ['', '## ' + SECTIONS[1], ''] + new
    else:
        lines[at:at] = new
    with open(readme, 'w', encoding='utf-8') as fh:
        fh.write('\n'.join(lines) + '\n')


def report(entries, src, show_all, write_missing=False):
    by_folder = collections.defaultdict(list)
    for e in entries:
        by_folder[readme_of(src, e['file'])].append(e)
    failed = 0
    errors_total = 0
    counts = collections.Counter()
    for folder in sorted(set(by_folder) | set(readme_folders(src))):
        readme = os.path.join(src, folder, 'README.md')
        listed, errors = read_listed(readme)
        for err in errors:
            print('reach: ' + os.path.relpath(err, src))
        errors_total += len(errors)
        used = set()
        open_, quiet = [], []
        for e in sorted(by_folder.get(folder, ()), key=lambda e: (e['file'], e['line'])):
            pat = match(listed, e['symbol'])
            if pat is None:
                open_.append(e)
            else:
                used.add(pat)
                quiet.append((e, listed[pat][0]))
                counts[listed[pat][0]] += 1
        stale = sorted(p for p in listed if p not in used)
        if not open_ and not stale and not (show_all and quiet):
            continue
        print('%s/  (%d open, %d listed)' % (folder, len(open_), len(quiet)))
        for e in open_:
            print('  %-34s %s  (%s:%d)' % (e['what'], e['symbol'], e['file'], e['line']))
        if show_all:
            for e, section in quiet:
                print('  listed: %-26s %s  (%s)' % (e['what'], e['symbol'], section))
        for p in stale:
            print('  listed in README.md but reached now (remove the line): %s' % p)
        failed += len(open_)
        if write_missing and open_:
            add_missing(readme, sorted({e['symbol'] for e in open_}))
    print('reach: %d open, %d left on purpose, %d not yet wired' %
          (failed, counts[SECTIONS[0]], counts[SECTIONS[1]]))
    return 1 if failed or errors_total else 0


def readme_folders(src):
    out = []
    for d, _, files in os.walk(os.path.join(src, 'src')):
        if 'README.md' in files:
            out.append(os.path.relpath(d, src))
    return out
