#!/usr/bin/env python3
"""Every program that `make run` starts, or that the local meeting service, the application or the
transcoder start in turn, is built by the run target (zuv_run) alone: a fresh clone's `make run`
builds only that target.

The program names are read from the places that start them, so a helper added later is checked
too; each place must still yield a name, or the test fails rather than check nothing. What the run
target builds is read from the build's own graph (ninja), not from the CMake code that fills it.

usage: RunTargetProgramsTest.py SOURCE_DIR BUILD_DIR [TARGET]
"""
import pathlib
import re
import subprocess
import sys

# (files, pattern, what starts the program): the group of each match is a program's file name.
STARTERS = [
    (["scripts/run", "scripts/second-client"], r'\$build/bin/([\w.-]+)"',
     "scripts/run and scripts/second-client"),
    (["tools/servers/lib/forwarder.js"], r"const BINARY = '([\w.-]+)'", "the local meeting service"),
    (["src/**/*.cpp"], r'HelperPrograms::(?:find|installedPath)\(QStringLiteral\("([\w.-]+)"\)',
     "the application's helper launches"),
    (["src/transcode/**/*.cpp"], r'(?:QProcess::startDetached|Process::launch|Process::run)\(QStringLiteral\("([\w.-]+)"\)',
     None),  # the transcoder starts none today; a literal one it starts later is checked here
]

# Started when installed, never built by this tree.
OUTSIDE = {
    "trailpost": "the log-upload program is a product of its own; the client logs that it is missing",
}

# Where a program the run starts lies in the build tree: bin/ beside the application, or the helper folder.
PLACES = ("bin/{}", "MeetingPlugIns/{}")


def programs_started(source):
    found = {}
    for patterns, regex, who in STARTERS:
        names = set()
        for pattern in patterns:
            for path in sorted(source.glob(pattern)):
                names.update(re.findall(regex, path.read_text(errors="replace")))
        if who and not names:
            sys.exit(f"FAIL: no program found where {who} start theirs ({', '.join(patterns)}): "
                     "has the way they start it changed? Update this test's STARTERS with it.")
        for name in names:
            found.setdefault(name, who or "the transcoder")
    return found


def run_target_outputs(build, target):
    """Every file the target depends on, through phony and order-only edges alike."""
    seen, todo = {target}, [target]
    while todo:
        query = subprocess.run(["ninja", "-C", str(build), "-t", "query", *todo], capture_output=True, text=True)
        if query.returncode != 0:
            sys.exit(f"FAIL: ninja could not read the build graph of {build}: {query.stderr.strip()}")
        todo = []
        section = None
        for line in query.stdout.splitlines():
            stripped = line.strip()
            if not line.startswith(" "):
                section = None
            elif stripped.startswith("input:"):
                section = "input"
            elif stripped == "outputs:":
                section = "outputs"
            elif section == "input" and line.startswith("    "):
                node = stripped.lstrip("|").strip()
                if node and node not in seen and not node.startswith("/"):
                    seen.add(node)
                    todo.append(node)
    return seen


def main():
    if len(sys.argv) not in (3, 4):
        sys.exit(__doc__)
    source, build = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    target = sys.argv[3] if len(sys.argv) == 4 else "zuv_run"
    if not (build / "build.ninja").is_file():
        sys.exit(f"FAIL: {build} holds no ninja build")
    started = programs_started(source)
    built = run_target_outputs(build, target)
    missing = []
    for name, who in sorted(started.items()):
        if name in OUTSIDE:
            print(f"{name}: started by {who}, not built here ({OUTSIDE[name]})")
            continue
        places = [p.format(name) for p in PLACES]
        if any(p in built for p in places):
            print(f"{name}: started by {who}, built by {target}")
        else:
            missing.append(f"{name} (started by {who}; looked for {' or '.join(places)})")
    if missing:
        sys.exit(f"FAIL: {target} does not build what the run starts: " + "; ".join(missing))


if __name__ == "__main__":
    main()
