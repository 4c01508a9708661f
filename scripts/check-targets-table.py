#!/usr/bin/env python3
"""Compares the targets tables of docs/ARCHITECTURE.md with the build.

usage: check-targets-table.py <build>/ravelin-targets.tsv docs/ARCHITECTURE.md

The list is written at configure time (cmake/RavelinTargetList.cmake). A
table follows a marker line `<!-- targets -->`, `<!-- targets: tests -->` or
`<!-- targets: bench -->`; the last two are held to the build only when it was
configured with tests or benchmarks. Each row names one or more targets in
backticks, their kind, and in backticks every library they link directly (for
a custom target: the targets it depends on), `-` for none. Every target of
the build must have a row, every row's target must exist, unless its kind says
"when ...", and kinds and links must be the build's.
"""
import re
import sys

KINDS = {
    "shared library": "SHARED_LIBRARY",
    "static library": "STATIC_LIBRARY",
    "object library": "OBJECT_LIBRARY",
    "module": "MODULE_LIBRARY",
    "interface": "INTERFACE_LIBRARY",
    "executable": "EXECUTABLE",
    "test": "EXECUTABLE",
    "benchmark": "EXECUTABLE",
    "custom target": "UTILITY",
    "external project": "UTILITY",
}
# Linked by every target, or by every test through ravelin_add_test.
EVERYWHERE = {"ravelin_warnings"}
EVERY_TEST = {"RavelinTestMain", "GTest::gtest", "GTest::gmock"}


def is_helper(name):
    # Qt's translation functions make these for their own targets.
    return name.endswith("_lrelease") or name.endswith("_lupdate")


def read_build(path):
    targets, options = {}, {}
    with open(path, encoding="utf-8") as f:
        for line in f:
            fields = line.rstrip("\n").split("\t")
            if fields[0] == "# option":
                options[fields[1]] = fields[2].upper() in ("ON", "1", "TRUE", "YES")
                continue
            name, kind, folder, links = (fields + [""] * 4)[:4]
            if is_helper(name):
                continue
            deps = set()
            for link in filter(None, links.split(";")):
                link = re.sub(r"^\$<LINK_ONLY:(.*)>$", r"\1", link)
                if not is_helper(link):
                    deps.add(link)
            targets[name] = (kind, folder, deps - EVERYWHERE)
    return targets, options


def singular(kind):
    kind = kind.strip()
    return kind[:-1] if kind.endswith("s") and kind[:-1] in KINDS else kind


def read_tables(path):
    rows = []
    section = None
    with open(path, encoding="utf-8") as f:
        for number, line in enumerate(f, 1):
            marker = re.match(r"\s*<!--\s*targets(?::\s*(\w+))?\s*-->", line)
            if marker:
                section = marker.group(1) or "build"
                continue
            if section is None:
                continue
            if not line.startswith("|"):
                if line.strip() and rows and rows[-1][0] == section:
                    section = None  # the table ended
                continue
            cells = [c.strip() for c in line.strip().strip("|").split("|")]
            if len(cells) < 3 or set(cells[0]) <= set("-: ") or cells[0].lower() == "target":
                continue
            names = re.findall(r"`([^`]+)`", cells[0])
            kind_text = re.sub(r"\(when[^)]*\)", "", cells[1])
            optional = "(when" in cells[1]
            kinds = [singular(k) for k in kind_text.split(",")]
            links = set(re.findall(r"`([^`]+)`", cells[2]))
            rows.append((section, number, names, kinds, optional, links))
    return rows


def main():
    if len(sys.argv) != 3:
        print(__doc__.strip().splitlines()[2], file=sys.stderr)
        return 2
    build, options = read_build(sys.argv[1])
    rows = read_tables(sys.argv[2])
    wanted = {"build": True, "tests": options.get("RAVELIN_BUILD_TESTS", True),
              "bench": options.get("RAVELIN_BUILD_BENCH", True)}
    doc = sys.argv[2]
    faults = []
    seen = {}
    for section, number, names, kinds, optional, links in rows:
        if not names:
            faults.append(f"{doc}:{number}: a row without a target name in backticks")
            continue
        if len(kinds) == 1:
            kinds = kinds * len(names)
        if len(kinds) != len(names):
            faults.append(f"{doc}:{number}: {len(names)} targets but {len(kinds)} kinds")
            continue
        for name, kind in zip(names, kinds):
            if name in seen:
                faults.append(f"{doc}:{number}: `{name}` is listed already on line {seen[name]}")
                continue
            seen[name] = number
            if kind not in KINDS:
                faults.append(f"{doc}:{number}: `{name}`: unknown kind '{kind}' (one of: {', '.join(KINDS)})")
                continue
            if name not in build:
                if wanted[section] and not optional:
                    faults.append(f"{doc}:{number}: `{name}` is no target of the build")
                continue
            actual_kind, folder, actual_links = build[name]
            if KINDS[kind] != actual_kind:
                faults.append(f"{doc}:{number}: `{name}` is a {actual_kind}, the table says {kind}")
            if kind == "test":
                if not EVERY_TEST <= actual_links:
                    faults.append(f"{doc}:{number}: `{name}` is not made by ravelin_add_test")
                actual_links = actual_links - EVERY_TEST
            if links != actual_links:
                extra = ", ".join(sorted(actual_links - links)) or "nothing"
                absent = ", ".join(sorted(links - actual_links)) or "nothing"
                faults.append(f"{doc}:{number}: `{name}` links {extra} more and {absent} less than the table says")
    for name, (kind, folder, _) in sorted(build.items(), key=lambda t: (t[1][1], t[0])):
        if name not in seen:
            faults.append(f"{doc}: `{name}` ({kind} in {folder or 'the top folder'}) has no row in a targets table")
    for fault in faults:
        print(fault, file=sys.stderr)
    if faults:
        print(f"{len(faults)} differences between the targets tables and the build", file=sys.stderr)
        return 1
    print(f"{len(seen)} targets listed as the build defines them")
    return 0


if __name__ == "__main__":
    sys.exit(main())
