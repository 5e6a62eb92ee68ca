#!/usr/bin/env python3
"""Fails when a C++ file includes a module that comes after its own in the module order.

    base → log → os → framework → {audio, api, hook, focus, platform} → dictation → lib → main

A file's module is its folder under src/ (src/platform/windows is "platform"; src/main.cpp and
src/launcher.cpp are "main"); anything under tests/ sits above every module. An include names a
module by its first path component ("dictation/dictation.h"). Modules of one rank may include one
another only along the edges listed in SIDEWAYS, so that they cannot grow a cycle.

Everything but the Linux backend (src/os/linux), the GTK host (src/framework/gtk) and main is portable
and cross-compiles for Windows. mingw-w64 brings its own <unistd.h> and a few more, so the
cross-build alone would let them in: a file of a portable layer (tests, test helpers and benchmarks
aside) that includes a POSIX-only or Linux-desktop header fails here too.

Usage: check-includes.py [root]     (the repository root; the default is this script's parent)
       check-includes.py --self-test   (the check passes a tree in order and fails each wrong edge)
"""

import pathlib
import re
import sys
import tempfile

ORDER = [["base"], ["log"], ["os"], ["framework"], ["audio", "api", "hook", "focus", "platform"],
         ["dictation"], ["lib"], ["main"]]
RANK = {module: rank for rank, modules in enumerate(ORDER) for module in modules}
TESTS_RANK = len(ORDER)
# Edges between modules of one rank, each from the module that includes to the one it includes.
SIDEWAYS = {("focus", "platform")}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SYSTEM_INCLUDE = re.compile(r'^\s*#\s*include\s*<([^>]+)>')
# Headers that only POSIX systems or the Linux desktop have (C and C++ standard headers are fine).
NOT_PORTABLE = re.compile(r"^(unistd|fcntl|poll|spawn|dlfcn|pwd|grp|dirent|termios|pthread|semaphore|netdb|"
                          r"syslog|sched|execinfo)\.h$|^(sys|arpa|netinet|linux|X11|xcb|gtk|gdk|glib|gio|pulse|"
                          r"webkit2|libayatana-appindicator|atspi)/")
# Where the system's own calls belong.
NATIVE_FOLDERS = ("src/os/linux/", "src/framework/gtk/")
NATIVE_FILES = {"src/main.cpp", "src/launcher.cpp"}
# Not built in the cross-build: tests, test helpers and benchmarks may use the build machine's calls.
NOT_SHIPPED = re.compile(r"/(tests|testing|benchmarks)/")
SOURCE_SUFFIXES = {".h", ".hpp", ".cpp", ".cc"}


def module_of(relative: pathlib.PurePosixPath):
    parts = relative.parts
    if parts[0] == "tests":
        return "tests"
    if parts[0] != "src" or len(parts) < 2:
        return None
    if len(parts) == 2:
        return "main"
    return parts[1] if parts[1] in RANK else None


def rank_of(module):
    return TESTS_RANK if module == "tests" else RANK[module]


def source_lines(root: pathlib.Path, folders):
    """Each line of each C++ file under the folders, as (path relative to root, line number, line)."""
    for folder in folders:
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            relative = pathlib.PurePosixPath(path.relative_to(root).as_posix())
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                yield relative, number, line


def violations(root: pathlib.Path):
    for relative, number, line in source_lines(root, ("src", "tests")):
        source = module_of(relative)
        match = INCLUDE.match(line)
        if source is None or not match or "/" not in match.group(1):
            continue
        target = match.group(1).split("/")[0]
        if target not in RANK or target == source:
            continue
        upward = rank_of(target) > rank_of(source)
        sideways = rank_of(target) == rank_of(source) and (source, target) not in SIDEWAYS
        if upward or sideways:
            yield f"{relative}:{number}: {source} includes {match.group(1)} ({target} is not below {source})"


def portable(relative: str):
    return not (relative.startswith(NATIVE_FOLDERS) or relative in NATIVE_FILES or NOT_SHIPPED.search(relative))


def native_includes(root: pathlib.Path):
    for relative, number, line in source_lines(root, ("src",)):
        match = SYSTEM_INCLUDE.match(line)
        if match and NOT_PORTABLE.search(match.group(1)) and portable(relative.as_posix()):
            yield (f"{relative}:{number}: a portable layer includes <{match.group(1)}>; "
                   "put the call behind an os service (src/os) or write it portably")


def self_test():
    cases = [
        # (file, its include, whether the check must fail)
        ("src/dictation/a.cpp", "audio/recorder.h", False),
        ("src/lib/a.cpp", "dictation/dictation.h", False),
        ("src/focus/a.cpp", "platform/windows/paste.h", False),
        ("tests/scenarios/a.cpp", "lib/startup.h", False),
        ("src/main.cpp", "lib/startup.h", False),
        ("src/base/a.h", "log/debug_log.h", True),
        ("src/dictation/a.cpp", "lib/app_state.h", True),
        ("src/platform/windows/a.cpp", "hook/injection_marker.h", True),
        ("src/lib/a.cpp", "tests/scenarios/fixture.h", False),   # not a module: the check ignores it
    ]
    system_cases = [
        ("src/log/a.cpp", "unistd.h", True),
        ("src/framework/plugins/a.cpp", "sys/socket.h", True),
        ("src/focus/a.h", "X11/Xlib.h", True),
        ("src/log/a.cpp", "cstdio", False),
        ("src/os/linux/a.cpp", "unistd.h", False),
        ("src/framework/gtk/a.cpp", "gtk/gtk.h", False),
        ("src/launcher.cpp", "unistd.h", False),
        ("src/framework/tests/a.cpp", "unistd.h", False),
    ]
    cases += [(file, f"<{include}>", must_fail) for file, include, must_fail in system_cases]
    failed = 0
    for file, include, must_fail in cases:
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            (root / "tests").mkdir()
            path = root / file
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(f"#include {include}\n" if include.startswith("<") else f'#include "{include}"\n')
            if bool(list(violations(root)) + list(native_includes(root))) != must_fail:
                print(f"self-test: {file} including {include} should {'fail' if must_fail else 'pass'}", file=sys.stderr)
                failed += 1
    print("check-includes self-test: " + ("failed" if failed else "passed"))
    return 1 if failed else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent
    found = list(violations(root)) + list(native_includes(root))
    for line in found:
        print(line, file=sys.stderr)
    if found:
        print(f"check-includes: {len(found)} include(s) against the module order or in a portable layer", file=sys.stderr)
        return 1
    print("check-includes: every include follows the module order, and the portable layers include no POSIX header")
    return 0


if __name__ == "__main__":
    sys.exit(main())
