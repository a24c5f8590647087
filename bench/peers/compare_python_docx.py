#!/usr/bin/python3
"""Fills the bench template with python-docx, record by record, and prints its figures next to
bench_engine's FillTable for the same record counts.

  compare_python_docx.py BUILD_DIR [COUNT ...]     (counts default to 1000 10000 100000)

Each fill runs in its own process, so its peak memory belongs to it alone. python-docx is given
its fastest form: its row.cells, table.rows[i] and table.add_row each walk the whole table, which
makes a fill quadratic, so the cells are written through its _Cell class on the row's w:tc
elements, and rows appended as add_row does with the grid's widths read once.
"""
import json
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TEMPLATE = os.path.join(HERE, '..', 'templates', 'table-2x6.docx')

# The values bench_engine writes.
NAMES = ['张三 Zhang San', '李四', '王小明 Wang Xiaoming', '欧阳修', 'Chen Jing 陈静', '赵敏',
         'Liu Yang', '孙悦 Sun Yue']
DEPARTMENTS = ['销售部', '研发中心 R&D', '财务处 Finance', '人力资源部']
REMARKS = ['第一季度报表，已审核。', 'pending review / 待复核', '客户要求加急处理，请于本周内完成发货', 'OK']


def write_rows(table, rows):
    """Writes the rows (sequences of texts) into the table's last row and rows appended after it,
    as add_row appends them but with the grid's widths read once. A None text leaves its cell
    as it is."""
    from docx.table import _Cell

    tbl = table._tbl
    widths = [grid_col.w for grid_col in tbl.tblGrid.gridCol_lst]
    tr = tbl.tr_lst[-1]
    for index, values in enumerate(rows):
        if index:
            tr = tbl.add_tr()
            for width in widths:
                tr.add_tc().width = width
        for tc, value in zip(tr.tc_lst, values):
            if value is not None:
                _Cell(tc, table).text = value


def run_child(argv):
    """Runs argv to its end: (its standard output, wall seconds, peak MB of its memory)."""
    start = time.perf_counter()
    child = subprocess.Popen(argv, stdout=subprocess.PIPE)
    output = child.stdout.read()
    _, status, usage = os.wait4(child.pid, 0)
    seconds = time.perf_counter() - start
    if os.waitstatus_to_exitcode(status) != 0:
        raise SystemExit(f'{" ".join(argv)} failed with status {os.waitstatus_to_exitcode(status)}')
    return output, seconds, usage.ru_maxrss / 1024


def fill(records, out_path):
    """Fills one record per row, as bench_engine does, saves; returns the seconds it took."""
    import docx

    start = time.perf_counter()
    document = docx.Document(TEMPLATE)
    write_rows(document.tables[0],
               ((str(record), NAMES[record % len(NAMES)], DEPARTMENTS[record % len(DEPARTMENTS)],
                 '%.15g' % (1234.5 + record * 0.01), '2026-12-22', REMARKS[record % len(REMARKS)])
                for record in range(records)))
    document.save(out_path)
    return time.perf_counter() - start


def python_docx_run(records, folder):
    """Runs fill in a child process: (seconds, peak MB)."""
    out_path = os.path.join(folder, f'python-docx-{records}.docx')
    output, _, peak_mb = run_child([sys.executable, __file__, '--fill', str(records), out_path])
    return float(output), peak_mb


def scribpak_runs(build_dir, counts):
    """bench_engine's FillTable figures by record count: (seconds, peak MB)."""
    bench = os.path.join(build_dir, 'bench', 'bench_engine')
    pattern = '^FillTable/(' + '|'.join(str(c) for c in counts) + ')/'
    output = subprocess.run([bench, f'--benchmark_filter={pattern}', '--benchmark_format=json'],
                            check=True, stdout=subprocess.PIPE).stdout
    runs = {}
    for b in json.loads(output)['benchmarks']:
        records = int(b['name'].split('/')[1])
        runs[records] = (b['us_per_record'] * records / 1e6, b['peak_MB'])
    return runs


def main(argv):
    if len(argv) >= 2 and argv[1] == '--fill':
        print(fill(int(argv[2]), argv[3]))
        return 0
    if len(argv) < 2:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    counts = [int(c) for c in argv[2:]] or [1000, 10000, 100000]
    ours = scribpak_runs(argv[1], counts)
    header = (f'{"records":>9} | {"scribpak s":>10} {"us/rec":>7} {"peak MB":>8} | '
              f'{"python-docx s":>13} {"us/rec":>7} {"peak MB":>8} | {"time x":>6}')
    print(header)
    print('-' * len(header))
    with tempfile.TemporaryDirectory() as folder:
        for records in counts:
            our_s, our_mb = ours[records]
            peer_s, peer_mb = python_docx_run(records, folder)
            print(f'{records:>9} | {our_s:>10.3f} {our_s * 1e6 / records:>7.2f} {our_mb:>8.1f} | '
                  f'{peer_s:>13.3f} {peer_s * 1e6 / records:>7.2f} {peer_mb:>8.1f} | '
                  f'{peer_s / our_s:>6.1f}', flush=True)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv))
