#!/usr/bin/env python3
"""Collects the licence texts of the system libraries the program ships with.

  collect_licenses.py OUT_DIR BINARY...           writes OUT_DIR/<package>.txt for each Debian
                                                  package that owns a library a binary links
                                                  directly, and OUT_DIR/README.txt naming them
  collect_licenses.py --check OUT_DIR BINARY...   fails, listing them, when a package's text is
                                                  missing from OUT_DIR

The texts are the packages' own /usr/share/doc/<package>/copyright files. Libraries of the build
itself (they resolve inside the build tree) and libraries no package owns are left out.
"""
import os
import re
import shutil
import subprocess
import sys


def needed(binary):
    """The sonames a binary links directly (its dynamic section's NEEDED entries)."""
    out = subprocess.run(["readelf", "-d", binary], capture_output=True, text=True).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", out)


def system_paths():
    """soname -> path of the system's linker cache (64-bit entries)."""
    out = subprocess.run(["/sbin/ldconfig", "-p"], capture_output=True, text=True).stdout
    paths = {}
    for m in re.finditer(r"^\s*(\S+) \(([^)]*)\) => (\S+)$", out, re.M):
        if "x86-64" in m.group(2) or "64bit" in m.group(2) or "x86_64" in m.group(2):
            paths.setdefault(m.group(1), m.group(3))
    return paths


def candidates(path):
    """The path as given and resolved, each also with /usr merged in or out: dpkg knows one of them."""
    out = []
    for p in (path, os.path.realpath(path)):
        out += [p, "/usr" + p if not p.startswith("/usr/") else p[4:]]
    return list(dict.fromkeys(out))


def owners(paths):
    """path -> package, asking dpkg once for every candidate name of every path."""
    names = {c: p for p in paths for c in candidates(p)}
    r = subprocess.run(["dpkg", "-S", *names], capture_output=True, text=True)
    found = {}
    for line in r.stdout.splitlines():
        pkg, _, name = line.partition(": ")
        if name in names and not pkg.startswith("diversion"):
            found.setdefault(names[name], pkg.split(",")[0].split(":", 1)[0].strip())
    return found


def packages(binaries):
    """package -> sorted sonames that bring it in."""
    paths = system_paths()
    wanted = {}
    for binary in binaries:
        for soname in needed(binary):
            if soname in paths:  # else one of the build's own libraries
                wanted[soname] = paths[soname]
    owner = owners(sorted(set(wanted.values())))
    found = {}
    for soname, path in wanted.items():
        if path in owner:
            found.setdefault(owner[path], set()).add(soname)
    return {p: sorted(s) for p, s in found.items()}


def copyright_file(pkg):
    path = "/usr/share/doc/%s/copyright" % pkg
    return path if os.path.isfile(path) else None


def main(argv):
    check = argv[:1] == ["--check"]
    if check:
        argv = argv[1:]
    if len(argv) < 2:
        print(__doc__)
        return 2
    out, binaries = argv[0], [b for b in argv[1:] if os.path.isfile(b)]
    found = packages(binaries)
    if check:
        missing = [p for p in sorted(found) if copyright_file(p) and not os.path.isfile(os.path.join(out, p + ".txt"))]
        for p in missing:
            print("licence of %s (%s): not in %s" % (p, ", ".join(found[p]), out))
        print("%d packages, %d licence texts missing" % (len(found), len(missing)))
        return 1 if missing else 0
    os.makedirs(out, exist_ok=True)
    lines = ["Licence texts of the system libraries ZUVMeeting links, one file per Debian package.", ""]
    for p in sorted(found):
        text = copyright_file(p)
        if not text:
            continue
        shutil.copyfile(text, os.path.join(out, p + ".txt"))
        lines.append("%s.txt: %s" % (p, ", ".join(found[p])))
    with open(os.path.join(out, "README.txt"), "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
