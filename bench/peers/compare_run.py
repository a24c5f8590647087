#!/usr/bin/python3
"""Times `scribix run` end to end on a SQLite table of 100,000 rows by 6 columns, in table mode
and as 1,000 per-record documents, and python-docx doing the same two jobs, and prints both
figures next to the targets.

  compare_run.py BUILD_DIR [--peer-rows N]

BUILD_DIR holds cli/scribix (a release build). Every job runs in its own process, timed from
start to exit, with the peak memory of that process (ru_maxrss). scribix runs each job 3 times
and its median is shown. python-docx needs about a minute and 1 GB for the 100,000-row table, so
it fills N rows (default 10,000) and N/2 rows, and its 100,000-row figures are projected
linearly from those two (marked as projected); --peer-rows 100000 measures it in full.
"""
import datetime
import os
import sqlite3
import statistics
import sys
import tempfile

from compare_python_docx import TEMPLATE, run_child, write_rows

ROWS = 100_000
PER_RECORD = 1_000
REPEAT = 3
TARGET_SECONDS = 4.0
TARGET_MB = 300.0

NAMES = ['张三 Zhang San', '李四', '王小明 Wang Xiaoming', '欧阳修', 'Chen Jing 陈静', None,
         'Liu Yang', '孙悦 Sun Yue']
REMARKS = ['第一季度报表，已审核。', 'pending review / 待复核', '客户要求加急处理，请于本周内完成发货',
           'OK', None]


def make_database(path, count=ROWS):
    """A table t of count rows: id, name, qty (some zeros), amount (some NULL), day, remark."""
    first_day = datetime.date(2026, 1, 1)
    rows = ((i + 1, NAMES[i % len(NAMES)], 0 if i % 5 == 0 else i % 97,
             None if i % 13 == 0 else round(1234.5 + i * 0.37, 2),
             (first_day + datetime.timedelta(days=i % 365)).isoformat(), REMARKS[i % len(REMARKS)])
            for i in range(count))
    with sqlite3.connect(path) as db:
        db.execute('CREATE TABLE t (id INTEGER, name TEXT, qty INTEGER, amount REAL, day DATE,'
                   ' remark TEXT)')
        db.executemany('INSERT INTO t VALUES (?, ?, ?, ?, ?, ?)', rows)
    db.close()


def text(value):
    """A field's text as the report writes it: NULL empty, a real in 15 significant digits."""
    if value is None:
        return ''
    return '%.15g' % value if isinstance(value, float) else str(value)


def records(db_path, limit):
    """(field names, rows as texts) of the first limit rows."""
    db = sqlite3.connect(db_path)
    cursor = db.execute('SELECT * FROM t LIMIT ?', (limit,))
    names = [column[0] for column in cursor.description]
    return names, ([text(v) for v in row] for row in cursor)


def write_titles(table, names):
    """The field names into the first row, as --titles has them written."""
    from docx.table import _Cell

    for tc, name in zip(table._tbl.tr_lst[0].tc_lst, names):
        _Cell(tc, table).text = name


def peer_table(db_path, limit, out_path, template=TEMPLATE):
    """The table job: titles, then one row per record; a text "0" leaves its cell alone, as the
    report's table mode does."""
    import docx

    names, rows = records(db_path, limit)
    document = docx.Document(template)
    table = document.tables[0]
    write_titles(table, names)
    write_rows(table, ([None if v == '0' else v for v in row] for row in rows))
    document.save(out_path)


def peer_per_record(db_path, limit, out_dir):
    """The per-record job: one document per record, titles in row 1 and the record in row 2."""
    import docx

    names, rows = records(db_path, limit)
    for number, row in enumerate(rows, 1):
        document = docx.Document(TEMPLATE)
        table = document.tables[0]
        write_titles(table, names)
        write_rows(table, [row])
        document.save(os.path.join(out_dir, f'{number:04d}.docx'))


def timed(argv, expected_files, out_dir):
    """Runs argv once into the empty out_dir: (seconds, peak MB); checks the documents made."""
    _, seconds, peak_mb = run_child(argv)
    made = len(os.listdir(out_dir))
    if made != expected_files:
        raise SystemExit(f'{argv[0]} made {made} documents instead of {expected_files}')
    return seconds, peak_mb


