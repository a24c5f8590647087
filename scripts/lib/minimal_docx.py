"""Minimal WordprocessingML packages, for the scripts that write the committed test fixtures,
bench templates and the bundled example: the blocks of a document body, the package around it,
and LibreOffice's re-save, so that what the tests and benches read is a file an office program
wrote.
"""
import os
import subprocess
import tempfile
import zipfile

W = 'xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"'


def content_types(*defaults):
    """[Content_Types].xml for rels and xml parts, the (extension, type) pairs of defaults and the
    main document part."""
    more = ''.join(f'<Default Extension="{ext}" ContentType="{type_}"/>\n' for ext, type_ in defaults)
    return f"""<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
{more}<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/>
</Types>"""


CONTENT_TYPES = content_types()

RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/>
</Relationships>"""


def para(text):
    return f'<w:p><w:r><w:t xml:space="preserve">{text}</w:t></w:r></w:p>'


def text_field(name, result):
    """A paragraph "Field: " and a legacy text form field (unnamed when name is None)."""
    ffname = f'<w:name w:val="{name}"/>' if name is not None else ''
    return ('<w:p><w:r><w:t xml:space="preserve">Field: </w:t></w:r>'
            f'<w:r><w:fldChar w:fldCharType="begin"><w:ffData>{ffname}<w:enabled/>'
            '<w:calcOnExit w:val="0"/><w:textInput/></w:ffData></w:fldChar></w:r>'
            '<w:r><w:instrText xml:space="preserve"> FORMTEXT </w:instrText></w:r>'
            '<w:r><w:fldChar w:fldCharType="separate"/></w:r>'
            f'<w:r><w:rPr><w:b/></w:rPr><w:t>{result}</w:t></w:r>'
            '<w:r><w:fldChar w:fldCharType="end"/></w:r></w:p>')


def table(rows, cols, texts):
    """A bordered table whose cell (r, c) holds the paragraph texts(r, c)."""
    grid = ''.join('<w:gridCol w:w="2000"/>' for _ in range(cols))
    body = ''
    for r in range(rows):
        cells = ''.join(
            f'<w:tc><w:tcPr><w:tcW w:w="2000" w:type="dxa"/></w:tcPr>{para(texts(r, c))}</w:tc>'
            for c in range(cols))
        body += f'<w:tr>{cells}</w:tr>'
    return ('<w:tbl><w:tblPr><w:tblStyle w:val="TableGrid"/><w:tblW w:w="0" w:type="auto"/>'
            '<w:tblBorders><w:top w:val="single" w:sz="4"/><w:left w:val="single" w:sz="4"/>'
            '<w:bottom w:val="single" w:sz="4"/><w:right w:val="single" w:sz="4"/>'
            '<w:insideH w:val="single" w:sz="4"/><w:insideV w:val="single" w:sz="4"/></w:tblBorders>'
            f'</w:tblPr><w:tblGrid>{grid}</w:tblGrid>{body}</w:tbl>')


def document(*blocks):
    """The main document part: the blocks, then an A4 section."""
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            f'<w:document {W}><w:body>{"".join(blocks)}'
            '<w:sectPr><w:pgSz w:w="11906" w:h="16838"/></w:sectPr></w:body></w:document>')


def write(path, xml):
    """The package at path: content types, the package relationship and xml as the main part."""
    with zipfile.ZipFile(path, 'w', zipfile.ZIP_DEFLATED) as z:
        z.writestr('[Content_Types].xml', CONTENT_TYPES)
        z.writestr('_rels/.rels', RELS)
        z.writestr('word/document.xml', xml)


def write_resaved(documents, outdir):
    """Writes each name -> xml of documents, has LibreOffice save it again as Word 2007 XML, and
    puts the re-saved files in outdir under the same names."""
    with tempfile.TemporaryDirectory() as tmp:
        for name, xml in documents.items():
            write(os.path.join(tmp, name), xml)
        profile = 'file://' + os.path.join(tmp, 'profile')
        subprocess.run(['soffice', f'-env:UserInstallation={profile}', '--headless',
                        '--convert-to', 'docx:MS Word 2007 XML', '--outdir', outdir,
                        *[os.path.join(tmp, n) for n in documents]],
                       check=True, stdout=subprocess.DEVNULL)
