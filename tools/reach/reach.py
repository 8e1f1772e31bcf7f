#!/usr/bin/python3
"""The reachability report: what the built product defines under src/ and never reaches.

usage: reach.py [BUILD_DIR] [--jobs N] [--all] [--add-missing]   (see README.md beside this file)
"""
import hashlib
import json
import multiprocessing
import os
import shlex
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import graph  # noqa: E402
import listing  # noqa: E402
import shipped  # noqa: E402

CACHE_VERSION = '10'  # raise when extract.py changes what it records
CLANG_INCLUDE = '/usr/lib/llvm-14/lib/clang/14.0.6/include'
# Let the Qt macros that moc reads leave a mark clang keeps: annotations on signals, slots and
# invokables, and a static_assert carrying the text of Q_PROPERTY and Q_PLUGIN_METADATA.
EXTRA = ['-DQT_ANNOTATE_FUNCTION(x)=__attribute__((annotate(#x)))',
         '-DQT_ANNOTATE_ACCESS_SPECIFIER(x)=__attribute__((annotate(#x)))',
         '-DQT_ANNOTATE_CLASS(type,...)=static_assert(true,#type " " #__VA_ARGS__);',
         '-Wno-everything', '-isystem', CLANG_INCLUDE]


def product_units(src, build):
    """The compile database's entries for the product's own sources (no tests, benchmarks or
    moc output: moc's qt_static_metacall names every signal and slot, so it is no caller)."""
    with open(os.path.join(build, 'compile_commands.json')) as f:
        db = json.load(f)
    seen = {}
    for e in db:
        f = os.path.realpath(os.path.join(e['directory'], e['file']))
        if not f.startswith(src + '/src/') or f in seen:
            continue
        seen[f] = (e['directory'], clang_args(e, f))
    return sorted(seen.items())


def source_dir(build):
    """The tree the build directory was configured from."""
    with open(os.path.join(build, 'CMakeCache.txt')) as f:
        for line in f:
            if line.startswith('CMAKE_HOME_DIRECTORY:'):
                return os.path.realpath(line.split('=', 1)[1].strip())
    return os.path.realpath(os.path.join(HERE, '..', '..'))


def clang_args(e, f):
    args = shlex.split(e['command'])[1:] if 'command' in e else list(e['arguments'][1:])
    out, skip = [], False
    for a in args:
        if skip:
            skip = False
        elif a in ('-o', '-c', '-MF', '-MT', '-MQ'):
            skip = True
        elif a.startswith('-M') or a.startswith('-W') or a.startswith('-f') and 'lto' in a:
            pass
        elif os.path.realpath(os.path.join(e['directory'], a)) == f:
            pass
        else:
            out.append(a)
    return out + EXTRA


_hashes = {}


def file_hash(path):
    h = _hashes.get(path)
    if h is None:
        try:
            with open(path, 'rb') as f:
                h = hashlib.sha1(f.read()).hexdigest()
        except OSError:
            h = 'missing'
        _hashes[path] = h
    return h


def cache_path(cache, f, args):
    k = hashlib.sha1(('\0'.join([CACHE_VERSION, f] + args)).encode()).hexdigest()
    return os.path.join(cache, k + '.json')


def cached(cache, f, args):
    p = cache_path(cache, f, args)
    try:
        with open(p) as fh:
            c = json.load(fh)
    except (OSError, ValueError):
        return None
    for dep, h in c['deps'].items():
        if file_hash(dep) != h:
            return None
    return c['facts']


_claimed = None
_unit = None


def init_worker(claimed):
    global _claimed
    _claimed = claimed


def claim(f):
    """First unit of the run to reach header `f` reads it; the others skip it."""
    if _claimed is None:
        return True
    return _claimed.setdefault(f, _unit) == _unit


def extract_one(job):
    global _unit
    src, build, cache, f, directory, args = job
    _unit = f
    import clang.cindex as ci
    import extract
    idx = ci.Index.create()
    try:
        tu = idx.parse(f, args=args)
    except ci.TranslationUnitLoadError as e:
        return f, None, 'could not parse: %s' % e
    errors = [str(d) for d in tu.diagnostics if d.severity >= ci.Diagnostic.Error]
    facts = extract.Extractor(src, build).run(tu, f, claim)
    deps = {f: file_hash(f)}
    for inc in tu.get_includes():
        p = os.path.realpath(inc.include.name)
        if p.startswith(src + '/') or p.startswith(build + '/'):
            deps[p] = file_hash(p)
    p = cache_path(cache, f, args)
    tmp = p + '.%d' % os.getpid()
    with open(tmp, 'w') as fh:
        json.dump({'deps': deps, 'facts': facts}, fh)
    os.replace(tmp, p)
    return f, facts, errors[0] if errors else None


def main(argv):
    jobs = int(os.environ.get('ZUV_JOBS') or os.cpu_count())
    show_all = False
    write_missing = False
    build = None
    it = iter(argv)
    for a in it:
        if a == '--jobs':
            n = next(it, '')
            if not n.isdigit() or int(n) < 1:
                print('reach: --jobs takes a count of parsers, not "%s"' % n, file=sys.stderr)
                return 2
            jobs = int(n)
        elif a == '--all':
            show_all = True
        elif a == '--add-missing':
            write_missing = True
        elif a.startswith('-'):
            print(__doc__.strip(), file=sys.stderr)
            return 2
        else:
            build = a
    build = os.path.realpath(build or os.path.join(HERE, '..', '..', 'build'))
    if not os.path.isfile(os.path.join(build, 'compile_commands.json')):
        print('reach: %s has no compile_commands.json; build the tree first' % build, file=sys.stderr)
        return 2
    src = source_dir(build)
    cache = os.path.join(build, 'reach-cache')
    os.makedirs(cache, exist_ok=True)

    units = product_units(src, build)
    facts, todo = [], []
    for f, (d, args) in units:
        c = cached(cache, f, args)
        if c is None:
            todo.append((src, build, cache, f, d, args))
        else:
            facts.append(c)
    if todo:
        print('reach: parsing %d of %d files (%d jobs)' % (len(todo), len(units), jobs), file=sys.stderr)
        manager = multiprocessing.Manager()
        claimed = manager.dict()
        for fa in facts:
            for c in fa['covers']:
                claimed[c] = ''
        with multiprocessing.Pool(jobs, init_worker, (claimed,)) as pool:
            for f, fa, err in pool.imap_unordered(extract_one, todo):
                if fa is None:
                    print('reach: %s: %s' % (f, err), file=sys.stderr)
                    return 2
                if err:
                    print('reach: warning: %s: %s' % (os.path.relpath(f, src), err), file=sys.stderr)
                facts.append(fa)

    # drop what older runs cached for files or commands that are gone
    keep = {os.path.basename(cache_path(cache, f, args)) for f, (d, args) in units}
    for n in os.listdir(cache):
        if n.endswith('.json') and n not in keep:
            os.remove(os.path.join(cache, n))

    g = graph.Graph(facts, src, build)
    entries = g.findings()
    entries += shipped.findings(g, src, build)
    return listing.report(entries, src, show_all, write_missing)


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
