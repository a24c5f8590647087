#!/usr/bin/env python3
"""Writes the invoices example: three pictures drawn here (logo.png, brush.png, ink.jpeg, through
netpbm), invoices.db (customers, products with their pictures as BLOBs, orders and their lines;
two views for the report) and invoice.docx (the template: a logo and a product picture in picture
content controls, form fields for the order, and the table of its lines).

Run once by hand; the files are committed. They are the same on every run.
"""
import os
import sqlite3
import subprocess
import sys
import tempfile
import zipfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, '..', '..', 'scripts', 'lib'))
import minimal_docx  # noqa: E402


def ppm(width, height, colour):
    """A P6 image: colour(x, y) gives each pixel's (r, g, b)."""
    pixels = bytearray()
    for y in range(height):
        for x in range(width):
            pixels += bytes(colour(x, y))
    return b'P6 %d %d 255\n' % (width, height) + bytes(pixels)


def logo(x, y):  # a red disc on white, 240 by 80
    inside = (x - 40) ** 2 + (y - 40) ** 2 < 34 ** 2
    bar = 90 <= x < 230 and 30 <= y < 50
    return (200, 30, 40) if inside else (40, 40, 40) if bar else (255, 255, 255)


def brush(x, y):  # a diagonal brown handle and a black tip, 120 by 160
    on = abs((x - 60) * 4 - (y - 80)) < 30 and 20 < y < 140
    return ((20, 20, 20) if y > 110 else (150, 90, 40)) if on else (250, 245, 235)


def ink(x, y):  # a blue bottle, 160 by 120
    body = 50 <= x < 110 and 40 <= y < 110
    neck = 70 <= x < 90 and 15 <= y < 40
    return (20, 40, 160) if body or neck else (235, 240, 250)


def draw(name, converter, width, height, colour):
    out = subprocess.run([converter], input=ppm(width, height, colour), capture_output=True, check=True)
    with open(os.path.join(HERE, name), 'wb') as f:
        f.write(out.stdout)
    return out.stdout


SCHEMA = """
CREATE TABLE customers (id INTEGER PRIMARY KEY, name TEXT, city TEXT);
CREATE TABLE products (id INTEGER PRIMARY KEY, name TEXT, price REAL, picture BLOB);
CREATE TABLE orders (id INTEGER PRIMARY KEY, customer_id INTEGER, day TEXT);
CREATE TABLE lines (order_id INTEGER, product_id INTEGER, qty INTEGER);
-- One row per invoice: the order, its customer, the logo's file (beside the database), the
-- picture of its first product and its total.
CREATE VIEW invoices AS
SELECT o.id, c.name AS customer, c.city, o.day, 'logo.png' AS logo,
       (SELECT p.picture FROM lines l JOIN products p ON p.id = l.product_id
         WHERE l.order_id = o.id ORDER BY l.rowid LIMIT 1) AS picture,
       (SELECT printf('%.2f', coalesce(sum(l.qty * p.price), 0)) FROM lines l
          JOIN products p ON p.id = l.product_id WHERE l.order_id = o.id) AS total
  FROM orders o JOIN customers c ON c.id = o.customer_id;
CREATE VIEW invoice_lines AS
SELECT l.order_id, p.name AS 品名, l.qty AS 数量, printf('%.2f', p.price) AS 单价,
       printf('%.2f', l.qty * p.price) AS 金额
  FROM lines l JOIN products p ON p.id = l.product_id;
"""


def write_database(path, pictures):
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path)
    db.executescript(SCHEMA)
    db.executemany('INSERT INTO customers VALUES (?, ?, ?)',
                   [(1, '北京文房四宝店', '北京'), (2, 'Smith & Sons <Ltd>', 'London'), (3, '上海书画社', '上海')])
    db.executemany('INSERT INTO products VALUES (?, ?, ?, ?)',
                   [(1, '狼毫毛笔', 35.5, pictures['brush']), (2, '墨汁 500ml', 18.0, pictures['ink']),
                    (3, '宣纸 (100 张)', 88.0, None)])
    db.executemany('INSERT INTO orders VALUES (?, ?, ?)',
                   [(1001, 1, '2026-12-01'), (1002, 2, '2026-12-03'), (1003, 3, '2026-12-05')])
    db.executemany('INSERT INTO lines VALUES (?, ?, ?)',
                   [(1001, 1, 10), (1001, 2, 4), (1001, 3, 2), (1002, 2, 12), (1002, 1, 1), (1003, 1, 3), (1003, 3, 5)])
    db.commit()
    db.execute('VACUUM')
    db.close()


