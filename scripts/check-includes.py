#!/usr/bin/env python3
"""Fails when a C++ file includes a module that comes after its own in the module order.

    base → log → os → framework → {audio, api, hook, focus, platform} → dictation → lib → main

A file's module is its folder under src/ (src/platform/windows is "platform"; src/main.cpp and
src/launcher.cpp are "main"); anything under tests/ sits above every module. An include names a
module by its first path component ("dictation/dictation.h"). Modules of one rank may include one
another only along the edges listed in SIDEWAYS, so that they cannot grow a cycle.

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


def violations(root: pathlib.Path):
    for folder in ("src", "tests"):
        for path in sorted((root / folder).rglob("*")):
            if path.suffix not in SOURCE_SUFFIXES or not path.is_file():
                continue
            relative = pathlib.PurePosixPath(path.relative_to(root).as_posix())
            source = module_of(relative)
            if source is None:
                continue
            for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
                match = INCLUDE.match(line)
                if not match or "/" not in match.group(1):
                    continue
                target = match.group(1).split("/")[0]
                if target not in RANK or target == source:
                    continue
                upward = rank_of(target) > rank_of(source)
                sideways = rank_of(target) == rank_of(source) and (source, target) not in SIDEWAYS
                if upward or sideways:
                    yield f"{relative}:{number}: {source} includes {match.group(1)} ({target} is not below {source})"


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
    failed = 0
    for file, include, must_fail in cases:
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            (root / "tests").mkdir()
            path = root / file
            path.parent.mkdir(parents=True, exist_ok=True)
            path.write_text(f'#include "{include}"\n')
            if bool(list(violations(root))) != must_fail:
                print(f"self-test: {file} including {include} should {'fail' if must_fail else 'pass'}", file=sys.stderr)
                failed += 1
    print("check-includes self-test: " + ("failed" if failed else "passed"))
    return 1 if failed else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    root = pathlib.Path(sys.argv[1]) if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parent.parent
    found = list(violations(root))
    for line in found:
        print(line, file=sys.stderr)
    if found:
        print(f"check-includes: {len(found)} include(s) against the module order", file=sys.stderr)
        return 1
    print("check-includes: every include follows the module order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
