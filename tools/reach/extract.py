"""One translation unit -> the facts the report needs (a JSON-able dict).

Every declaration is keyed by the place of its first declaration ("path:line:col", path relative
to the source tree or "@build/..." for generated files), so a method declared in a header and
defined in a .cpp, and every instantiation of a template member, share one key.
"""
import ctypes
import os
import re

import clang.cindex as ci

LIBCLANG = '/usr/lib/llvm-14/lib/libclang-14.so.1'
if not ci.Config.loaded:
    ci.Config.set_library_file(LIBCLANG)

K = ci.CursorKind
FUNCS = {K.FUNCTION_DECL, K.CXX_METHOD, K.CONSTRUCTOR, K.DESTRUCTOR, K.FUNCTION_TEMPLATE,
         K.CONVERSION_FUNCTION}
REFS = {K.DECL_REF_EXPR, K.MEMBER_REF_EXPR, K.OVERLOADED_DECL_REF, K.MEMBER_REF}
SCOPES = {K.NAMESPACE, K.CLASS_DECL, K.STRUCT_DECL, K.CLASS_TEMPLATE, K.UNEXPOSED_DECL,
          K.LINKAGE_SPEC, K.CLASS_TEMPLATE_PARTIAL_SPECIALIZATION}
SETTINGS_READ = {'value', 'contains'}
SETTINGS_WRITE = {'setValue', 'remove'}
MOC_MEMBERS = {'tr', 'trUtf8', 'metaObject', 'qt_metacast', 'qt_metacall', 'qt_static_metacall',
               'qt_check_for_QOBJECT_macro', 'qt_check_for_QGADGET_macro'}
NAME_CALLS = {'invokeMethod', 'indexOfMethod', 'indexOfSlot', 'indexOfSignal', 'indexOfProperty'}
STRING_SIG = re.compile(r'^"([12])(\w+)\(')
RES_QRC = re.compile(r'^(?:qrc)?:/{1,2}([^"%*?]+)$')
RES_TREE = re.compile(r'/\.\./Resources/([^"%*?]+)$')
RES_FILE = re.compile(r'^([\w.-]+/)+[\w.-]+\.(png|jpg|jpeg|svg|gif|qss|qm|wav|mp3|ttf|otf|ico|json|ini|html|js|css)$')
T = ci.TypeKind
# members whose every change is an assignment (a class-type member also changes through its methods)
SCALARS = {T.BOOL, T.CHAR_U, T.UCHAR, T.USHORT, T.UINT, T.ULONG, T.ULONGLONG, T.CHAR_S, T.SCHAR,
           T.SHORT, T.INT, T.LONG, T.LONGLONG, T.FLOAT, T.DOUBLE, T.LONGDOUBLE, T.ENUM, T.POINTER}
CONFIG_CLASS = re.compile(r'(Config|Settings|Options|Context)$')

_overridden = None


def overridden(cursor):
    """The methods `cursor` overrides (libclang's clang_getOverriddenCursors)."""
    global _overridden
    if _overridden is None:
        lib = ci.conf.lib
        lib.clang_getOverriddenCursors.argtypes = [ci.Cursor, ctypes.POINTER(ctypes.POINTER(ci.Cursor)),
                                                  ctypes.POINTER(ctypes.c_uint)]
        lib.clang_disposeOverriddenCursors.argtypes = [ctypes.POINTER(ci.Cursor)]
        _overridden = lib
    arr = ctypes.POINTER(ci.Cursor)()
    n = ctypes.c_uint()
    _overridden.clang_getOverriddenCursors(cursor, ctypes.byref(arr), ctypes.byref(n))
    out = [arr[i] for i in range(n.value)]
    for c in out:
        c._tu = cursor._tu
    if n.value:
        _overridden.clang_disposeOverriddenCursors(arr)
    return out


