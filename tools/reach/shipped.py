"""What the build ships (compiled-in resources, the Resources/ tree, its settings files) against
the resource paths and settings keys the code names."""
import configparser
import os
import xml.etree.ElementTree as ET

from graph import entry

SHIPPED_DIRS = ('Resources', 'ClassPlugIns', 'MeetingPlugIns', 'bin')


def qrc_entries(src, build):
    """Every ":/..." path a .qrc file of the tree or the build declares (prefix + alias or file)."""
    out = set()
    roots = [os.path.join(src, 'src'), os.path.join(src, 'resources'), build]
    for root in roots:
        for d, dirs, files in os.walk(root):
            if d == build:
                dirs[:] = [x for x in dirs if x not in ('reach-cache', 'test-tmp', 'tests', 'bench')]
            for n in files:
                if n.endswith('.qrc'):
                    out |= read_qrc(os.path.join(d, n))
    return out


def read_qrc(path):
    out = set()
    try:
        tree = ET.parse(path)
    except (ET.ParseError, OSError):
        return out
    for res in tree.getroot().iter('qresource'):
        prefix = (res.get('prefix') or '/').strip('/')
        for f in res.iter('file'):
            name = (f.get('alias') or f.text or '').strip().lstrip('./')
            full = (prefix + '/' + name) if prefix else name
            out.add(full)
            parts = full.split('/')
            for i in range(1, len(parts)):
                out.add('/'.join(parts[:i]))  # its folders exist too
    return out


def tree_files(build):
    out = set()
    for top in SHIPPED_DIRS:
        base = os.path.join(build, top)
        for d, dirs, files in os.walk(base):
            rel = os.path.relpath(d, base)
            for n in files + dirs:
                out.add((top, n if rel == '.' else rel + '/' + n))
    return out


def ini_keys(build):
    keys = set()
    for top in SHIPPED_DIRS:
        for d, _, files in os.walk(os.path.join(build, top)):
            for n in files:
                if not n.endswith('.ini'):
                    continue
                p = configparser.RawConfigParser(strict=False)
                p.optionxform = str
                try:
                    p.read(os.path.join(d, n), encoding='utf-8')
                except (configparser.Error, UnicodeDecodeError):
                    continue
                for s in p.sections():
                    for k in p.options(s):
                        keys.add(k if s == 'General' else s + '/' + k)
    return keys


def findings(g, src, build):
    out = []
    qrc = qrc_entries(src, build)
    files = tree_files(build)
    resources = {rel for top, rel in files if top == 'Resources'}
    suffixes = set()
    for _, rel in files:
        parts = rel.split('/')
        for i in range(len(parts) - 1):
            suffixes.add('/'.join(parts[i:]))
    for p in qrc:
        parts = p.split('/')
        for i in range(len(parts) - 1):
            suffixes.add('/'.join(parts[i:]))
    seen = set()
    for kind, path, f, line in sorted(g.resources, key=lambda r: (r[2] or '', r[3])):
        if not f or not f.startswith('src/') or (kind, path) in seen:
            continue
        seen.add((kind, path))
        if kind == 'qrc':
            ok = path.rstrip('/') in qrc
        elif kind == 'tree':
            ok = path.rstrip('/') in resources
        else:
            ok = path in suffixes
        if not ok:
            out.append(entry('resource ' + (':/' + path if kind == 'qrc' else path), 'resource not shipped', f, line))
    shipped_keys = ini_keys(build)
    for key, modes in sorted(g.setting_modes.items()):
        if 'r' in modes and 'w' not in modes and key not in shipped_keys:
            f, line = g.setting_where[(key, 'r')]
            out.append(entry('setting ' + key, 'setting read, never written', f, line))
        elif 'w' in modes and 'r' not in modes:
            f, line = g.setting_where[(key, 'w')]
            out.append(entry('setting ' + key, 'setting written, never read', f, line))
    return out
