#!/usr/bin/env python3
"""Writes the templates the engine benches fill, with the package helpers of scripts/lib,
then has LibreOffice save them again, so the benches read files a real office program wrote.
Run once by hand; the .docx files are committed.

  table-2x6.docx          a title row and an empty data row, 6 columns
  fields-200.docx         200 text form fields named f1 .. f200

and, kept as written here so that every program compared fills the same plain cells (a width
and a paragraph each, no borders or paragraph properties of their own):

  table-plain-2x6.docx    the table of table-2x6.docx in plain cells
  table-plain-2x6-docxtemplater.docx   the same with docxtemplater's tags: {t0}..{t5} in the
                          title row, {#rows}{c0} .. {c5}{/rows} in the data row
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'scripts', 'lib'))
from minimal_docx import document, para, table, text_field, write, write_resaved  # noqa: E402

TITLES = ['编号', '姓名 Name', '部门', '金额', '日期', '备注 Remarks']

TEMPLATES = {
    'table-2x6.docx': document(para('统计报表'),
                               table(2, 6, lambda r, c: TITLES[c] if r == 0 else ''), para('')),
    'fields-200.docx': document(*(text_field(f'f{i}', 'value') for i in range(1, 201))),
}

TAGS = ['{#rows}{c0}', '{c1}', '{c2}', '{c3}', '{c4}', '{c5}{/rows}']
PLAIN = {
    'table-plain-2x6.docx': document(para('统计报表'),
                                     table(2, 6, lambda r, c: TITLES[c] if r == 0 else ''), para('')),
    'table-plain-2x6-docxtemplater.docx': document(
        para('统计报表'), table(2, 6, lambda r, c: f'{{t{c}}}' if r == 0 else TAGS[c]), para('')),
}


def main():
    for name, xml in PLAIN.items():
        write(os.path.join(HERE, name), xml)
    write_resaved(TEMPLATES, HERE)


if __name__ == '__main__':
    sys.exit(main())
