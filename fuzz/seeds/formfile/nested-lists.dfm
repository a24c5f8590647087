object Report: TDataModule
  Tag = 7
  object Scribix1: TScribix
    titleauto = True
    FILEName = 'a'#39's.docx'
    Dataset = Data
    wordtable = 3
  end
  object Data: TMemDataSet
  end
end