def scribix_job(scribix, db_path, sql, per_record, folder):
    """The median seconds and peak MB of REPEAT runs of scribix run."""
    runs = []
    for attempt in range(REPEAT):
        out_dir = tempfile.mkdtemp(prefix='scribix-', dir=folder)
        argv = [scribix, 'run', '--template', TEMPLATE, '--db', db_path, '--sql', sql, '--titles',
                '--quiet', '--out', out_dir] + (['--per-record'] if per_record else [])
        runs.append(timed(argv, PER_RECORD if per_record else 1, out_dir))
    return statistics.median(r[0] for r in runs), statistics.median(r[1] for r in runs)


def peer_job(mode, db_path, limit, folder):
    """One python-docx job in a child process: (seconds, peak MB)."""
    out_dir = tempfile.mkdtemp(prefix='python-docx-', dir=folder)
    out = out_dir if mode == '--per-record' else os.path.join(out_dir, 'table.docx')
    argv = [sys.executable, os.path.abspath(__file__), mode, db_path, str(limit), out]
    return timed(argv, limit if mode == '--per-record' else 1, out_dir)


def projected(small, large, n_small, n_large, n):
    """The straight line through (n_small, small) and (n_large, large), at n."""
    return small + (large - small) * (n - n_small) / (n_large - n_small)


def verdict(seconds, peak_mb, limit_mb):
    met = seconds < TARGET_SECONDS and (limit_mb is None or peak_mb < limit_mb)
    return 'met' if met else 'MISSED'


def scribix_program(build_dir):
    """The scribix of a build folder; None, saying so, when it has none."""
    scribix = os.path.join(build_dir, 'cli', 'scribix')
    if os.access(scribix, os.X_OK):
        return scribix
    print(f'no scribix program at {scribix}', file=sys.stderr)
    return None


def main(argv):
    if len(argv) == 5 and argv[1] in ('--table', '--per-record'):
        job = peer_table if argv[1] == '--table' else peer_per_record
        job(argv[2], int(argv[3]), argv[4])
        return 0
    if len(argv) not in (2, 4) or (len(argv) == 4 and argv[2] != '--peer-rows'):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    scribix = scribix_program(argv[1])
    if not scribix:
        return 2
    peer_rows = min(int(argv[3]), ROWS) if len(argv) == 4 else 10_000

    with tempfile.TemporaryDirectory() as folder:
        db_path = os.path.join(folder, 'bench.db')
        make_database(db_path)
        table_ours = scribix_job(scribix, db_path, 'select * from t', False, folder)
        per_record_ours = scribix_job(scribix, db_path, f'select * from t limit {PER_RECORD}',
                                      True, folder)
        if peer_rows == ROWS:
            table_peer, table_note = peer_job('--table', db_path, ROWS, folder), 'measured'
        else:
            half = peer_rows // 2
            small = peer_job('--table', db_path, half, folder)
            large = peer_job('--table', db_path, peer_rows, folder)
            table_peer = tuple(projected(s, l, half, peer_rows, ROWS) for s, l in zip(small, large))
            table_note = f'projected from {half:,} and {peer_rows:,} rows'
        per_record_peer = peer_job('--per-record', db_path, PER_RECORD, folder)

    jobs = [
        (f'table, {ROWS:,} rows x 6', table_ours, table_peer, table_note,
         f'< {TARGET_SECONDS:g} s, < {TARGET_MB:g} MB', TARGET_MB),
        (f'per-record, {PER_RECORD:,} documents', per_record_ours, per_record_peer, 'measured',
         f'< {TARGET_SECONDS:g} s', None),
    ]
    header = (f'{"job":<28} | {"scribix s":>9} {"peak MB":>8} | {"python-docx s":>13} '
              f'{"peak MB":>8} {"":<42} | {"target":<18} {"scribix"}')
    print(header)
    print('-' * len(header))
    for name, (our_s, our_mb), (peer_s, peer_mb), note, target, limit_mb in jobs:
        print(f'{name:<28} | {our_s:>9.2f} {our_mb:>8.1f} | {peer_s:>13.2f} {peer_mb:>8.1f} '
              f'{"(" + note + ")":<42} | {target:<18} {verdict(our_s, our_mb, limit_mb)}')
    print(f'scribix: median of {REPEAT} runs, each from start to exit; python-docx: one run each')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