class Extractor:
    def __init__(self, src_root, build_root):
        self.src = src_root.rstrip('/') + '/'
        self.build = build_root.rstrip('/') + '/'
        self.files = {}

    def rel(self, f):
        """Tree-relative name of a file, or None when it is outside the tree (Qt, the system)."""
        if f is None:
            return None
        name = f if isinstance(f, str) else f.name
        r = self.files.get(name)
        if r is None:
            p = os.path.realpath(name)
            if p.startswith(self.build):
                r = '@build/' + p[len(self.build):]
            elif p.startswith(self.src):
                r = p[len(self.src):]
            else:
                r = ''
            self.files[name] = r
        return r or None

    def key(self, c):
        c = c.canonical
        loc = c.location
        f = self.rel(loc.file)
        if f is None:
            return None
        return '%s:%d:%d' % (f, loc.line, loc.column)

    @staticmethod
    def signature(c):
        """The parameter list as the first declaration spells it, with `const` for a const method:
        what tells overloads apart."""
        c = c.canonical
        d = c.displayname
        i = d.find('(', len(c.spelling)) if d.startswith(c.spelling) else d.find('(')
        sig = d[i:] if i >= 0 else '()'
        if c.kind in (K.CXX_METHOD, K.CONVERSION_FUNCTION) and c.is_const_method():
            sig += ' const'
        return sig

    def qualname(self, c):
        parts = []
        p = c
        while p is not None and p.kind != K.TRANSLATION_UNIT:
            if p.spelling:
                parts.append(p.spelling)
            elif p.kind == K.NAMESPACE:
                pass
            p = p.semantic_parent
        return '::'.join(reversed(parts))

    def run(self, tu, main_file, claim=lambda f: True):
        """`claim(file)` says whether this unit is the one to read a header (each header is read
        once a run; the files this unit read are in the result's 'covers')."""
        self.out = {'defs': {}, 'refs': set(), 'names': set(), 'over': set(), 'meta': {},
                    'exposed': set(), 'autoconn': set(), 'props': set(), 'plugin': set(),
                    'settings': set(), 'res': set(), 'fields': {}, 'fieldrefs': set(),
                    'classes': {}, 'litargs': set(), 'keyparams': set(), 'nameparams': set()}
        self.main = self.rel(main_file)
        self.groups = {}
        mine = {self.main: True}
        for c in tu.cursor.get_children():
            f = self.rel(c.location.file)
            if f is None:
                continue
            if f not in mine:
                mine[f] = claim(f)
            if mine[f]:
                self.visit(c, '<root>', None, None, None)
        self.out['covers'] = sorted(f for f, m in mine.items() if m)
        o = self.out
        for k in ('refs', 'names', 'over', 'exposed', 'autoconn', 'props', 'plugin', 'settings',
                  'res', 'fieldrefs', 'litargs', 'keyparams', 'nameparams'):
            o[k] = sorted(o[k])
        return o

    # -- declarations --------------------------------------------------------------------

    def declare(self, c, owner_class):
        k = self.key(c)
        if k is None:
            return None
        if c.is_definition() and k not in self.out['defs']:
            loc = c.location
            flags = []
            if c.kind in (K.CXX_METHOD, K.CONVERSION_FUNCTION, K.DESTRUCTOR):
                if c.is_virtual_method():
                    flags.append('virtual')
                if c.is_default_method():
                    flags.append('default')
            if c.kind == K.CONSTRUCTOR and (c.is_default_constructor() and c.is_default_method()):
                flags.append('default')
            if c.kind == K.CONSTRUCTOR and not any(True for _ in c.get_arguments()):
                flags.append('noargs')
            if c.kind == K.CONSTRUCTOR and (c.is_copy_constructor() or c.is_move_constructor()):
                flags.append('copymove')
            if c.spelling.startswith('operator'):
                flags.append('operator')
            cls = c.semantic_parent
            self.out['defs'][k] = [self.qualname(c), self.rel(loc.file), loc.line, c.kind.name, flags,
                                   self.key(cls) if cls is not None and cls.kind in SCOPES - {K.NAMESPACE} else None,
                                   self.signature(c)]
        return k

    def declare_meta(self, c, k):
        for ch in c.get_children():
            if ch.kind == K.ANNOTATE_ATTR:
                s = ch.spelling
                if s in ('qt_signal', 'qt_slot', 'qt_invokable', 'qt_scriptable'):
                    self.out['meta'][k] = s[3:]
                    # a signal has no body of ours: moc writes it, so it is "defined" here
                    if s == 'qt_signal' and k not in self.out['defs']:
                        loc = c.location
                        cls = c.semantic_parent
                        self.out['defs'][k] = [self.qualname(c), self.rel(loc.file), loc.line, c.kind.name,
                                               ['signal'], self.key(cls), self.signature(c)]
        if c.kind in (K.CXX_METHOD, K.DESTRUCTOR, K.CONVERSION_FUNCTION) and c.is_virtual_method():
            for b in overridden(c):
                self.out['over'].add((k, self.key(b) or '<external>'))

    def visit(self, c, owner, parent, cls, callee):
        """`callee` is what the nearest call calls when `c` is that call's callee expression."""
        kind = c.kind
        if kind in SCOPES:
            ck = self.key(c)
            if kind != K.NAMESPACE and ck and c.is_definition():
                self.out['classes'].setdefault(ck, self.qualname(c))
                # what the class body names (member types, default values) is used when it is
                for ch in c.get_children():
                    self.visit(ch, ck, c, ck, None)
                return
            for ch in c.get_children():
                self.visit(ch, owner, c, cls, None)
            return
        if kind in FUNCS:
            k = self.key(c)
            if k is None or c.spelling in MOC_MEMBERS:
                return
            self.declare_meta(c, k)
            if c.is_definition():
                self.declare(c, cls)
                for ch in c.get_children():
                    self.visit(ch, k, c, cls, None)
            return
        if kind == K.FIELD_DECL:
            k = self.key(c)
            if k and cls and CONFIG_CLASS.search(self.out['classes'].get(cls, '')):
                t = c.type.get_canonical()
                scalar = t.kind in SCALARS or t.spelling.startswith('std::atomic')
                self.out['fields'].setdefault(k, [self.qualname(c), self.rel(c.location.file), c.location.line,
                                                  scalar])
                if any(ch.kind != K.TYPE_REF and ch.kind != K.TEMPLATE_REF and ch.kind != K.NAMESPACE_REF
                       for ch in c.get_children()):
                    self.out['fieldrefs'].add(('<root>', k, 'w'))  # a default value
        if kind == K.STATIC_ASSERT:
            joined = ' '.join(ch.spelling for ch in c.get_children() if ch.kind == K.STRING_LITERAL)
            if 'qt_plugin_metadata' in joined and cls:
                self.out['plugin'].add(cls)
            elif 'qt_property' in joined and cls:
                self.out['props'].add((cls, joined))
            return
        if kind == K.TYPE_REF or kind == K.CXX_BASE_SPECIFIER:
            r = c.referenced
            rk = self.key(r) if r is not None else None
            if rk is not None:
                self.out['refs'].add((owner, rk, 't'))
            if kind == K.TYPE_REF:
                return
        if kind == K.CALL_EXPR:
            self.call(c, owner, cls)
        elif kind in REFS:
            r = c.referenced
            if r is not None:
                rk = self.key(r)
                if rk is not None and (callee is None or r != callee):
                    self.out['refs'].add((owner, rk, 'r'))
                    if r.kind == K.FIELD_DECL:
                        self.field_ref(c, parent, owner, rk)
            else:
                # a member of a dependent type (a template's, a generic lambda's parameter):
                # clang leaves it unbound and unnamed; its last identifier is the name
                name = c.spelling or self.last_identifier(c)
                if name:
                    self.out['names'].add((owner, name, 'u'))
        elif kind == K.STRING_LITERAL:
            self.string(c, owner)
        first = True
        for ch in c.get_children():
            if kind == K.CALL_EXPR:
                down = c.referenced if first else None
            else:
                down = callee if kind == K.UNEXPOSED_EXPR else None
            first = False
            self.visit(ch, owner, c, cls, down)

    # -- expressions ---------------------------------------------------------------------

    def call(self, c, owner, cls):
        r = c.referenced
        if r is None:
            if c.spelling:
                self.out['names'].add((owner, c.spelling, 'u'))
            return
        rk = self.key(r)
        if rk is not None:
            self.out['refs'].add((owner, rk, 'c'))
        name = r.spelling
        parent = r.semantic_parent
        pname = parent.spelling if parent is not None else ''
        args = list(c.get_arguments())
        if name in ('connect', 'disconnect') and pname == 'QObject':
            # a signal in the receiver's place is emitted by the connection
            for a in args[2:]:
                for d in a.walk_preorder():
                    if d.kind in REFS and d.referenced is not None:
                        dk = self.key(d.referenced)
                        if dk:
                            self.out['refs'].add((owner, dk, 'f'))
        elif name in NAME_CALLS and pname in ('QMetaObject', 'QMetaObjectPrivate'):
            for a in args:
                for s in self.literals(a):
                    self.out['names'].add((owner, s.split('(')[0], 'n'))
                # a name handed in by a helper's caller: the caller's literal names the method
                for fk, i in self.parameters(a):
                    self.out['nameparams'].add((fk, i))
        elif name == 'registerObject' and pname == 'QWebChannel' and len(args) >= 2:
            t = args[1].type.get_pointee().get_canonical().get_declaration()
            tk = self.key(t) if t is not None else None
            if tk:
                self.out['exposed'].add(tk)
        elif name in ('setupUi', 'connectSlotsByName') and cls:
            self.out['autoconn'].add(cls)
        elif pname == 'QSettings' and name in ('beginGroup', 'endGroup'):
            # a function's groups, in source order (the walk's order)
            groups = self.groups.setdefault(owner, [])
            if name == 'endGroup':
                if groups:
                    groups.pop()
            else:
                groups.append((self.literals(args[0]) or ['?'])[0] if args else '?')
        elif (pname == 'QSettings' or self.is_settings_wrapper(r)) and args:
            mode = 'r' if name in SETTINGS_READ else 'w' if name in SETTINGS_WRITE else None
            if mode:
                prefix = ''.join(g + '/' for g in self.groups.get(owner, ()))
                for s in self.literals(args[0]):
                    self.out['settings'].add((owner, prefix + s, mode, self.rel(c.location.file), c.location.line))
                for fk, i in self.parameters(args[0]):
                    self.out['keyparams'].add((fk, i, mode))
        if rk is not None and name not in MOC_MEMBERS:
            # literal arguments, for keys that reach QSettings through a helper's parameter
            # an operator call (a lambda's among them) counts the object as its first argument
            shift = max(0, len(args) - len(list(r.get_arguments()))) if name.startswith('operator') else 0
            for i, a in enumerate(args[shift:]):
                for d in a.walk_preorder():
                    if d.kind == K.STRING_LITERAL:
                        t = self.unquote(d.spelling)
                        if t:
                            prefix = ''.join(g + '/' for g in self.groups.get(owner, ()))
                            self.out['litargs'].add((rk, i, prefix + t, self.rel(c.location.file),
                                                     c.location.line, owner))
                        break

    def parameters(self, expr):
        """(function key, index) of each parameter of the enclosing function or lambda that
        `expr` names: its callers' arguments stand there."""
        out = []
        for d in expr.walk_preorder():
            p = d.referenced if d.kind == K.DECL_REF_EXPR else None
            if p is None or p.kind != K.PARM_DECL:
                continue
            fn = p.semantic_parent
            fk = self.key(fn) if fn is not None else None
            if fk is None:
                continue
            names = [a.spelling for a in fn.get_arguments()]
            if p.spelling in names:
                out.append((fk, names.index(p.spelling)))
        return out

    def is_settings_wrapper(self, r):
        """The project's own settings objects: a class whose name ends in Settings/Defaults/Config
        with value/setValue members."""
        p = r.semantic_parent
        return p is not None and self.key(p) is not None and re.search(r'(Settings|Defaults)$', p.spelling or '')

    def literals(self, expr):
        """The text of the string literals in `expr`, following a named constant to its value."""
        out = []
        for d in expr.walk_preorder():
            if d.kind == K.STRING_LITERAL:
                out.append(self.unquote(d.spelling))
            elif d.kind == K.DECL_REF_EXPR and d.referenced is not None and d.referenced.kind == K.VAR_DECL:
                for e in d.referenced.walk_preorder():
                    if e.kind == K.STRING_LITERAL:
                        out.append(self.unquote(e.spelling))
        return [s for s in out if s is not None]

    @staticmethod
    def unquote(s):
        m = re.match(r'^(?:u8|u|U|L)?"(.*)"$', s, re.S)
        return m.group(1) if m else None

    def string(self, c, owner):
        s = c.spelling
        m = STRING_SIG.match(s)
        if m:
            self.out['names'].add((owner, m.group(2), 's' if m.group(1) == '2' else 'l'))
            return
        t = self.unquote(s)
        if t is None:
            return
        f = self.rel(c.location.file)
        m = RES_QRC.match(t)
        if m and not t.endswith('/'):
            self.out['res'].add(('qrc', m.group(1).lstrip('/'), f, c.location.line))
            return
        m = RES_TREE.search(t)
        if m and not t.endswith('/'):
            self.out['res'].add(('tree', m.group(1), f, c.location.line))
            return
        t = t.replace('\\\\', '/')  # a Windows-style separator, as the source spells it
        if RES_FILE.match(t):
            self.out['res'].add(('file', t, f, c.location.line))

    def field_ref(self, c, parent, owner, rk):
        mode = 'r'
        if parent is not None:
            if parent.kind in (K.BINARY_OPERATOR, K.COMPOUND_ASSIGNMENT_OPERATOR):
                kids = list(parent.get_children())
                if kids and kids[0] == c:
                    op = self.operator(parent, kids[0])
                    if op == '=':
                        mode = 'w'
                    elif op and op.endswith('=') and op not in ('==', '!=', '<=', '>='):
                        mode = 'rw'
            elif parent.kind == K.MEMBER_REF_EXPR and parent.spelling in ('store', 'exchange'):
                mode = 'w'
            elif c.kind == K.MEMBER_REF:
                mode = 'w'  # a constructor's member initialiser
            elif parent.kind == K.CALL_EXPR and parent.spelling == 'operator=':
                kids = list(parent.get_children())
                if kids and kids[0] == c:
                    mode = 'w'
        self.out['fieldrefs'].add((owner, rk, mode))

    @staticmethod
    def last_identifier(c):
        name = None
        for t in c.get_tokens():
            if t.kind == ci.TokenKind.IDENTIFIER:
                name = t.spelling
        return name

    @staticmethod
    def operator(binop, lhs):
        end = lhs.extent.end.offset
        for t in binop.get_tokens():
            if t.extent.start.offset >= end:
                return t.spelling
        return None
