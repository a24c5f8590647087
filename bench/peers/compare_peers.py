#!/usr/bin/python3
"""Fills the same plain-cell table template from the same SQLite table with `scribix run`,
docxtemplater and python-docx, interleaved in one run with the floor (bench/floor_table: one
pass over the same query writing the template's own row around each value, deflated on every
core), checks every document the programs made, and prints the figures side by side.

  compare_peers.py BUILD_DIR [ROWS] [--no-python-docx] [--baseline OTHER_BUILD_DIR]

BUILD_DIR holds cli/scribix and bench/floor_table (a release build); ROWS defaults to 100,000 (6 columns). --baseline
runs the scribix of another build too, in the same turns (a build of main, to compare a branch
with it on a machine whose load changes). Each job
runs in its own process, timed from start to exit, with that process's peak memory
(ru_maxrss); each program runs REPEAT times, in turn, and its median is shown. docxtemplater
reads the records from a JSON file written beforehand (the time to write it is not counted);
scribix and python-docx read SQLite. python-docx needs about a minute and 1 GB per 100,000 rows:
--no-python-docx leaves it out. docxtemplater is installed by scripts/setup (npm ci in
bench/peers/docxtemplater).
"""
import json
import os
import re
import statistics
import sys
import tempfile

from compare_python_docx import run_child
from compare_run import make_database, peer_table, records, scribix_program

HERE = os.path.dirname(os.path.abspath(__file__))
TEMPLATES = os.path.join(HERE, '..', 'templates')
PLAIN = os.path.join(TEMPLATES, 'table-plain-2x6.docx')
TAGGED = os.path.join(TEMPLATES, 'table-plain-2x6-docxtemplater.docx')
DOCXTEMPLATER = os.path.join(HERE, 'docxtemplater')
REPEAT = 3


def cell_texts(document_xml):
    """The texts of the cells of each row of the document's tables, row by row."""
    import html

    for row in re.finditer(r'<w:tr[ >].*?</w:tr>', document_xml, re.S):
        cells = re.findall(r'<w:tc>.*?</w:tc>', row.group(0), re.S)
        yield [html.unescape(''.join(re.findall(r'<w:t(?: [^>]*)?>([^<]*)</w:t>', c))) for c in cells]


def expected_rows(db_path, count):
    """Titles, then each record's texts, "0" left empty, as all three programs write them."""
    names, rows = records(db_path, count)
    yield names
    for row in rows:
        yield ['' if v == '0' else v for v in row]


def check(path, db_path, count):
    """Exits with a message unless the document at path holds exactly the expected rows."""
    import itertools
    import zipfile

    with zipfile.ZipFile(path) as package:
        xml = package.read('word/document.xml').decode('utf-8')
    pairs = itertools.zip_longest(cell_texts(xml), expected_rows(db_path, count))
    for number, (row, expected) in enumerate(pairs, 1):
        if row != expected:
            raise SystemExit(f'{path}: row {number} is {row}, expected {expected}')


def timed(argv, out_path, db_path, count, checked=True):
    """Runs argv, then checks what it made in a process of its own, so that this one stays small:
    a child's peak memory counts the parent it was forked from. The floor's document, which has
    no titles, is not checked."""
    _, seconds, peak_mb = run_child(argv)
    if checked:
        run_child([sys.executable, os.path.abspath(__file__), '--check', out_path, db_path, str(count)])
    os.remove(out_path)
    return seconds, peak_mb


def write_records(path, db_path, count):
    """The records as docxtemplater's fill.js reads them, written row by row."""
    names, rows = records(db_path, count)
    with open(path, 'w', encoding='utf-8') as f:
        f.write('{"titles": ' + json.dumps(names) + ', "rows": [')
        for number, row in enumerate(rows):
            f.write((',' if number else '') + json.dumps(row, ensure_ascii=False))
        f.write(']}')


def main(argv):
    if len(argv) == 5 and argv[1] == '--python-docx':
        peer_table(argv[2], int(argv[3]), argv[4], PLAIN)
        return 0
    if len(argv) == 5 and argv[1] == '--check':
        check(argv[2], argv[3], int(argv[4]))
        return 0
    args = [a for a in argv[1:] if a != '--no-python-docx']
    baseline = None
    if '--baseline' in args:
        at = args.index('--baseline')
        if at + 1 == len(args):
            print(__doc__.strip(), file=sys.stderr)
            return 2
        baseline = scribix_program(args[at + 1])
        if not baseline:
            return 2
        del args[at:at + 2]
    if len(args) not in (1, 2):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    scribix = scribix_program(args[0])
    if not scribix:
        return 2
    floor_table = os.path.join(args[0], 'bench', 'floor_table')
    if not os.access(floor_table, os.X_OK):
        print(f'{floor_table} is missing: build the benches (a release build)', file=sys.stderr)
        return 2
    if not os.path.isdir(os.path.join(DOCXTEMPLATER, 'node_modules', 'docxtemplater')):
        print(f'docxtemplater is not installed in {DOCXTEMPLATER}: run scripts/setup', file=sys.stderr)
        return 2
    count = int(args[1]) if len(args) == 2 else 100_000

    with tempfile.TemporaryDirectory() as folder:
        db_path = os.path.join(folder, 'bench.db')
        make_database(db_path, count)
        records_path = os.path.join(folder, 'records.json')
        write_records(records_path, db_path, count)
        out_dir = os.path.join(folder, 'scribix')
        out = os.path.join(folder, 'out.docx')
        def scribix_job(program):
            return ([program, 'run', '--template', PLAIN, '--db', db_path, '--sql', 'select * from t',
                     '--titles', '--quiet', '--out', out_dir], os.path.join(out_dir, '0001-Document1.docx'))

        jobs = {'scribpak': scribix_job(scribix)}
        if baseline:
            jobs['baseline'] = scribix_job(baseline)
        jobs['docxtemplater'] = (['node', os.path.join(DOCXTEMPLATER, 'fill.js'), TAGGED, records_path, out], out)
        if '--no-python-docx' not in argv:
            jobs['python-docx'] = ([sys.executable, os.path.abspath(__file__), '--python-docx', db_path,
                                    str(count), out], out)
        jobs['floor'] = ([floor_table, PLAIN, db_path, 'select * from t', out], out)
        runs = {name: [] for name in jobs}
        for _ in range(REPEAT):
            for name, (job, made) in jobs.items():
                runs[name].append(timed(job, made, db_path, count, checked=name != 'floor'))

    print(f'table of {count:,} records x 6 fields from SQLite, plain cells; median of {REPEAT} runs, '
          'each from start to exit, every document checked')
    header = f'{"program":<14} | {"seconds":>8} {"peak MB":>8} | {"x scribpak":>10} {"x floor":>8}'
    print(header)
    print('-' * len(header))
    ours = statistics.median(s for s, _ in runs['scribpak'])
    floor = statistics.median(s for s, _ in runs['floor'])
    for name, figures in runs.items():
        seconds = statistics.median(s for s, _ in figures)
        peak = statistics.median(m for _, m in figures)
        print(f'{name:<14} | {seconds:>8.2f} {peak:>8.1f} | {seconds / ours:>10.2f} {seconds / floor:>8.2f}')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
