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
        if m.group(1).startswith('setting ') and re.search(r'\byet\b', m.group(2), re.I):
            errors.append('%s:%d: `%s`: a reason that says "yet" is a to-do: give the key its missing side, '
                          'or say why it never has one' % (path, n, m.group(1)))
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


def wildcard_matches(pat, symbol):
    """A `*` stands for any text in the name; a pattern with a parameter list matches that
    signature exactly (a pointer's `*` there is no wildcard)."""
    if '(' in pat:
        name, sig = pat.split('(', 1)
        return symbol.endswith('(' + sig) and fnmatch.fnmatchcase(symbol[:-len(sig) - 1], name)
    return fnmatch.fnmatchcase(symbol, pat)


def is_class_wildcard(pat):
    return '(' not in pat and (pat == '*' or pat.endswith('::*'))


def match(listed, e):
    """(pattern, refusal) for entry `e`: the listed line that covers it, or the line that would
    and may not (a bare name over overloads, a wildcard over a class the product uses)."""
    symbol = e['symbol']
    if symbol in listed:
        return symbol, None
    refused = None
    if e.get('overloads', 0) > 1 and e.get('name') in listed:
        refused = e['name'], 'names %d overloads; list each one by its signature' % e['overloads']
    for pat in listed:
        if '*' not in pat or not wildcard_matches(pat, symbol):
            continue
        used = e.get('class_used')
        if not (used and is_class_wildcard(pat)):
            return pat, None
        if refused is None:
            cls = e['name'].rsplit('::', 1)[0]
            refused = pat, ('covers %s, whose %s %s used; list its unreached members one by one' %
                            (cls, ', '.join(used[:3]) + (', ...' if len(used) > 3 else ''),
                             'is' if len(used) == 1 else 'are'))
    return refused or (None, None)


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
        refused = {}
        for e in sorted(by_folder.get(folder, ()), key=lambda e: (e['file'], e['line'])):
            pat, refusal = match(listed, e)
            if pat is not None and refusal is not None:
                used.add(pat)
                refused.setdefault(pat, refusal)
                open_.append(e)
            elif pat is None:
                open_.append(e)
            else:
                used.add(pat)
                quiet.append((e, listed[pat][0]))
                counts[listed[pat][0]] += 1
        for pat, refusal in sorted(refused.items()):
            errors_all.append('%s: `%s` %s' % (os.path.join(src, folder, listed[pat][1]) if listed[pat][1] ==
                                               'README.md' else backlog_path, pat, refusal))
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
