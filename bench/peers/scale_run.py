#!/usr/bin/python3
"""Times `scribix run` from SQLite as the record count grows, and prints each figure beside its
floor, the ratio to it and its target:

- table mode at 1,000 to 2,000,000 records (peak memory and the cost per record, which should
  stay flat; the 2,000,000-record main part passes 4 GiB, so its package has Zip64 records, and
  python's zipfile must read it back whole). The floor is bench/floors/floor_table: one pass
  over the same query writing the template's own row XML around each value, deflated on every
  core.
- one document per record at 1,000 and 10,000 documents, on the disk of the temporary folder
  and on /dev/shm when there is one. The floor is bench/floors/floor_copies: copies of a prebuilt
  document, each synced and renamed, on 4 threads.
- `--shard 0/1` and `--name` over 10,000 records, whose floor is the plain per-record run of the
  same turn, and 8 shard processes over 10,000 records at once, whose floor is one shard. Under
  that row: how many cores one shard keeps busy, the CPU time of the 8 shards, and so the most
  they can gain on this machine (all their CPU time spread over every core it has).

  scale_run.py BUILD_DIR [JOB ...]

JOB names the jobs to run (as the first column starts: table, per-record, --shard, --name,
8 shards); all of them without one.

BUILD_DIR holds cli/scribix and bench/floor_table, bench/floor_copies (a release build). Each
job and its floor run in turn, each in its own process timed from start to exit, with that
process's peak memory (ru_maxrss); each pair runs 3 times and the medians are shown. Every run's
listing is checked against the documents in its folder.
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
import zipfile

from compare_python_docx import TEMPLATE, run_child
from compare_run import make_database, scribix_program

REPEAT = 3
SHM = '/dev/shm'
# (job, records, extra arguments, floor, target seconds, target peak MB, target ratio to the floor)
JOBS = [
    ('table', 1_000, [], 'table', None, None, None),
    ('table', 100_000, [], 'table', 0.30, 40, None),
    ('table', 1_000_000, [], 'table', 3.0, 100, None),
    ('table', 2_000_000, [], 'table', None, None, None),
    ('per-record', 1_000, ['--per-record'], 'copies', 0.5, None, None),
    ('per-record', 10_000, ['--per-record'], 'copies', 4.0, None, None),
    ('--shard 0/1', 10_000, ['--per-record', '--shard', '0/1'], 'plain', None, None, 1.3),
    ('--name', 10_000, ['--per-record', '--name', '{name}-{id}'], 'plain', None, None, 1.3),
    ('8 shards', 10_000, ['--per-record'], 'one shard', None, None, 1 / 5),
]


def scribix_run(scribix, db_path, records, extra, out_dir):
    """(seconds, peak MB) of one run into out_dir; fails unless it listed what it made."""
    argv = [scribix, 'run', '--template', TEMPLATE, '--db', db_path, '--sql',
            f'select * from t limit {records}', '--titles', '--quiet', '--out', out_dir] + extra
    listed, seconds, peak_mb = run_child(argv)
    made = sorted(os.path.join(out_dir, name) for name in os.listdir(out_dir)
                  if name.endswith('.docx'))
    expected = records if '--per-record' in extra else 1
    if sorted(listed.decode().splitlines()) != made or len(made) != expected:
        raise SystemExit(f'{" ".join(argv)}: listed {len(listed.split())}, made {len(made)}, '
                         f'expected {expected}')
    if records > 1_000_000:
        check_zip64(made[0])
    return seconds, peak_mb


def shards_run(scribix, db_path, records, count, out_dir):
    """(seconds, largest peak MB, CPU seconds of them all) of count shard processes over records
    at once."""
    start = time.perf_counter()
    children = [subprocess.Popen(
        [scribix, 'run', '--template', TEMPLATE, '--db', db_path, '--sql',
         f'select * from t limit {records}', '--titles', '--quiet', '--per-record', '--out',
         out_dir, '--shard', f'{k}/{count}'], stdout=subprocess.DEVNULL) for k in range(count)]
    peak = cpu = 0
    for child in children:
        _, status, usage = os.wait4(child.pid, 0)
        if os.waitstatus_to_exitcode(status) != 0:
            raise SystemExit(f'shard of {count} failed with status {status}')
        peak = max(peak, usage.ru_maxrss / 1024)
        cpu += usage.ru_utime + usage.ru_stime
    seconds = time.perf_counter() - start
    if len([n for n in os.listdir(out_dir) if n.endswith('.docx')]) != records:
        raise SystemExit(f'{count} shards did not make {records} documents')
    return seconds, peak, cpu


def print_shard_bound(pairs):
    """Prints how many cores one shard keeps busy, and so the most that 8 shards can gain here:
    8 shards need at least their CPU time spread over every core."""
    one_wall = statistics.median(p[1][0] for p in pairs)
    one_cpu = statistics.median(p[1][2] for p in pairs)
    all_cpu = statistics.median(p[0][2] for p in pairs)
    cores = len(os.sched_getaffinity(0))
    best = all_cpu / cores
    print(f'{"":<30} |   one shard: {one_cpu:.2f} s of CPU in {one_wall:.2f} s '
          f'({one_cpu / one_wall:.1f} cores busy); 8 shards: {all_cpu:.2f} s of CPU, '
          f'at least {best:.2f} s on {cores} cores: at most {one_wall / best:.1f}x faster')


def check_zip64(path):
    """Fails unless python's zipfile reads every part of a package past 4 GiB, CRCs checked."""
    with zipfile.ZipFile(path) as package:
        main = package.getinfo('word/document.xml')
        if main.file_size <= 0xffffffff:
            raise SystemExit(f'{path}: the main part is {main.file_size} bytes, not past 4 GiB')
        bad = package.testzip()
        if bad:
            raise SystemExit(f'{path}: python\'s zipfile finds {bad} damaged')


