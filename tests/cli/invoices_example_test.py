"""The invoices example end to end: the README's command on a copy of examples/invoices, each
invoice read back with python-docx, its pictures and parts checked, all of them converted by
LibreOffice in one run (the PDF text shows the lines, the rendered page the pictures), and the
parts checked against the OOXML schemas when ../shared/ooxml-schemas is there.

usage: invoices_example_test.py SCRIBIX SOURCE_DIR
"""
import os
import shutil
import sqlite3
import subprocess
import sys
import tempfile
import zipfile

import docx

scribix, source = os.path.abspath(sys.argv[1]), sys.argv[2]
example = os.path.join(source, 'examples', 'invoices')
schemas = os.path.join(source, '..', 'shared', 'ooxml-schemas')
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def expected_invoices(db):
    rows = sqlite3.connect(db).execute(
        'SELECT order_id, 品名, 数量, 单价, 金额 FROM invoice_lines ORDER BY order_id, rowid').fetchall()
    invoices = {}
    for order, *line in rows:
        invoices.setdefault(order, []).append([str(v) for v in line])
    return invoices


def picture_parts(path):
    """The bytes of the pictures the document's main part shows, in document order."""
    with zipfile.ZipFile(path) as z:
        main = z.read('word/document.xml').decode()
        rels = z.read('word/_rels/document.xml.rels').decode()
        check('showingPlcHdr' not in main, f'{path}: a picture control still shows its placeholder')
        shown = []
        for part in main.split('r:embed="')[1:]:
            rel_id = part[:part.index('"')]
            target = rels.split(f'Id="{rel_id}"')[1].split('Target="')[1].split('"')[0]
            shown.append(z.read('word/' + target))
        return shown


def pixels_near(ppm, colour, tolerance=40):
    """Whether the P6 image holds pixels of about this colour."""
    data = ppm.split(maxsplit=4)[4]
    for i in range(0, len(data) - 2, 3):
        if all(abs(data[i + k] - colour[k]) <= tolerance for k in range(3)):
            return True
    return False


def schema_check(files, tmp):
    if not os.path.isdir(schemas):
        print(f'skipped the schema check: {os.path.normpath(schemas)} is absent')
        return
    iso = os.path.abspath(os.path.join(schemas, 'ISO-IEC29500-4_2016', 'wml.xsd'))
    opc = os.path.abspath(os.path.join(schemas, 'ecma', 'fouth-edition'))
    wrapper = os.path.join(tmp, 'wml-wrapper.xsd')
    with open(wrapper, 'w') as f:
        f.write('<xs:schema xmlns:xs="http://www.w3.org/2001/XMLSchema"><xs:import namespace='
                f'"http://schemas.openxmlformats.org/wordprocessingml/2006/main" schemaLocation="{iso}"/></xs:schema>')
    checks = {'word/document.xml': wrapper, 'word/_rels/document.xml.rels': f'{opc}/opc-relationships.xsd',
              '[Content_Types].xml': f'{opc}/opc-contentTypes.xsd'}
    for n, path in enumerate(files):
        with zipfile.ZipFile(path) as z:
            for part, schema in checks.items():
                extracted = os.path.join(tmp, f'{n}-{os.path.basename(part)}')
                with open(extracted, 'wb') as f:
                    f.write(z.read(part))
                run = subprocess.run(['xmllint', '--nonet', '--noout', '--schema', schema, extracted],
                                     capture_output=True, text=True)
                check(run.returncode == 0, f'{path}: {part} is not valid: {run.stderr.strip()}')


def main():
    with tempfile.TemporaryDirectory() as tmp:
        work = os.path.join(tmp, 'invoices')
        shutil.copytree(example, work, ignore=shutil.ignore_patterns('out'))
        run = subprocess.run(
            [scribix, 'run', '--template', 'invoice.docx', '--db', 'invoices.db', '--sql',
             'select * from invoices order by id', '--per-record', '--detail-sql',
             'select 品名, 数量, 单价, 金额 from invoice_lines where order_id = :id', '--name', 'invoice-{id}.docx',
             '--out', 'out', '--quiet'], cwd=work, capture_output=True, text=True)
        if run.returncode != 0:
            sys.exit(f'scribix exited {run.returncode}: {run.stderr}')
        check(run.stderr == 'scribix run: 3 documents, 7 detail rows\n', f'standard error: {run.stderr!r}')
        files = [os.path.join(work, line) for line in run.stdout.splitlines()]
        invoices = expected_invoices(os.path.join(work, 'invoices.db'))
        check(len(files) == len(invoices), f'{len(files)} documents for {len(invoices)} orders')
        with open(os.path.join(work, 'logo.png'), 'rb') as f:
            logo = f.read()
        blobs = dict(sqlite3.connect(os.path.join(work, 'invoices.db')).execute(
            'SELECT id, picture FROM invoices').fetchall())
        for path, order in zip(files, sorted(invoices)):
            document = docx.Document(path)
            texts = [p.text for p in document.paragraphs]
            check(f'订单号：{order}' in ' '.join(texts), f'{path}: no order number in {texts}')
            rows = [[c.text for c in r.cells] for r in document.tables[0].rows]
            check(rows == [['品名', '数量', '单价', '金额']] + invoices[order], f'{path}: table {rows}')
            check(picture_parts(path) == [logo, blobs[order]], f'{path}: not the logo and the product picture')

        pdf_dir = os.path.join(tmp, 'pdf')
        profile = 'file://' + os.path.join(tmp, 'profile')
        subprocess.run(['soffice', f'-env:UserInstallation={profile}', '--headless', '--convert-to', 'pdf',
                        '--outdir', pdf_dir, *files], check=True, capture_output=True, timeout=240)
        for path, order in zip(files, sorted(invoices)):
            pdf = os.path.join(pdf_dir, os.path.basename(path)[:-len('.docx')] + '.pdf')
            text = subprocess.run(['pdftotext', pdf, '-'], capture_output=True, text=True, check=True).stdout
            flat = ''.join(text.split())
            for line in invoices[order]:
                check(''.join(line[0].split()) in flat and line[3] in flat, f'{pdf}: no line {line}')
            page = subprocess.run(['pdftoppm', '-r', '30', '-f', '1', '-l', '1', pdf], capture_output=True,
                                  check=True).stdout
            check(pixels_near(page, (200, 30, 40)), f'{pdf}: the red of the logo is not on the page')
            product = (20, 40, 160) if order == 1002 else (150, 90, 40)  # ink, else the brush
            check(pixels_near(page, product), f'{pdf}: the product picture is not on the page')
        schema_check(files, tmp)
    for f in failures:
        print(f, file=sys.stderr)
    sys.exit(1 if failures else 0)


if __name__ == '__main__':
    main()
