#!/usr/bin/env python3
"""Writes the bundled example: sales.db (a SQLite table of sales) and sales.docx (the report's
template, a minimal WordprocessingML document re-saved by LibreOffice).

Run once by hand; both files are committed. The rows are the same on every run.
"""
import os
import random
import sqlite3
import sys
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'scripts', 'lib'))
import minimal_docx  # noqa: E402

REGIONS = ['华东', '华南', '华北', '西南', '东北']
PRODUCTS = [('笔记本电脑 X1', 5999.0), ('USB 数据线', 19.9), ('打印机 P200', 1288.0),
            ('Monitor 27"', 1699.5), ('键盘 K8', 249.0), ('Mouse', 59.0)]
NOTES = ['加急', '含运费', 'paid', '客户自提', 'R&D <test> order', '分两批发货']
COLUMNS = ['日期', '地区', '产品', '数量', '单价', '备注']


def sales_rows(count=300):
    rng = random.Random(20260101)
    for i in range(count):
        product, price = rng.choice(PRODUCTS)
        quantity = 0 if i % 17 == 5 else rng.randint(1, 120)
        note = None if i % 3 == 0 else rng.choice(NOTES)
        date = f'2026-{1 + i * 12 // count:02d}-{1 + rng.randrange(28):02d}'
        yield date, rng.choice(REGIONS), product, quantity, price, note


def write_database(path):
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path)
    db.execute('CREATE TABLE sales (日期 TEXT, 地区 TEXT, 产品 TEXT, 数量 INTEGER, 单价 REAL, 备注 TEXT)')
    db.executemany('INSERT INTO sales VALUES (?, ?, ?, ?, ?, ?)', sales_rows())
    db.commit()
    db.execute('VACUUM')
    db.close()


def run(text, props=''):
    return f'<w:r><w:rPr>{props}</w:rPr><w:t xml:space="preserve">{text}</w:t></w:r>'


def date_field():
    return ('<w:r><w:fldChar w:fldCharType="begin"><w:ffData><w:name w:val="rq"/><w:enabled/>'
            '<w:calcOnExit w:val="0"/><w:textInput/></w:ffData></w:fldChar></w:r>'
            '<w:r><w:instrText xml:space="preserve"> FORMTEXT </w:instrText></w:r>'
            '<w:r><w:fldChar w:fldCharType="separate"/></w:r>'
            + run('yyyy-mm-dd') + '<w:r><w:fldChar w:fldCharType="end"/></w:r>')


# Each column as wide as its content needs (twentieths of a point, 9000 in all); the numbers
# right-aligned.
WIDTHS = [1500, 900, 2200, 800, 1100, 2500]
NUMERIC = ['数量', '单价']


def table():
    border = 'w:val="single" w:sz="4" w:space="0" w:color="000000"'
    borders = ''.join(f'<w:{side} {border}/>'
                      for side in ('top', 'left', 'bottom', 'right', 'insideH', 'insideV'))
    grid = ''.join(f'<w:gridCol w:w="{w}"/>' for w in WIDTHS)

    def row(texts, title):
        # No row splits across pages; the title row repeats at the top of each page.
        props = '<w:trPr><w:cantSplit/>' + ('<w:tblHeader/>' if title else '') + '</w:trPr>'
        cells = ''
        for column, width, text in zip(COLUMNS, WIDTHS, texts):
            align = '<w:pPr><w:jc w:val="right"/></w:pPr>' if column in NUMERIC else ''
            cells += f'<w:tc><w:tcPr><w:tcW w:w="{width}" w:type="dxa"/></w:tcPr><w:p>{align}{text}</w:p></w:tc>'
        return f'<w:tr>{props}{cells}</w:tr>'

    return (f'<w:tbl><w:tblPr><w:tblW w:w="9000" w:type="dxa"/><w:tblBorders>{borders}'
            f'</w:tblBorders><w:tblLayout w:type="fixed"/></w:tblPr><w:tblGrid>{grid}</w:tblGrid>'
            + row([run(c, '<w:b/>') for c in COLUMNS], True) + row(['' for _ in COLUMNS], False) + '</w:tbl>')


def document():
    heading = ('<w:p><w:pPr><w:jc w:val="center"/><w:outlineLvl w:val="0"/></w:pPr>'
               + run('销售报表', '<w:b/><w:sz w:val="36"/>') + '</w:p>')
    date_line = '<w:p>' + run('报表日期：') + date_field() + '</w:p>'
    return minimal_docx.document(heading, date_line, table(), '<w:p/>')


def write_template(path):
    minimal_docx.write_resaved({os.path.basename(path): document()}, os.path.dirname(path))
    with zipfile.ZipFile(path) as z:
        if '<w:name w:val="rq"/>' not in z.read('word/document.xml').decode():
            sys.exit(f'{path}: LibreOffice dropped the form field "rq"')


def main():
    # --template-only: the template again, the database as it is.
    if '--template-only' not in sys.argv[1:]:
        write_database(os.path.join(HERE, 'sales.db'))
    write_template(os.path.join(HERE, 'sales.docx'))


if __name__ == '__main__':
    main()
