"""The product's reference graph, merged from every translation unit, and what it leaves out."""
import collections
import importlib.machinery
import os
import re
import types

FUNC_KINDS = {'FUNCTION_DECL', 'CXX_METHOD', 'CONSTRUCTOR', 'FUNCTION_TEMPLATE', 'CONVERSION_FUNCTION'}
PROPERTY_WORDS = ('READ', 'WRITE', 'RESET', 'NOTIFY', 'BINDABLE')
AUTO_SLOT = re.compile(r'^on_\w+_\w+$')
# called by Qt's and the standard library's templates (hashing, comparing, swapping, ranges)
BY_CONTRACT = {'qHash', 'swap', 'begin', 'end', 'hash'}
# written by Qt's macros (Q_ENUM, Q_DECLARE_INTERFACE), not by us
GENERATED = {'qt_getEnumMetaObject', 'qt_getEnumName', 'qobject_interface_iid'}


class Graph:
    def __init__(self, facts, src='', build=''):
        self.src, self.build, self._ui, self._by_class = src, build, None, None
        self.autoconn_files = {}
        self.defs = {}        # key -> [qualname, file, line, kind, flags, class key]
        self.meta = {}        # key -> 'signal' | 'slot' | 'invokable' | 'scriptable'
        self.edges = collections.defaultdict(set)   # owner -> {target}
        self.calls = collections.defaultdict(set)   # target -> {(owner, how)}
        self.names = collections.defaultdict(set)   # spelled name -> {(owner, how)}
        self.over = []
        self.classes, self.fields = {}, {}
        self.exposed, self.autoconn, self.plugin = set(), set(), set()
        self.props = collections.defaultdict(set)   # class key -> member names
        self.settings, self.resources = set(), set()
        self.fieldrefs = collections.defaultdict(set)
        keyparams, nameparams, litargs = collections.defaultdict(set), set(), []
        for f in facts:
            for k, d in f['defs'].items():
                old = self.defs.get(k)
                if old is None or ('signal' in old[4] and 'signal' not in d[4]):
                    self.defs[k] = d
            self.meta.update(f['meta'])
            for o, t, how in f['refs']:
                self.edges[o].add(t)
                self.calls[t].add((o, how))
            for o, n, how in f['names']:
                self.names[n].add((o, how))
            self.over += f['over']
            self.classes.update(f['classes'])
            self.fields.update(f['fields'])
            self.exposed.update(f['exposed'])
            self.autoconn.update(f['autoconn'])
            self.plugin.update(f['plugin'])
            for cls, text in f['props']:
                words = re.sub(r'[()"]', ' ', text).split()
                for i, w in enumerate(words[:-1]):
                    if w in PROPERTY_WORDS:
                        self.props[cls].add(words[i + 1])
            self.settings.update(tuple(s) for s in f['settings'])
            self.resources.update(tuple(r) for r in f['res'])
            for owner, k, mode in f['fieldrefs']:
                self.fieldrefs[k].add((owner, mode))
            for fk, i, mode in f.get('keyparams', ()):
                keyparams[(fk, i)].add(mode)
            nameparams.update(tuple(p) for p in f.get('nameparams', ()))
            litargs += f.get('litargs', ())
        # keys handed to a helper that passes its parameter to QSettings, and method names to
        # one that passes it to QMetaObject::invokeMethod
        for fk, i, text, where, line, owner in litargs:
            for mode in keyparams.get((fk, i), ()):
                self.settings.add((owner, text, mode, where, line))
            if (fk, i) in nameparams:
                self.names[text.split('(')[0]].add((owner, 'n'))
        self.by_name = collections.defaultdict(set)
        self.members = collections.defaultdict(set)
        for k, d in self.defs.items():
            self.by_name[d[0].rsplit('::', 1)[-1]].add(k)
            if d[5]:
                self.members[d[5]].add(k)
        walled = walled_folders(src)
        for n, users in self.names.items():
            for o, how in users:
                wall = walled(self.file_of(o)) if how == 'u' else None
                for k in self.by_name.get(n, ()):
                    if wall is None or wall(self.defs[k][1]):
                        self.edges[o].add(k)
        self.reached = self.walk()

    def file_of(self, k):
        d = self.defs.get(k)
        return d[1] if d else k.rsplit(':', 2)[0]

    def short(self, k):
        return self.defs[k][0].rsplit('::', 1)[-1]

    def roots(self):
        out = {'<root>'}
        for k, d in self.defs.items():
            name, kind, flags, cls = d[0], d[3], d[4], d[5]
            if kind == 'FUNCTION_DECL' and name == 'main':
                out.add(k)
            elif kind in ('DESTRUCTOR', 'CONVERSION_FUNCTION') or 'copymove' in flags or 'default' in flags:
                out.add(k)  # run without being named
            elif 'operator' in flags or self.short(k) in BY_CONTRACT:
                out.add(k)  # called by the containers and algorithms it is written for
            elif cls in self.exposed and k in self.meta:
                out.add(k)  # called by the page through the web channel
            elif cls in self.plugin and kind == 'CONSTRUCTOR':
                out.add(k)  # created by the plug-in loader
            elif cls in self.props and self.short(k) in self.props[cls]:
                out.add(k)  # a property's accessor, called through the meta-object
            elif self.meta.get(k) == 'slot' and AUTO_SLOT.match(self.short(k)) and self.auto_connects(k, cls, d[1]):
                out.add(k)  # connected by name by the form's setupUi
        for m, base in self.over:
            if base == '<external>':
                out.add(m)  # Qt or the standard library calls it
        return out

    def auto_connects(self, k, cls, f):
        """Whether Qt connects slot `k` by name: its class's file runs setupUi or
        connectSlotsByName, and an object it names on_<object>_<signal> is in the form or is
        named in that file."""
        if f not in self.autoconn_files:
            text = ''
            for name in (f, re.sub(r'\.cpp$', '.h', f), re.sub(r'\.h$', '.cpp', f)):
                try:
                    with open(os.path.join(self.src, name), encoding='utf-8', errors='replace') as fh:
                        text += fh.read()
                except OSError:
                    pass
            connects = cls in self.autoconn or 'setupUi(' in text or 'connectSlotsByName(' in text
            objects = set(re.findall(r'"(\w+)"', text))
            for form in set(re.findall(r'#\s*include\s*[<"](ui_\w+\.h)[>"]', text)):
                for path in self.ui_headers().get(form, ()):
                    with open(path, encoding='utf-8', errors='replace') as fh:
                        objects |= set(re.findall(r'\*\s*(\w+);', fh.read()))
            self.autoconn_files[f] = (connects, objects)
        connects, objects = self.autoconn_files[f]
        name = self.short(k)
        return connects and any(name[3:i] in objects for i in range(4, len(name)) if name[i] == '_')

    def ui_headers(self):
        """The forms uic wrote into the build tree, by file name."""
        if self._ui is None:
            self._ui = collections.defaultdict(list)
            for d, dirs, files in os.walk(self.build or os.devnull):
                dirs[:] = [x for x in dirs if x not in ('reach-cache', 'test-tmp', 'tests', 'bench')]
                for n in files:
                    if n.startswith('ui_') and n.endswith('.h'):
                        self._ui[n].append(os.path.join(d, n))
        return self._ui

    def walk(self):
        # a call through a base method reaches every override of it
        for m, base in self.over:
            if base != '<external>':
                self.edges[base].add(m)
        # a class that is used is built (often inside std::make_unique or a container, out of
        # sight): its constructors and what its body names are reached with it
        for k, d in self.defs.items():
            if d[3] == 'CONSTRUCTOR' and d[5]:
                self.edges[d[5]].add(k)
        seen = set()
        todo = list(self.roots())
        while todo:
            k = todo.pop()
            if k in seen:
                continue
            seen.add(k)
            todo.extend(self.edges.get(k, ()))
        return seen

    def product_def(self, d):
        return d[1].startswith('src/')

    def overloads(self):
        """qualified name -> the keys of the product's functions and signals of that name."""
        out = collections.defaultdict(set)
        for k, d in self.defs.items():
            if self.product_def(d) and (d[3] in FUNC_KINDS or 'signal' in d[4]):
                out[d[0]].add(k)
        return out

    def used_members(self, cls):
        """The methods of the class named `cls` that the product reaches by calling or naming
        them (not the ones run by contract: destructors, defaulted members, operators; an
        override only when reached code names the class). By name: a class's first declaration,
        so its key, differs between units that forward-declare it and those that do not."""
        if self._by_class is None:
            self._by_class = collections.defaultdict(set)
            self._class_reached = set()
            for k, d in self.defs.items():
                if d[5]:
                    self._by_class[d[0].rsplit('::', 1)[0]].add(k)
            for k, name in self.classes.items():
                if k in self.reached:
                    self._class_reached.add(name)
            self._overrides = {m for m, _ in self.over}
        out = []
        for k in self._by_class.get(cls, ()):
            d = self.defs[k]
            if d[3] not in ('CXX_METHOD', 'FUNCTION_TEMPLATE') or k not in self.reached or 'signal' in d[4]:
                continue
            if k in self._overrides and cls not in self._class_reached:
                continue  # reached only through its base: no reached code names the class
            if 'default' in d[4] or 'operator' in d[4] or self.short(k) in BY_CONTRACT | GENERATED:
                continue
            out.append(self.symbol(k))
        return sorted(out)

    def symbol(self, k):
        """What the report prints for function `k`: its qualified name, and its signature when the
        name has overloads, so that each overload is its own entry."""
        d = self.defs[k]
        if len(self._overloads.get(d[0], ())) > 1:
            return d[0] + (d[6] if len(d) > 6 else '()')
        return d[0]

    def findings(self):
        out = []
        self._overloads = self.overloads()
        used = {}
        for k, d in sorted(self.defs.items(), key=lambda x: (x[1][1], x[1][2])):
            name, f, line, kind, flags, cls = d[:6]
            if not self.product_def(d):
                continue
            owner = name.rsplit('::', 1)[0] if cls else None
            if owner not in used:
                used[owner] = self.used_members(owner) if owner else []
            more = {'name': name, 'overloads': len(self._overloads.get(name, ())), 'class_used': used[owner]}
            name = self.symbol(k)
            meta = self.meta.get(k)
            users = self.calls.get(k, set()) | self.names.get(self.short(k), set())
            if 'signal' in flags or meta == 'signal':
                if cls in self.exposed:
                    continue
                emitted = any(how in ('c', 'f', 'u') for _, how in users)
                connected = any(how in ('r', 's', 'n', 'u') for _, how in users) or \
                    (cls in self.props and self.short(k) in self.props[cls])
                if not emitted and not connected:
                    out.append(entry(name, 'signal never emitted nor connected', f, line, **more))
                elif not emitted:
                    out.append(entry(name, 'signal never emitted', f, line, **more))
                elif not connected:
                    out.append(entry(name, 'signal never connected', f, line, **more))
                continue
            if kind not in FUNC_KINDS or k in self.reached or self.short(k) in GENERATED:
                continue
            if meta == 'slot' and not users:
                out.append(entry(name, 'slot never connected or called', f, line, **more))
            else:
                out.append(entry(name, 'never called', f, line, **more))
        out += self.setting_findings()
        out += self.field_findings()
        return out

    def setting_findings(self):
        modes = collections.defaultdict(set)
        where = {}
        for owner, key, mode, f, line in sorted(self.settings):
            if not f or not f.startswith('src/') or '%' in key or key.endswith('/'):
                continue  # a key built at run time
            if owner and owner != '<root>' and owner not in self.reached:
                continue  # only what reached code reads and writes counts
            modes[key].add(mode)
            where.setdefault((key, mode), (f, line))
        self.setting_modes = modes
        self.setting_where = where
        return []  # judged with the shipped settings files (shipped.py)

    def field_findings(self):
        out = []
        for k, (name, f, line, scalar) in sorted(self.fields.items(), key=lambda x: (x[1][1], x[1][2])):
            if not f.startswith('src/'):
                continue
            modes = set()
            for owner, m in self.fieldrefs.get(k, ()):
                if owner in self.reached or owner == '<root>':
                    modes.update(m)  # 'r', 'w' or 'rw'; only what reached code does counts
            if 'w' in modes and 'r' not in modes:
                out.append(entry(name, 'member written, never read', f, line))
            elif 'r' in modes and 'w' not in modes and scalar:
                out.append(entry(name, 'member read, never written', f, line))
        return out


