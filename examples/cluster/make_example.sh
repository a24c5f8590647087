#!/usr/bin/env bash
# Writes the cluster example's source and template: customers.db (SQLite, 200 customers) and
# statement.docx (made by `scribix template new`: the form fields id and customer, which
# --merge-fields fills from each record, and a table of the record's columns).
# Run once by hand with a built scribix (SCRIBIX=build/release/cli/scribix); both are committed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
scribix=${SCRIBIX:-scribix}

rm -f "$here/customers.db" "$here/statement.docx"
sqlite3 "$here/customers.db" "
  create table customers (id integer primary key, customer text, city text, balance real);
  with recursive n(i) as (select 1 union all select i + 1 from n where i < 200)
  insert into customers
  select i, '客户 ' || i,
         case i % 5 when 0 then '北京' when 1 then '上海' when 2 then '广州' when 3 then '成都' else '沈阳' end,
         round((i * 37 % 1000) * 1.25, 2)
  from n;
  vacuum;"
"$scribix" template new "$here/statement.docx" --heading 客户对账单 --field-names id,customer \
  --columns 编号,客户,城市,余额 >/dev/null
