// Fills the bench's table template with docxtemplater: the field names into the title row and
// one row per record, as `scribix run --titles` does, and saves the document deflated.
//
//   node fill.js TEMPLATE RECORDS.json OUT.docx
//
// RECORDS.json holds {"titles": [6 texts], "rows": [[6 texts], ...]}; a text "0" leaves its cell
// empty, as the report's table mode does.
'use strict';
const fs = require('fs');
const PizZip = require('pizzip');
const Docxtemplater = require('docxtemplater');

function main([template, recordsPath, out]) {
    if (!out) {
        process.stderr.write('usage: node fill.js TEMPLATE RECORDS.json OUT.docx\n');
        return 2;
    }
    const records = JSON.parse(fs.readFileSync(recordsPath, 'utf8'));
    const data = {rows: records.rows.map((row) => Object.fromEntries(row.map((v, i) => ['c' + i, v === '0' ? '' : v])))};
    records.titles.forEach((title, i) => { data['t' + i] = title; });
    const doc = new Docxtemplater(new PizZip(fs.readFileSync(template)), {paragraphLoop: true, nullGetter: () => ''});
    doc.render(data);
    fs.writeFileSync(out, doc.getZip().generate({type: 'nodebuffer', compression: 'DEFLATE'}));
    return 0;
}

process.exitCode = main(process.argv.slice(2));
