#!/usr/bin/env python3
"""Brings the text catalogues in resources/lang up to date with the sources.

lupdate finds the message identifiers: in the C++ sources (CMessage(...) is
read as qtTrId, any other identifier literal is marked with QT_TRID_NOOP), in
the dialog templates (their strings are identifiers) and, through a generated
list of QT_TRID_NOOP marks, in the menus, toolbars and accelerators (JSON,
which lupdate cannot read). The English text of an identifier is kept in
saxtrel_en.ts, not in //% comments: it is handed to lupdate as the source text
of each mark, so that lupdate merges both catalogues by its own rules. A new
identifier is added unfinished to both; a German text whose English source
changed turns unfinished; an identifier no longer used turns vanished (kept,
but not built into the resource module).

Stops without writing anything when an identifier literal in the sources is
not seen by lupdate (it would vanish): mark it with QT_TRID_NOOP.

usage: update-translations.py [--lupdate PATH] [--check | --check-marks]
  --check        changes nothing; exits 1 when the catalogues are not up to date
  --check-marks  changes nothing; exits 1 when lupdate misses an identifier literal
"""
import argparse
import filecmp
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LANG = os.path.join(ROOT, 'resources', 'lang')
CATALOGUES = ['saxtrel_en.ts', 'saxtrel_de.ts']
ENGLISH = CATALOGUES[0]
ID = re.compile(r'(?:MSG_ZOL|ERR_ZOL|MSG_GADRA|MSG_EN)_[A-Z0-9_]+')
LITERAL = re.compile(r'"(%s)"' % ID.pattern)
# A C++ string or character literal (kept) or a comment (dropped).
CPP_TOKEN = re.compile(r'("(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\')|//[^\n]*|/\*.*?\*/', re.S)


def find_lupdate(given):
    for candidate in [given, os.environ.get('LUPDATE'), '/usr/lib/qt6/bin/lupdate', shutil.which('lupdate')]:
        if candidate and os.access(candidate, os.X_OK):
            return candidate
    sys.exit('lupdate not found (give --lupdate PATH)')


def files(folder, extensions):
    for dirpath, _, names in os.walk(folder):
        for name in sorted(names):
            if name.endswith(extensions):
                yield os.path.join(dirpath, name)


def literal_ids():
    """Identifier literals in the C++ sources outside comments: id -> first place."""
    found = {}
    for path in files(os.path.join(ROOT, 'src'), ('.cpp', '.h')):
        text = open(path, encoding='utf-8').read()
        code = CPP_TOKEN.sub(lambda m: m.group(1) or re.sub(r'[^\n]', ' ', m.group(0)), text)
        for m in LITERAL.finditer(code):
            line = code.count('\n', 0, m.start()) + 1
            found.setdefault(m.group(1), '%s:%d' % (os.path.relpath(path, ROOT), line))
    return found


def json_ids():
    """Identifiers among the string values of the menus, toolbars and accelerators."""
    found = {}

    def walk(value, path):
        if isinstance(value, dict):
            for v in value.values():
                walk(v, path)
        elif isinstance(value, list):
            for v in value:
                walk(v, path)
        elif isinstance(value, str) and ID.fullmatch(value):
            found.setdefault(value, os.path.relpath(path, ROOT))

    for path in files(os.path.join(ROOT, 'resources'), ('.json',)):
        walk(json.load(open(path, encoding='utf-8')), path)
    return found


def run_lupdate(lupdate, inputs, ts):
    result = subprocess.run([lupdate, '-silent', '-locations', 'none', '-no-ui-lines',
                             '-tr-function-alias', 'qtTrId+=CMessage', *inputs, '-ts', ts],
                            capture_output=True, text=True)
    # Marks without a source text are reported below, by identifier.
    noise = re.compile(r"^lupdate warning: Message with id '.*' has no source\.$")
    for line in (result.stdout + result.stderr).splitlines():
        if line.strip() and not noise.match(line):
            print(line, file=sys.stderr)
    if result.returncode != 0:
        sys.exit('lupdate failed on %s' % ts)


def read_messages(ts):
    """id -> (source, translation element) of a catalogue."""
    messages = {}
    for message in ET.parse(ts).iter('message'):
        source = message.find('source')
        messages[message.get('id')] = (source.text or '' if source is not None else '', message.find('translation'))
    return messages


def extracted_ids(lupdate, work):
    """The identifiers lupdate finds in the sources, templates and JSON resources."""
    marks = os.path.join(work, 'resource_ids.cpp')
    with open(marks, 'w', encoding='utf-8') as f:
        for mid, where in sorted(json_ids().items()):
            f.write('QT_TRID_NOOP("%s"); // %s\n' % (mid, where))
    scan = os.path.join(work, 'scan.ts')
    run_lupdate(lupdate, ['-extensions', 'cpp,h,ui', os.path.join(ROOT, 'src'),
                          os.path.join(ROOT, 'resources', 'ui'), marks], scan)
    ids = set()
    for message in ET.parse(scan).iter('message'):
        mid = message.get('id')
        if mid:
            ids.add(mid)
        else:
            # A template string is read as a source text of its form's context.
            source = message.findtext('source') or ''
            if ID.fullmatch(source):
                ids.add(source)
    return ids


def c_string(text):
    return '"%s"' % text.replace('\\', '\\\\').replace('"', '\\"').replace('\n', '\\n').replace('\t', '\\t')


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--lupdate')
    mode = parser.add_mutually_exclusive_group()
    mode.add_argument('--check', action='store_true')
    mode.add_argument('--check-marks', action='store_true')
    args = parser.parse_args()
    lupdate = find_lupdate(args.lupdate)

    with tempfile.TemporaryDirectory() as work:
        ids = extracted_ids(lupdate, work)
        unseen = {mid: where for mid, where in literal_ids().items() if mid not in ids}
        if unseen:
            print('lupdate does not see these identifiers; mark them with QT_TRID_NOOP("..."):', file=sys.stderr)
            for mid, where in sorted(unseen.items(), key=lambda item: item[1]):
                print('  %s (%s)' % (mid, where), file=sys.stderr)
            return 1
        if args.check_marks:
            return 0

        english = read_messages(os.path.join(LANG, ENGLISH))
        # Catalogue order first, so that lupdate keeps the order of the files.
        ordered = [mid for mid in english if mid in ids] + sorted(ids - set(english))
        texts = os.path.join(work, 'texts.cpp')
        without = []
        with open(texts, 'w', encoding='utf-8') as f:
            for mid in ordered:
                source = english[mid][0] if mid in english else ''
                if source:
                    f.write('//%% %s\n' % c_string(source))
                else:
                    without.append(mid)
                f.write('QT_TRID_NOOP("%s");\n' % mid)

        changed = []
        for name in CATALOGUES:
            target = os.path.join(LANG, name)
            updated = os.path.join(work, name)
            shutil.copyfile(target, updated)
            run_lupdate(lupdate, [texts], updated)
            if not filecmp.cmp(target, updated, shallow=False):
                changed.append(name)
                if not args.check:
                    # Replaced whole: a catalogue is never left half-written.
                    partial = target + '.new'
                    shutil.copyfile(updated, partial)
                    os.replace(partial, target)

    for mid in without:
        print('no English text yet in %s: %s' % (ENGLISH, mid), file=sys.stderr)
    if args.check:
        if changed:
            print('not up to date: %s (run scripts/update-translations.py)' % ', '.join(changed), file=sys.stderr)
            return 1
        return 0
    for name in changed:
        print('updated %s' % os.path.join('resources', 'lang', name))
    return 0


if __name__ == '__main__':
    sys.exit(main())
