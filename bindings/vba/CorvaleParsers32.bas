Attribute VB_Name = "CorvaleParsers32"
' SPDX-License-Identifier: MIT
' CorvaleParsers for 32-bit VB6 and VBA hosts.
'
' Declare calls only stdcall functions, and the library's exports are cdecl,
' so each call goes through oleaut32's DispCallFunc with CC_CDECL: the
' arguments as Variants holding Longs (a text is passed as StrPtr, a pointer
' to its UTF-16 units, which is what the library reads), the answer read back
' with CopyMemory. 64-bit VBA uses CorvaleParsers64.bas instead.
'
'     Dim Lines() As Long, i As Long
'     CorvaleLoad ThisWorkbook.Path & "\CorvaleParsers.dll"   ' optional; once
'     Lines = CorvaleParseVb("Sub Main()" & vbLf & "End Sub" & vbLf)
'     For i = 1 To Lines(0): Debug.Print Lines(i): Next      ' 1
'     Debug.Print CorvaleReplace("int a = a1 + a;", "a", "b")  ' int b = a1 + b;
'
' Threads: the scanners share one result list in the process. Each function
' here copies it out before it returns, and takes the process's scan lock
' (the mutex the C# binding takes too) around the scan, so scans from other
' threads of the host, in any language that takes the lock, cannot overwrite
' it halfway.
'
' Errors raised: 5 for a text holding a NUL character (the library would stop
' reading at it), 7 when the library could not obtain memory, 48 when the
' library cannot be loaded, 453 when it lacks an export.
Option Explicit

#If Win64 Then
' Stops the compilation in 64-bit hosts, whose pointers do not fit a Long.
This module is for 32-bit hosts: use CorvaleParsers64.bas
#End If

#If VBA7 Then
Private Declare PtrSafe Function DispCallFunc Lib "oleaut32" (ByVal pvInstance As Long, ByVal oVft As Long, _
    ByVal cc As Long, ByVal vtReturn As Integer, ByVal cActuals As Long, ByRef prgvt As Integer, _
    ByRef prgpvarg As Long, ByRef pvargResult As Variant) As Long
Private Declare PtrSafe Function LoadLibraryW Lib "kernel32" (ByVal lpLibFileName As Long) As Long
Private Declare PtrSafe Function GetProcAddress Lib "kernel32" (ByVal hModule As Long, ByVal lpProcName As String) As Long
Private Declare PtrSafe Function lstrlenW Lib "kernel32" (ByVal lpString As Long) As Long
Private Declare PtrSafe Sub CopyMemory Lib "kernel32" Alias "RtlMoveMemory" (ByRef Destination As Any, _
    ByRef Source As Any, ByVal Length As Long)
Private Declare PtrSafe Function CreateMutexW Lib "kernel32" (ByVal lpMutexAttributes As Long, _
    ByVal bInitialOwner As Long, ByVal lpName As Long) As Long
Private Declare PtrSafe Function WaitForSingleObject Lib "kernel32" (ByVal hHandle As Long, _
    ByVal dwMilliseconds As Long) As Long
Private Declare PtrSafe Function ReleaseMutex Lib "kernel32" (ByVal hMutex As Long) As Long
Private Declare PtrSafe Function GetCurrentProcessId Lib "kernel32" () As Long
#Else
Private Declare Function DispCallFunc Lib "oleaut32" (ByVal pvInstance As Long, ByVal oVft As Long, _
    ByVal cc As Long, ByVal vtReturn As Integer, ByVal cActuals As Long, ByRef prgvt As Integer, _
    ByRef prgpvarg As Long, ByRef pvargResult As Variant) As Long
Private Declare Function LoadLibraryW Lib "kernel32" (ByVal lpLibFileName As Long) As Long
Private Declare Function GetProcAddress Lib "kernel32" (ByVal hModule As Long, ByVal lpProcName As String) As Long
Private Declare Function lstrlenW Lib "kernel32" (ByVal lpString As Long) As Long
Private Declare Sub CopyMemory Lib "kernel32" Alias "RtlMoveMemory" (ByRef Destination As Any, _
    ByRef Source As Any, ByVal Length As Long)
Private Declare Function CreateMutexW Lib "kernel32" (ByVal lpMutexAttributes As Long, _
    ByVal bInitialOwner As Long, ByVal lpName As Long) As Long
Private Declare Function WaitForSingleObject Lib "kernel32" (ByVal hHandle As Long, _
    ByVal dwMilliseconds As Long) As Long
Private Declare Function ReleaseMutex Lib "kernel32" (ByVal hMutex As Long) As Long
Private Declare Function GetCurrentProcessId Lib "kernel32" () As Long
#End If

Private Const CC_CDECL As Long = 1
Private Const INFINITE As Long = -1
Private Const DEFAULT_LIBRARY As String = "CorvaleParsers.dll"

' The exports' addresses, found once by CorvaleLoad.
Private mParseVb As Long
Private mParseC As Long
Private mReplace As Long
Private mFreeString As Long
Private mScanLock As Long
' An empty text for a String that has no buffer (StrPtr 0): four zero bytes.
Private mNoUnits As Long

