#!/usr/bin/env python3
"""Checks what a user reads and sees against the files in the tree.

  texts:    every tr()/translate() text the interface code uses has a finished
            English and Simplified Chinese translation in resources/translations;
            no translation file of the tree holds a Chinese source text;
            no Chinese literal reaches a widget but as the text of a tr() call.
  pictures: every picture name the code and the style sheets use resolves to a
            file: ":/..." names through the resource (.qrc) files, bundle names
            ("images/x", "premeetingimages/x.png") through resources/.

Usage: check_ui_resources.py SOURCE_DIR [--lupdate PATH] [--report] [--only texts|pictures] [--add-missing]
Exit status 1 lists every fault; --report prints the counts and exits 0.
--add-missing inserts every used text that ui_en_us.ts / ui_zh_cn.ts lack as an unfinished entry
and leaves the rest of the files byte for byte (lupdate does not see the files' translate() short
hands).
"""
import argparse
import html
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

# Folders whose texts the interface shows, and their translation files.
TEXT_DIRS = ["src/ui", "src/client", "src/premeeting", "src/sdk", "src/appsdk", "src/app", "src/toolkernel", "src/plugins"]
EN_FILES = ["ui_en_us.ts", "zuvappsdk_en_US.ts", "main_en_US.ts"]
ZH_FILES = ["ui_zh_cn.ts", "zuvappsdk_zh_CN.ts", "qt_zh_CN.ts", "qtbase_zh_CN.ts", "main_zh_CN.ts"]
PICTURE_DIRS = ["src/ui", "src/client", "src/premeeting", "src/sdk", "src/appsdk", "src/app", "src/toolkernel", "src/plugins", "resources"]
IMAGE_EXT = r"(?:png|svg|jpg|jpeg|gif|ico|bmp)"
CJK = re.compile(r"[\u4e00-\u9fff]")


def read(path):
    with open(path, encoding="utf-8", errors="replace") as f:
        return f.read()


def source_files(root, dirs, exts):
    for d in dirs:
        for base, _, files in os.walk(os.path.join(root, d)):
            for name in sorted(files):
                if name.endswith(exts):
                    yield os.path.join(base, name)


def load_ts(paths):
    """{(context, source): translation} of the finished, non-empty entries."""
    done = {}
    for path in paths:
        if not os.path.exists(path):
            continue
        for ctx in ET.parse(path).getroot().iter("context"):
            name = ctx.findtext("name") or ""
            for msg in ctx.iter("message"):
                tr = msg.find("translation")
                if tr is None or tr.get("type") in ("unfinished", "obsolete", "vanished"):
                    continue
                text = "".join(tr.itertext()).strip()
                if text:
                    done[(name, msg.findtext("source") or "")] = text
    return done


def written_twice(paths):
    """Entries a file holds more than once (a context written twice): lrelease keeps the first and
    drops the others, so what a translator changed in a later one never shows."""
    found = []
    for path in paths:
        if not os.path.exists(path):
            continue
        seen = set()
        for ctx in ET.parse(path).getroot().iter("context"):
            name = ctx.findtext("name") or ""
            for msg in ctx.iter("message"):
                key = (name, msg.findtext("source") or "")
                if key in seen:
                    found.append("text %s / %r: written twice in %s" % (key[0], key[1], os.path.basename(path)))
                seen.add(key)
    return found


def used_texts(root, lupdate):
    with tempfile.TemporaryDirectory() as tmp:
        ts = os.path.join(tmp, "used.ts")
        cmd = [lupdate, "-silent", "-no-obsolete", "-locations", "none"]
        cmd += [os.path.join(root, d) for d in TEXT_DIRS if os.path.isdir(os.path.join(root, d))]
        cmd += ["-ts", ts]
        subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL)
        used = []
        for ctx in ET.parse(ts).getroot().iter("context"):
            name = ctx.findtext("name") or ""
            for msg in ctx.iter("message"):
                used.append((name, msg.findtext("source") or ""))
        return used


# A file's own short hand for translate(): QString app(const char* key) { return ...translate("Ctx", key); }
WRAPPER = re.compile(r'(\w+)\s*\(\s*const\s+char\s*\*\s*(\w+)\s*\)\s*\{\s*return\s+'
                     r'Q(?:Core)?Application::translate\(\s*"(\w+)"\s*,\s*\2\s*\)')


def wrapped_texts(root):
    """The texts a file passes as literals to its own translate() short hand, which lupdate misses."""
    found = []
    for path in source_files(root, TEXT_DIRS, (".cpp", ".h")):
        text = read(path)
        for w in WRAPPER.finditer(text):
            call = re.compile(r"\b" + w.group(1) + r'\(\s*"((?:[^"\\]|\\.)*)"\s*\)')
            for m in call.finditer(text):
                found.append((w.group(3), m.group(1).encode().decode("unicode_escape").encode("latin-1").decode("utf-8")))
    return found


