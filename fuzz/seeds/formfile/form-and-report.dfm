object Form1: TForm1
  Caption = 'Report '#25253#34920
  Tag = -3
  object Report: TScribix
    FILEName = 'a.docx'
    wordtable = 2
  end
end
