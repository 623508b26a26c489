Attribute VB_Name = "Inventory"
' Inventory: keeps the stock list and answers questions about it.
' Procedures mentioned in comments (Sub Restock) are not reported.
Option Explicit

Private Const MAX_ITEMS As Long = 500
Private mItems As Collection

Public Sub Initialise()
    Set mItems = New Collection
End Sub

Public Function AddItem(ByVal Code As String, ByVal Quantity As Long) As StockItem
    Dim Item As StockItem
    If mItems.Count >= MAX_ITEMS Then
        Err.Raise vbObjectError + 1, "Inventory", "The list is full; call ""Sub Compact"" first"
    End If
    Set Item = New StockItem
    Item.Code = Code
    Item.Quantity = Quantity
    mItems.Add Item, Code
    Set AddItem = Item
End Function

Public Function TotalQuantity() As Long
    Dim Item As StockItem
    For Each Item In mItems
        TotalQuantity = TotalQuantity + Item.Quantity
    Next
End Function

REM Declared procedures are reported like any other.
Private Declare Sub Sleep Lib "kernel32" (ByVal Milliseconds As Long)

Private Sub LogLine(ByVal Text As String)
    Debug.Print Format$(Now, "hh:nn:ss"); " "; Text
End Sub