# Chinese literals that are no interface text: a table that holds both languages itself, and
# a layer title peers exchange as data.
OWN_LANGUAGE_TABLES = {"src/appsdk/app/BundleStrings.cpp", "src/ui/sync/SyncDataSend.cpp"}


# The text argument of a translating call: tr("..."), QT_TR_NOOP("..."), translate("Ctx", "...").
TRANSLATED_ARGUMENT = re.compile(r'(?:\b(?:tr|QT_TR_NOOP)\s*\(|\b(?:translate|QT_TRANSLATE_NOOP)\s*\(\s*"\w*"\s*,)\s*$')


def untranslated_literals(root):
    """Chinese string literals that are not the text of a tr()/translate() call itself: written
    straight to a widget, or handed to a helper (a file's own short hand included), whose text
    lupdate and the translators do not see as such."""
    found = []
    literal = re.compile(r'"((?:[^"\\]|\\.)*)"')
    for path in source_files(root, TEXT_DIRS, (".cpp", ".h")):
        if os.path.relpath(path, root) in OWN_LANGUAGE_TABLES:
            continue
        before = ""
        for no, line in enumerate(read(path).splitlines(), 1):
            code = line.split("//", 1)[0]
            for m in literal.finditer(code):
                if CJK.search(m.group(1)) and not TRANSLATED_ARGUMENT.search(before + code[:m.start()]):
                    found.append("%s:%d: %s" % (os.path.relpath(path, root), no, m.group(1)))
            before = code.strip()[-200:] + " " if code.strip() else before
    return found


def chinese_sources(root):
    """Translation entries whose source text is Chinese: the source language is English, so the
    English interface shows such a text as it is."""
    found = []
    for path in source_files(root, ["resources", "src"], (".ts",)):
        if os.path.basename(os.path.dirname(path)) != "translations":
            continue
        for ctx in ET.parse(path).getroot().iter("context"):
            name = ctx.findtext("name") or ""
            for msg in ctx.iter("message"):
                source = msg.findtext("source") or ""
                if CJK.search(source):
                    found.append("text %s / %r: the source text is Chinese in %s"
                                 % (name, source, os.path.basename(path)))
    return found


def check_texts(root, lupdate):
    tdir = os.path.join(root, "resources", "translations")
    en = load_ts([os.path.join(tdir, f) for f in EN_FILES])
    zh = load_ts([os.path.join(tdir, f) for f in ZH_FILES])
    faults = []
    used = used_texts(root, lupdate) + wrapped_texts(root)
    for key in sorted(set(used)):
        missing = [lang for lang, table in (("English", en), ("Chinese", zh)) if key not in table]
        if missing:
            faults.append("text %s / %r: no %s translation" % (key[0], key[1], " or ".join(missing)))
        elif CJK.search(en[key]):
            faults.append("text %s / %r: the English translation is Chinese" % key)
    for where in untranslated_literals(root):
        faults.append("text outside tr(): " + where)
    faults += chinese_sources(root)
    faults += written_twice([os.path.join(tdir, f) for f in EN_FILES + ZH_FILES])
    return faults, len(set(used))


def qrc_names(root):
    """Every ":/prefix/alias" the resource files of the tree provide."""
    names = set()
    for path in source_files(root, ["resources", "src", "tools"], (".qrc",)):
        base = os.path.dirname(path)
        for res in ET.parse(path).getroot().iter("qresource"):
            prefix = (res.get("prefix") or "/").strip("/")
            for f in res.iter("file"):
                if not os.path.exists(os.path.join(base, f.text)):
                    continue
                alias = f.get("alias") or f.text
                names.add(":/" + "/".join(p for p in (prefix, alias) if p))
    return names


def used_pictures(root):
    """(name, where) for each picture the code or a sheet names."""
    used = []
    patterns = [
        # a resource path with an image suffix: ":/res/x.png", url(:/x.svg)
        re.compile(r"(:/[A-Za-z0-9_./%-]+\." + IMAGE_EXT + r")\b"),
        # a bundle image: "images/x" (PNG), "premeetingimages/x.png", "/../Resources/x.png"
        re.compile(r'"(?:/\.\./Resources/)?((?:premeeting)?images/[A-Za-z0-9_./-]+?)"'),
        re.compile(r'"/\.\./Resources/((?:styles|skins)/[A-Za-z0-9_.-]+\.' + IMAGE_EXT + r')"'),
    ]
    for path in source_files(root, PICTURE_DIRS, (".cpp", ".h", ".qss", ".ui")):
        rel = os.path.relpath(path, root)
        for no, line in enumerate(read(path).splitlines(), 1):
            if line.lstrip().startswith("//"):
                continue
            for p in patterns:
                for m in p.finditer(line):
                    name = m.group(1)
                    if "%" in name or name.endswith("/"):
                        continue
                    used.append((name, "%s:%d" % (rel, no)))
    return used