' Loads the library from Path (by default "CorvaleParsers.dll", found by the
' system's DLL search) and finds its exports. Optional: the other functions
' call it with the default on first use. Raises 48 or 453 on failure.
Public Sub CorvaleLoad(Optional ByVal Path As String = DEFAULT_LIBRARY)
    Dim Library As Long
    Library = LoadLibraryW(StrPtr(Path))
    If Library = 0 Then Err.Raise 48, "CorvaleParsers32", "Cannot load " & Path
    mParseVb = Export(Library, "parse_vb")
    mParseC = Export(Library, "parse_c")
    mReplace = Export(Library, "replace")
    mFreeString = Export(Library, "free_string")
    ' The process's scan lock: one named mutex for every binding in the process.
    mScanLock = CreateMutexW(0, 0, StrPtr("CorvaleParsers.ScanLock." & CStr(GetCurrentProcessId())))
    If mScanLock = 0 Then Err.Raise 7, "CorvaleParsers32", "Cannot create the scan lock"
End Sub

' The lines (1-based) on which Visual Basic procedures begin in Text, laid out
' as the library lays them out: element 0 is the count N, elements 1 to N the
' lines in text order (so an empty answer is an array of one element, 0).
Public Function CorvaleParseVb(ByVal Text As String) As Long()
    If mParseVb = 0 Then CorvaleLoad
    CorvaleParseVb = Scan(mParseVb, Text)
End Function

' The lines (1-based) on which C, C++ and C# function bodies open in Text,
' laid out as CorvaleParseVb's.
Public Function CorvaleParseC(ByVal Text As String) As Long()
    If mParseC = 0 Then CorvaleLoad
    CorvaleParseC = Scan(mParseC, Text)
End Function

' Text with every whole-word occurrence of Find (exact, case-sensitive, left
' to right, without overlap) replaced by ReplaceWith. An empty Find gives the
' text back. The library's copy is given back to it (free_string) on every
' path, an error included.
Public Function CorvaleReplace(ByVal Text As String, ByVal Find As String, ByVal ReplaceWith As String) As String
    Dim Replaced As Long, Length As Long, Result As String, Number As Long, Description As String
    RefuseNul Text
    RefuseNul Find
    RefuseNul ReplaceWith
    If Len(Find) = 0 Then
        CorvaleReplace = Text
        Exit Function
    End If
    If mReplace = 0 Then CorvaleLoad
    Replaced = CallCdecl(mReplace, vbLong, Units(Text), Units(Find), Units(ReplaceWith))
    If Replaced = 0 Then Err.Raise 7, "CorvaleParsers32", "The library could not obtain memory"
    On Error GoTo GiveBack
    Length = lstrlenW(Replaced)
    Result = String$(Length, vbNullChar)
    CopyMemory ByVal StrPtr(Result), ByVal Replaced, 2 * Length
GiveBack:
    Number = Err.Number
    Description = Err.Description
    On Error GoTo 0
    CallCdecl mFreeString, vbEmpty, Replaced
    If Number <> 0 Then Err.Raise Number, "CorvaleParsers32", Description
    CorvaleReplace = Result
End Function

' One scan under the process's scan lock, its list copied out before the lock
' is released.
Private Function Scan(ByVal Scanner As Long, ByRef Text As String) As Long()
    Dim List As Long, Count As Long, Lines() As Long, Number As Long, Description As String
    RefuseNul Text
    WaitForSingleObject mScanLock, INFINITE
    On Error GoTo Release
    List = CallCdecl(Scanner, vbLong, Units(Text))
    If List = 0 Then Err.Raise 7, "CorvaleParsers32", "The library could not obtain memory"
    CopyMemory Count, ByVal List, 4
    ReDim Lines(0 To Count)
    CopyMemory Lines(0), ByVal List, 4 * (Count + 1)
Release:
    Number = Err.Number
    Description = Err.Description
    On Error GoTo 0
    ReleaseMutex mScanLock
    If Number <> 0 Then Err.Raise Number, "CorvaleParsers32", Description
    Scan = Lines
End Function

' Calls the cdecl function at Address with Arguments (Longs), as DispCallFunc
' calls it: each argument a Variant, the lists of their types and addresses,
' and the answer as a Variant of type Returns (vbLong, or vbEmpty for none).
Private Function CallCdecl(ByVal Address As Long, ByVal Returns As VbVarType, ParamArray Arguments() As Variant) As Long
    Dim Count As Long, i As Long, Answer As Variant, Status As Long
    Dim Values(0 To 2) As Variant, Types(0 To 2) As Integer, Pointers(0 To 2) As Long
    Count = UBound(Arguments) + 1
    For i = 0 To Count - 1
        Values(i) = CLng(Arguments(i))
        Types(i) = VarType(Values(i))
        Pointers(i) = VarPtr(Values(i))
    Next
    Status = DispCallFunc(0, Address, CC_CDECL, Returns, Count, Types(0), Pointers(0), Answer)
    If Status <> 0 Then Err.Raise Status, "CorvaleParsers32", "DispCallFunc failed"
    If Returns = vbLong Then CallCdecl = Answer
End Function

' The address of Text's units for the library: a String without a buffer
' (vbNullString) is passed as an empty text, never as a null pointer.
Private Function Units(ByRef Text As String) As Long
    Units = StrPtr(Text)
    If Units = 0 Then Units = VarPtr(mNoUnits)
End Function

Private Sub RefuseNul(ByRef Text As String)
    If InStr(1, Text, vbNullChar, vbBinaryCompare) > 0 Then _
        Err.Raise 5, "CorvaleParsers32", "The text holds a NUL character; the library reads up to the first one"
End Sub

Private Function Export(ByVal Library As Long, ByVal Name As String) As Long
    Export = GetProcAddress(Library, Name)
    If Export = 0 Then Err.Raise 453, "CorvaleParsers32", "CorvaleParsers lacks the export " & Name
End Function
