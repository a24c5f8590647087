object SalesReport: TDataModule
  object Report: TScribix
    titleauto = True
    wordtable = 1
    autoprint = True
    FILEName = 'sales.docx'
    Dataset = Sales
  end
  object Sales: TSQLiteQuery
    DatabaseName = 'sales.db'
    SQL = 'select * from sales order by '#26085#26399', rowid'
  end
end