class Jobs:
    def __init__(self, build_dir, scribix, db_path, one_document):
        self.scribix, self.db_path, self.one_document = scribix, db_path, one_document
        self.floor_table = os.path.join(build_dir, 'bench', 'floor_table')
        self.floor_copies = os.path.join(build_dir, 'bench', 'floor_copies')

    def job(self, name, records, extra, out_dir):
        if name == '8 shards':
            return shards_run(self.scribix, self.db_path, records, 8, out_dir)
        return scribix_run(self.scribix, self.db_path, records, extra, out_dir)

    def floor(self, kind, records, out_dir):
        if kind == 'table':
            _, seconds, peak = run_child([self.floor_table, TEMPLATE, self.db_path,
                                          f'select * from t limit {records}',
                                          os.path.join(out_dir, 'floor.docx')])
            return seconds, peak
        if kind == 'copies':
            _, seconds, peak = run_child([self.floor_copies, self.one_document, out_dir,
                                          str(records)])
            return seconds, peak
        if kind == 'one shard':
            return shards_run(self.scribix, self.db_path, records, 1, out_dir)
        return scribix_run(self.scribix, self.db_path, records, ['--per-record'], out_dir)


def fresh_folder(under):
    return tempfile.mkdtemp(prefix='scribix-', dir=under)


def main(argv):
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    chosen = [job for job in JOBS if len(argv) == 2 or job[0] in argv[2:]]
    scribix = scribix_program(argv[1])
    if not scribix:
        return 2
    load = os.getloadavg()
    with tempfile.TemporaryDirectory() as folder:
        db_path = os.path.join(folder, 'bench.db')
        make_database(db_path, max(job[1] for job in chosen))
        one = fresh_folder(folder)
        scribix_run(scribix, db_path, 1, ['--per-record'], one)
        jobs = Jobs(argv[1], scribix, db_path, os.path.join(one, os.listdir(one)[0]))
        places = [('disk', folder)] + ([('tmpfs', SHM)] if os.path.isdir(SHM) else [])
        header = (f'{"job":<30} | {"seconds":>8} {"us/record":>10} {"peak MB":>8} | '
                  f'{"floor s":>8} {"ratio":>6} | target')
        print(header)
        print('-' * len(header))
        for name, records, extra, floor_kind, target_s, target_mb, target_ratio in chosen:
            for place, under in (places if floor_kind != 'table' else places[:1]):
                pairs = []
                for _ in range(REPEAT):
                    out_dir, floor_dir = fresh_folder(under), fresh_folder(under)
                    try:
                        pairs.append((jobs.job(name, records, extra, out_dir),
                                      jobs.floor(floor_kind, records, floor_dir)))
                    finally:
                        shutil.rmtree(out_dir)
                        shutil.rmtree(floor_dir)
                seconds = statistics.median(p[0][0] for p in pairs)
                peak_mb = statistics.median(p[0][1] for p in pairs)
                floor_s = statistics.median(p[1][0] for p in pairs)
                ratio = statistics.median(p[0][0] / p[1][0] for p in pairs)
                targets, met = [], True
                if target_s:
                    targets.append(f'<= {target_s:g} s')
                    met = met and seconds <= target_s
                if target_mb:
                    targets.append(f'<= {target_mb:g} MB')
                    met = met and peak_mb <= target_mb
                if target_ratio:
                    targets.append(f'ratio <= {target_ratio:.2g} ({floor_kind})')
                    met = met and ratio <= target_ratio
                verdict = ('met' if met else 'MISSED') if targets else ''
                label = f'{name}, {records:,}' + ('' if floor_kind == 'table' else f', {place}')
                print(f'{label:<30} | {seconds:>8.2f} {seconds * 1e6 / records:>10.1f} '
                      f'{peak_mb:>8.1f} | {floor_s:>8.2f} {ratio:>6.2f} | '
                      f'{", ".join(targets)} {verdict}', flush=True)
                if name == '8 shards':
                    print_shard_bound(pairs)
    print(f'median of {REPEAT} runs, each job in turn with its floor, each from start to exit; '
          f'load before: {load[0]:.1f} {load[1]:.1f} {load[2]:.1f} on {os.cpu_count()} cores, '
          f'after: {os.getloadavg()[0]:.1f}')
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