W = 'http://schemas.openxmlformats.org/wordprocessingml/2006/main'
R = 'http://schemas.openxmlformats.org/officeDocument/2006/relationships'
DOCUMENT_RELS = f"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rIdPlaceholder" Type="{R}/image" Target="media/placeholder.png"/>
</Relationships>"""


def run(text, props=''):
    return f'<w:r><w:rPr>{props}</w:rPr><w:t xml:space="preserve">{text}</w:t></w:r>'


def form_field(name, shown):
    return ('<w:r><w:fldChar w:fldCharType="begin"><w:ffData>'
            f'<w:name w:val="{name}"/><w:enabled/><w:calcOnExit w:val="0"/><w:textInput/>'
            '</w:ffData></w:fldChar></w:r><w:r><w:instrText xml:space="preserve"> FORMTEXT </w:instrText></w:r>'
            f'<w:r><w:fldChar w:fldCharType="separate"/></w:r>{run(shown)}'
            '<w:r><w:fldChar w:fldCharType="end"/></w:r>')


def picture_control(tag, title, id_, cx, cy):
    """A picture content control as Word makes one: a placeholder picture sized to its frame."""
    return (f'<w:sdt><w:sdtPr><w:alias w:val="{title}"/><w:tag w:val="{tag}"/><w:id w:val="{id_}"/>'
            '<w:showingPlcHdr/><w:picture/></w:sdtPr><w:sdtContent><w:r><w:drawing>'
            f'<wp:inline distT="0" distB="0" distL="0" distR="0"><wp:extent cx="{cx}" cy="{cy}"/>'
            f'<wp:docPr id="{id_}" name="{title}"/><wp:cNvGraphicFramePr>'
            '<a:graphicFrameLocks noChangeAspect="1"/></wp:cNvGraphicFramePr><a:graphic>'
            '<a:graphicData uri="http://schemas.openxmlformats.org/drawingml/2006/picture"><pic:pic>'
            f'<pic:nvPicPr><pic:cNvPr id="0" name="{title}"/><pic:cNvPicPr/></pic:nvPicPr>'
            '<pic:blipFill><a:blip r:embed="rIdPlaceholder"/><a:stretch><a:fillRect/></a:stretch></pic:blipFill>'
            f'<pic:spPr><a:xfrm><a:off x="0" y="0"/><a:ext cx="{cx}" cy="{cy}"/></a:xfrm>'
            '<a:prstGeom prst="rect"><a:avLst/></a:prstGeom></pic:spPr></pic:pic></a:graphicData></a:graphic>'
            '</wp:inline></w:drawing></w:r></w:sdtContent></w:sdt>')


COLUMNS = ['品名', '数量', '单价', '金额']


def lines_table():
    border = 'w:val="single" w:sz="4" w:space="0" w:color="000000"'
    borders = ''.join(f'<w:{side} {border}/>' for side in ('top', 'left', 'bottom', 'right', 'insideH', 'insideV'))
    widths = [4200, 1400, 1700, 1700]
    grid = ''.join(f'<w:gridCol w:w="{w}"/>' for w in widths)

    def row(texts, props=''):
        return '<w:tr>' + ''.join(
            f'<w:tc><w:tcPr><w:tcW w:w="{w}" w:type="dxa"/></w:tcPr><w:p>{run(t, props) if t else ""}</w:p></w:tc>'
            for t, w in zip(texts, widths)) + '</w:tr>'

    return (f'<w:tbl><w:tblPr><w:tblW w:w="9000" w:type="dxa"/><w:tblBorders>{borders}</w:tblBorders>'
            f'</w:tblPr><w:tblGrid>{grid}</w:tblGrid>' + row(COLUMNS, '<w:b/>') + row([''] * 4) + '</w:tbl>')


def document():
    inch = 914400
    body = ('<w:p>' + picture_control('logo', 'Logo', 1, 3 * inch, inch) + '</w:p>'
            '<w:p><w:pPr><w:jc w:val="center"/></w:pPr>' + run('发票 Invoice', '<w:b/><w:sz w:val="36"/>') + '</w:p>'
            '<w:p>' + run('订单号：') + form_field('id', 'number') + run('    日期：') + form_field('day', 'date') + '</w:p>'
            '<w:p>' + run('客户：') + form_field('customer', 'customer') + run('（') + form_field('city', 'city')
            + run('）') + '</w:p>'
            '<w:p>' + picture_control('picture', 'Picture', 2, int(1.5 * inch), int(1.5 * inch)) + '</w:p>'
            + lines_table() +
            '<w:p><w:pPr><w:jc w:val="right"/></w:pPr>' + run('合计：', '<w:b/>') + form_field('total', '0.00')
            + '</w:p>')
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            f'<w:document xmlns:w="{W}" xmlns:r="{R}" '
            'xmlns:wp="http://schemas.openxmlformats.org/drawingml/2006/wordprocessingDrawing" '
            'xmlns:a="http://schemas.openxmlformats.org/drawingml/2006/main" '
            'xmlns:pic="http://schemas.openxmlformats.org/drawingml/2006/picture">'
            f'<w:body>{body}<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr></w:body></w:document>')


def write_template(path, placeholder):
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('[Content_Types].xml', minimal_docx.content_types(('png', 'image/png')))
        z.writestr('_rels/.rels', minimal_docx.RELS)
        z.writestr('word/_rels/document.xml.rels', DOCUMENT_RELS)
        z.writestr('word/document.xml', document())
        z.writestr('word/media/placeholder.png', placeholder)


def main():
    pictures = {'brush': draw('brush.png', 'pnmtopng', 120, 160, brush),
                'ink': draw('ink.jpeg', 'pnmtojpeg', 160, 120, ink)}
    draw('logo.png', 'pnmtopng', 240, 80, logo)
    placeholder = subprocess.run(['pnmtopng'], input=ppm(8, 8, lambda x, y: (210, 210, 210)),
                                 capture_output=True, check=True).stdout
    write_database(os.path.join(HERE, 'invoices.db'), pictures)
    write_template(os.path.join(HERE, 'invoice.docx'), placeholder)


if __name__ == '__main__':
    main()