def walled_folders(src):
    """For a file, None, or what a name left unbound in its code (a template's call on a
    dependent type) may stand for when its folder includes only some others (the layer table of
    docs/ARCHITECTURE.md, as scripts/check-layers reads it): the whiteboard library, the plug-in
    kernel and the plug-ins are built without the rest of src/, so their templates never call
    into it."""
    try:
        here = os.path.dirname(os.path.abspath(__file__))
        loader = importlib.machinery.SourceFileLoader('check_layers', os.path.join(here, '..', '..', 'scripts',
                                                                                   'check-layers'))
        layers = types.ModuleType(loader.name)
        loader.exec_module(layers)
        tables = layers.read_tables(os.path.join(src, 'docs', 'ARCHITECTURE.md'))
        floors = layers.Floors(tables['floor'], '')
    except (OSError, ImportError, SyntaxError, KeyError):
        return lambda f: None

    def of(f):
        return floors.of(f[4:]) if f and f.startswith('src/') else None

    def wall(f):
        a = of(f)
        if a is None or a[2] is None:
            return None

        def inside(t):
            b = of(t)
            return b is None or b[0] == a[0] or b[0] in a[2]
        return inside
    return wall


def entry(symbol, what, f, line, **more):
    """`more`: for a function, its qualified `name`, how many `overloads` share it and the
    members of its class the product uses (`class_used`)."""
    return dict(more, symbol=symbol, what=what, file=f, line=line)
