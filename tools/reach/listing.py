"""What is left unreached: the folder READMEs' on-purpose lists, the backlog of what is not yet
wired, and the printed report."""
import collections
import fnmatch
import os
import re

ON_PURPOSE = 'Left unreached on purpose'
NOT_YET = 'Not yet wired'
BACKLOG = 'tools/reach/not-yet-wired.md'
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


def read_lines(path):
    try:
        with open(path, encoding='utf-8') as fh:
            return fh.read().splitlines()
    except OSError:
        return []


def read_listed(path):
    """{symbol pattern: reason} from a README's on-purpose section; bad lines are errors, and so
    is a "Not yet wired" section (that list lives in the backlog)."""
    out, errors = {}, []
    inside = False
    for n, line in enumerate(read_lines(path), 1):
        if line.startswith('#'):
            title = line.lstrip('#').strip()
            inside = title == ON_PURPOSE
            if title == NOT_YET:
                errors.append('%s:%d: what is not yet wired is listed in %s' % (path, n, BACKLOG))
            continue
        if not inside or not line.strip():
            continue
        m = LINE.match(line)
        if not m:
            if line.lstrip().startswith('-'):
                errors.append('%s:%d: expected "- `symbol` — reason"' % (path, n))
            continue
        out[m.group(1)] = m.group(2).strip()
    return out, errors


def read_backlog(path):
    """{folder: {symbol pattern: reason}} from the backlog, a "## folder" heading per folder."""
    out, errors = {}, []
    folder = None
    for n, line in enumerate(read_lines(path), 1):
        if line.startswith('#'):
            title = line.lstrip('#').strip()
            folder = title if line.startswith('## ') and title.split('/')[0] == 'src' else None
            if folder is not None:
                out.setdefault(folder, {})
            continue
        if folder is None or not line.strip():
            continue
        m = LINE.match(line)
        if not m:
            errors.append('%s:%d: expected "- `symbol` — reason"' % (path, n))
            continue
        out[folder][m.group(1)] = m.group(2).strip()
    return out, errors


def match(listed, symbol):
    if symbol in listed:
        return symbol
    for pat in listed:
        if '*' in pat and fnmatch.fnmatchcase(symbol, pat):
            return pat
    return None


def add_missing(path, missing):
    """Appends {folder: symbols} to the backlog, each under its folder's heading (a new heading
    goes where its name sorts among the others)."""
    lines = read_lines(path) or ['# ' + NOT_YET]
    for folder in sorted(missing):
        new = ['- `%s` — to be wired' % s for s in missing[folder]]
        heads = [(i, line[3:].strip()) for i, line in enumerate(lines) if line.startswith('## ')]
        at = None
        for k, (i, title) in enumerate(heads):
            if title == folder:
                at = heads[k + 1][0] if k + 1 < len(heads) else len(lines)
                while lines[at - 1].strip() == '':
                    at -= 1
                lines[at:at] = new
                break
        if at is not None:
            continue
        after = [i for i, title in heads if title.split('/')[0] == 'src' and title > folder]
        block = ['## ' + folder, ''] + new + ['']
        if after:
            lines[after[0]:after[0]] = block
        else:
            while lines and lines[-1].strip() == '':
                lines.pop()
            lines += [''] + block[:-1]
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, 'w', encoding='utf-8') as fh:
        fh.write('\n'.join(lines) + '\n')


def report(entries, src, show_all, write_missing=False):
    by_folder = collections.defaultdict(list)
    for e in entries:
        by_folder[readme_of(src, e['file'])].append(e)
    backlog_path = os.path.join(src, BACKLOG)
    backlog, errors_all = read_backlog(backlog_path)
    failed = 0
    counts = collections.Counter()
    missing = {}
    for folder in sorted(set(by_folder) | set(readme_folders(src)) | set(backlog)):
        readme = os.path.join(src, folder, 'README.md')
        on_purpose, errors = read_listed(readme)
        errors_all += errors
        listed = {p: (ON_PURPOSE, 'README.md') for p in on_purpose}
        for p in backlog.get(folder, ()):
            if p in listed:
                errors_all.append('%s: `%s` is listed on purpose in %s too' % (backlog_path, p, readme))
            listed[p] = (NOT_YET, BACKLOG)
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
            print('  listed in %s but reached now (remove the line): %s' % (listed[p][1], p))
        failed += len(open_)
        if open_:
            missing[folder] = sorted({e['symbol'] for e in open_})
    for err in errors_all:
        print('reach: ' + err.replace(src + '/', ''))
    if write_missing and missing:
        add_missing(backlog_path, missing)
    print('reach: %d open, %d left on purpose, %d not yet wired' %
          (failed, counts[ON_PURPOSE], counts[NOT_YET]))
    return 1 if failed or errors_all else 0


def readme_folders(src):
    out = []
    for d, _, files in os.walk(os.path.join(src, 'src')):
        if 'README.md' in files:
            out.append(os.path.relpath(d, src))
    return out