def drawn_in_code(root):
    """Bundle names a function draws itself when no file ships (name == QLatin1String("images/x"))."""
    drawn = set()
    for path in source_files(root, PICTURE_DIRS, (".cpp",)):
        drawn.update(m + ".png" for m in re.findall(r'name == QLatin1String\("([A-Za-z0-9_/]+)"\)', read(path)))
    return drawn


def check_pictures(root):
    provided = qrc_names(root)
    drawn = drawn_in_code(root)
    faults = []
    seen = set()
    used = used_pictures(root)
    for name, where in used:
        if name.startswith(":/"):
            ok = name in provided
        else:
            if not re.search(r"\." + IMAGE_EXT + "$", name):
                name += ".png"
            ok = os.path.exists(os.path.join(root, "resources", name)) or name in drawn
        if not ok and name not in seen:
            seen.add(name)
            faults.append("picture %s (%s): no file" % (name, where))
    return faults, len({n for n, _ in used})


def escape(text):
    return (text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
            .replace('"', "&quot;").replace("'", "&apos;"))


CONTEXT = re.compile(r"<context>\s*<name>(.*?)</name>(.*?)</context>\n?", re.S)
MESSAGE = re.compile(r"[ \t]*<message\b.*?</message>\n?", re.S)
SOURCE = re.compile(r"<source>(.*?)</source>", re.S)


def message_block(source):
    return ("    <message>\n        <source>%s</source>\n"
            "        <translation type=\"unfinished\"></translation>\n    </message>\n" % escape(source))


def with_missing(text, missing):
    """The .ts text with an unfinished entry for each (context, source) of `missing` inserted where
    its sorted place is; every byte already there stays as it is."""
    by_context = {}
    for ctx, source in missing:
        by_context.setdefault(ctx, set()).add(source)
    inserts = []  # (offset, text)
    contexts = [(html.unescape(m.group(1)), m) for m in CONTEXT.finditer(text)]
    for ctx in sorted(by_context):
        sources = sorted(by_context[ctx])
        found = next((m for name, m in contexts if name == ctx), None)
        if found is None:
            after = next((m for name, m in contexts if name > ctx), None)
            at = after.start() if after else text.rindex("</TS>")
            block = "<context>\n    <name>%s</name>\n%s</context>\n" % (escape(ctx), "".join(map(message_block, sources)))
            inserts.append((at, block))
            continue
        messages = [(html.unescape(SOURCE.search(m.group(0)).group(1)), m)
                    for m in MESSAGE.finditer(text, found.start(2), found.end(2))]
        end = found.start(0) + found.group(0).rindex("</context>")
        for source in sources:
            after = next((m for s, m in messages if s > source), None)
            inserts.append((after.start() if after else end, message_block(source)))
    # From the end, and of blocks at one place the last first, so each lands before the ones after it.
    for at, _, block in sorted(((at, i, block) for i, (at, block) in enumerate(inserts)), reverse=True):
        text = text[:at] + block + text[at:]
    return text


def add_missing(root, lupdate):
    """Writes an unfinished entry for each used text the two interface files lack; nothing else of
    them changes."""
    used = set(used_texts(root, lupdate) + wrapped_texts(root))
    for name in ("ui_en_us.ts", "ui_zh_cn.ts"):
        path = os.path.join(root, "resources", "translations", name)
        present = set()
        for ctx in ET.parse(path).getroot().iter("context"):
            for msg in ctx.iter("message"):
                present.add((ctx.findtext("name") or "", msg.findtext("source") or ""))
        missing = used - present
        if not missing:
            continue
        with open(path, encoding="utf-8", newline="") as f:
            text = f.read()
        with open(path, "w", encoding="utf-8", newline="") as f:
            f.write(with_missing(text, missing))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("source")
    ap.add_argument("--lupdate", default="lupdate")
    ap.add_argument("--report", action="store_true")
    ap.add_argument("--add-missing", action="store_true")
    ap.add_argument("--only", choices=["texts", "pictures"], help="fail on this kind of fault only")
    args = ap.parse_args()
    if args.add_missing:
        add_missing(args.source, args.lupdate)
    text_faults, texts = check_texts(args.source, args.lupdate)
    picture_faults, pictures = check_pictures(args.source)
    for f in text_faults + picture_faults:
        print(f)
    print("%d texts, %d text faults; %d picture names, %d missing pictures"
          % (texts, len(text_faults), pictures, len(picture_faults)))
    if args.report:
        return 0
    failing = {"texts": text_faults, "pictures": picture_faults}.get(args.only, text_faults + picture_faults)
    return 1 if failing else 0


if __name__ == "__main__":
    sys.exit(main())
