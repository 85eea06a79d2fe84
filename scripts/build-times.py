#!/usr/bin/env python3
"""Where a build's time went, read from Ninja's log.

Usage: scripts/build-times.py [BUILD_DIR] [--top N]

Prints the step time summed by kind (compile, link, code generation), the compile time by
source folder, and the slowest steps. Each output counts once, with its latest run, so run it
after a clean build to see the whole cost. Times are the steps' own durations added up, not
the wall time: with two jobs in parallel the wall time is about half the sum.
"""
import argparse
import collections
import os
import re
import sys


def read_log(path):
    """Latest (start_ms, end_ms) per output of a .ninja_log (format v5 and later)."""
    steps = {}
    with open(path, encoding="utf-8", errors="replace") as log:
        header = log.readline()
        if not header.startswith("# ninja log v"):
            sys.exit(f"{path}: not a Ninja log")
        for line in log:
            fields = line.rstrip("\n").split("\t")
            if len(fields) < 4:
                continue
            start, end, output = int(fields[0]), int(fields[1]), fields[3]
            # A new build restarts the clock: a step that starts earlier than the one it
            # replaces still replaces it.
            steps[output] = (start, end)
    return steps


OBJECT = re.compile(r"^(?P<folder>.*?)/CMakeFiles/(?P<target>[^/]+)\.dir/(?P<source>.+)\.o$")


def classify(output):
    """(kind, folder, name) of one Ninja output."""
    match = OBJECT.match(output)
    if match:
        source = match.group("source")
        folder = match.group("folder")
        if "_autogen/" in source or source.endswith("qrc.cpp"):
            return "compile (generated)", folder, source
        if source.endswith(".gch") or "cmake_pch" in source:
            return "precompiled header", folder, source
        if "/Unity/" in source or source.startswith("Unity/"):
            return "compile", folder, f"{match.group('target')}: {os.path.basename(source)}"
        # Sources outside the target's folder keep their path below the project.
        return "compile", folder, source.replace("__/", "../")
    if output.endswith(".gch") or output.endswith(".pch"):
        return "precompiled header", os.path.dirname(output), output
    if "_autogen" in output or output.endswith("timestamp"):
        return "code generation", os.path.dirname(output), output
    if output.endswith((".a", ".so")) or ".so." in output or output.startswith(("bin/", "tests/", "bench/")):
        return "link", os.path.dirname(output), output
    return "other", os.path.dirname(output), output


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("build_dir", nargs="?", default="build")
    parser.add_argument("--top", type=int, default=20, help="how many of the slowest steps")
    args = parser.parse_args()

    steps = read_log(os.path.join(args.build_dir, ".ninja_log"))
    if not steps:
        sys.exit("the Ninja log holds no steps")

    by_kind = collections.Counter()
    by_folder = collections.Counter()
    files_in_folder = collections.Counter()
    timed = []
    for output, (start, end) in steps.items():
        seconds = (end - start) / 1000.0
        kind, folder, name = classify(output)
        by_kind[kind] += seconds
        if kind.startswith("compile") or kind == "precompiled header":
            by_folder[folder] += seconds
            files_in_folder[folder] += 1
        timed.append((seconds, kind, output if kind == "link" else f"{folder}/{name}"))

    total = sum(by_kind.values())
    first = min(start for start, _ in steps.values())
    last = max(end for _, end in steps.values())
    print(f"{len(steps)} steps, {total:.0f} s of step time, "
          f"{(last - first) / 1000.0:.0f} s from the first step's start to the last one's end\n")

    print(f"{'kind':<24}{'seconds':>10}{'share':>8}")
    for kind, seconds in by_kind.most_common():
        print(f"{kind:<24}{seconds:>10.1f}{seconds / total:>8.0%}")

    print(f"\n{'compile time by folder':<40}{'files':>6}{'seconds':>10}{'share':>8}")
    for folder, seconds in by_folder.most_common():
        print(f"{folder:<40}{files_in_folder[folder]:>6}{seconds:>10.1f}{seconds / total:>8.0%}")

    print(f"\nthe {args.top} slowest steps")
    for seconds, kind, name in sorted(timed, reverse=True)[: args.top]:
        print(f"{seconds:>8.1f} s  {kind:<20} {name}")


if __name__ == "__main__":
    main()
