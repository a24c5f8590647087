#!/usr/bin/python3
"""Times `scribix run` from SQLite as the record count grows, on the disk of the temporary
folder: table mode at 1,000 to 2,000,000 records (peak memory and the cost per record, which
should stay flat; the 2,000,000-record main part passes 4 GiB, so its package has Zip64 records,
and python's zipfile must read it back whole) and one document per record at 1,000 and 10,000
documents, and prints each figure next to its target.

  scale_run.py BUILD_DIR

BUILD_DIR holds cli/scribix (a release build). Each job runs in its own process, timed from
start to exit, with that process's peak memory (ru_maxrss); each runs 3 times and the median
is shown. Every run's listing is checked against the documents in its folder.
"""
import os
import statistics
import sys
import tempfile
import zipfile

from compare_python_docx import TEMPLATE, run_child
from compare_run import make_database, scribix_program

REPEAT = 3
# (mode, records, target seconds or None, target peak MB or None)
JOBS = [
    ('table', 1_000, None, None),
    ('table', 100_000, None, 40),
    ('table', 1_000_000, None, 150),
    ('table', 2_000_000, None, None),
    ('per-record', 1_000, 0.5, None),
    ('per-record', 10_000, 4.0, None),
]


def run(scribix, db_path, mode, records, folder):
    """(seconds, peak MB) of one run; fails unless it listed exactly the documents it made."""
    out_dir = tempfile.mkdtemp(prefix='scribix-', dir=folder)
    argv = [scribix, 'run', '--template', TEMPLATE, '--db', db_path, '--sql',
            f'select * from t limit {records}', '--titles', '--quiet', '--out', out_dir]
    if mode == 'per-record':
        argv.append('--per-record')
    listed, seconds, peak_mb = run_child(argv)
    made = sorted(os.path.join(out_dir, name) for name in os.listdir(out_dir))
    expected = records if mode == 'per-record' else 1
    if sorted(listed.decode().split()) != made or len(made) != expected:
        raise SystemExit(f'{mode} {records}: listed {len(listed.split())}, made {len(made)}, '
                         f'expected {expected}')
    if records > 1_000_000:
        check_zip64(made[0])
    return seconds, peak_mb


def check_zip64(path):
    """Fails unless python's zipfile reads every part of a package past 4 GiB, CRCs checked."""
    with zipfile.ZipFile(path) as package:
        main = package.getinfo('word/document.xml')
        if main.file_size <= 0xffffffff:
            raise SystemExit(f'{path}: the main part is {main.file_size} bytes, not past 4 GiB')
        bad = package.testzip()
        if bad:
            raise SystemExit(f'{path}: python\'s zipfile finds {bad} damaged')


def target_text(seconds, peak_mb):
    return ', '.join(t for t in (seconds and f'<= {seconds:g} s', peak_mb and f'<= {peak_mb:g} MB') if t)


def main(argv):
    if len(argv) != 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    scribix = scribix_program(argv[1])
    if not scribix:
        return 2
    with tempfile.TemporaryDirectory() as folder:
        db_path = os.path.join(folder, 'bench.db')
        make_database(db_path, max(records for _, records, _, _ in JOBS))
        header = f'{"job":<24} | {"seconds":>8} {"us/record":>10} {"peak MB":>8} | {"target":<18}'
        print(header)
        print('-' * len(header))
        for mode, records, target_s, target_mb in JOBS:
            runs = [run(scribix, db_path, mode, records, folder) for _ in range(REPEAT)]
            seconds = statistics.median(r[0] for r in runs)
            peak_mb = statistics.median(r[1] for r in runs)
            met = (target_s is None or seconds <= target_s) and (target_mb is None or peak_mb <= target_mb)
            verdict = '' if target_s is None and target_mb is None else ('met' if met else 'MISSED')
            print(f'{mode + f", {records:,}":<24} | {seconds:>8.2f} {seconds * 1e6 / records:>10.1f} '
                  f'{peak_mb:>8.1f} | {target_text(target_s, target_mb):<18} {verdict}', flush=True)
    print(f'median of {REPEAT} runs, each from start to exit')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
