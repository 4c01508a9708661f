#!/usr/bin/env python3
"""Three-way merge of Qt Linguist catalogues by message id.

Used as a git merge driver for resources/lang/*.ts (see .gitattributes and
docs/CODING_GUIDELINES.md): both sides adding messages at the end of a file is
the common case, and a line merge turns it into a conflict. Messages are merged
one id at a time; a message changed on both sides differently is a real
conflict and fails the merge with that side's id printed.

usage: merge-ts.py BASE OURS THEIRS   (the result replaces OURS)
"""
import re
import sys

MESSAGE = re.compile(r'[ \t]*<message\b[^>]*\bid="([^"]+)"[^>]*>.*?</message>[ \t]*\n?', re.S)


def split(text):
    """Returns (head, [(id, block)], tail) of a catalogue."""
    blocks = [(m.group(1), m.group(0), m.start(), m.end()) for m in MESSAGE.finditer(text)]
    if not blocks:
        return text, [], ''
    head = text[:blocks[0][2]]
    tail = text[blocks[-1][3]:]
    return head, [(i, b) for i, b, _, _ in blocks], tail


def main():
    base_path, ours_path, theirs_path = sys.argv[1:4]
    read = lambda p: open(p, encoding='utf-8').read()
    _, base, _ = split(read(base_path))
    head, ours, tail = split(read(ours_path))
    _, theirs, _ = split(read(theirs_path))
    base_d, ours_d, theirs_d = dict(base), dict(ours), dict(theirs)
    conflicts = []
    result = []
    for mid, block in ours:
        if mid in theirs_d:
            t = theirs_d[mid]
            b = base_d.get(mid)
            if t == block or t == b:
                result.append(block)
            elif block == b:
                result.append(t)
            else:
                conflicts.append(mid)
                result.append(block)
        elif mid in base_d and base_d[mid] == block:
            continue  # removed on their side
        else:
            result.append(block)
    for mid, block in theirs:
        if mid in ours_d:
            continue
        if mid in base_d and base_d[mid] == block:
            continue  # removed on our side
        result.append(block)
    with open(ours_path, 'w', encoding='utf-8') as f:
        f.write(head + ''.join(b if b.endswith('\n') else b + '\n' for b in result) + tail)
    if conflicts:
        sys.stderr.write('catalogue conflict in: %s\n' % ', '.join(conflicts))
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
