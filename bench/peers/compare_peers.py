#!/usr/bin/python3
"""Fills the same plain-cell table template from the same SQLite table with `scribix run`,
docxtemplater and python-docx, interleaved in one run, checks every document made, and prints
the figures side by side.

  compare_peers.py BUILD_DIR [ROWS] [--no-python-docx]

BUILD_DIR holds cli/scribix (a release build); ROWS defaults to 100,000 (6 columns). Each job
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
    rows = []
    for row in re.findall(r'<w:tr[ >].*?</w:tr>', document_xml, re.S):
        cells = re.findall(r'<w:tc>.*?</w:tc>', row, re.S)
        rows.append([''.join(re.findall(r'<w:t(?: [^>]*)?>([^<]*)</w:t>', c)) for c in cells])
    return rows


def check(path, expected):
    """Raises SystemExit unless the document at path holds exactly the expected rows."""
    import html
    import zipfile

    with zipfile.ZipFile(path) as package:
        xml = package.read('word/document.xml').decode('utf-8')
    rows = [[html.unescape(t) for t in row] for row in cell_texts(xml)]
    if rows != expected:
        wrong = next((i for i, (a, b) in enumerate(zip(rows, expected)) if a != b), min(len(rows), len(expected)))
        raise SystemExit(f'{path}: {len(rows)} rows instead of {len(expected)}; row {wrong + 1} is '
                         f'{rows[wrong] if wrong < len(rows) else None}, expected '
                         f'{expected[wrong] if wrong < len(expected) else None}')


def expected_rows(db_path, count):
    """Titles, then each record's texts, "0" left empty, as all three programs write them."""
    names, rows = records(db_path, count)
    return [names] + [['' if v == '0' else v for v in row] for row in rows]


def timed(argv, out_path, expected):
    _, seconds, peak_mb = run_child(argv)
    check(out_path, expected)
    os.remove(out_path)
    return seconds, peak_mb


def main(argv):
    if len(argv) == 5 and argv[1] == '--python-docx':
        peer_table(argv[2], int(argv[3]), argv[4], PLAIN)
        return 0
    args = [a for a in argv[1:] if a != '--no-python-docx']
    if len(args) not in (1, 2):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    scribix = scribix_program(args[0])
    if not scribix:
        return 2
    if not os.path.isdir(os.path.join(DOCXTEMPLATER, 'node_modules', 'docxtemplater')):
        print(f'docxtemplater is not installed in {DOCXTEMPLATER}: run scripts/setup', file=sys.stderr)
        return 2
    count = int(args[1]) if len(args) == 2 else 100_000

    with tempfile.TemporaryDirectory() as folder:
        db_path = os.path.join(folder, 'bench.db')
        make_database(db_path, count)
        expected = expected_rows(db_path, count)
        records_path = os.path.join(folder, 'records.json')
        with open(records_path, 'w', encoding='utf-8') as f:
            json.dump({'titles': expected[0], 'rows': list(records(db_path, count)[1])}, f, ensure_ascii=False)
        out_dir = os.path.join(folder, 'scribix')
        out = os.path.join(folder, 'out.docx')
        jobs = {
            'scribpak': ([scribix, 'run', '--template', PLAIN, '--db', db_path, '--sql', 'select * from t',
                          '--titles', '--quiet', '--out', out_dir], os.path.join(out_dir, '0001-Document1.docx')),
            'docxtemplater': (['node', os.path.join(DOCXTEMPLATER, 'fill.js'), TAGGED, records_path, out], out),
        }
        if '--no-python-docx' not in argv:
            jobs['python-docx'] = ([sys.executable, os.path.abspath(__file__), '--python-docx', db_path,
                                    str(count), out], out)
        runs = {name: [] for name in jobs}
        for _ in range(REPEAT):
            for name, (job, made) in jobs.items():
                runs[name].append(timed(job, made, expected))

    print(f'table of {count:,} records x 6 fields from SQLite, plain cells; median of {REPEAT} runs, '
          'each from start to exit, every document checked')
    header = f'{"program":<14} | {"seconds":>8} {"peak MB":>8} | {"x scribpak":>10}'
    print(header)
    print('-' * len(header))
    ours = statistics.median(s for s, _ in runs['scribpak'])
    for name, figures in runs.items():
        seconds = statistics.median(s for s, _ in figures)
        peak = statistics.median(m for _, m in figures)
        print(f'{name:<14} | {seconds:>8.2f} {peak:>8.1f} | {seconds / ours:>10.1f}')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
