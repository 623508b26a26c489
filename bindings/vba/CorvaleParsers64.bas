Attribute VB_Name = "CorvaleParsers64"
' SPDX-License-Identifier: MIT
' CorvaleParsers for 64-bit VBA hosts (Office 2010 and later, 64-bit).
'
' In 64-bit Windows there is one calling convention, so Declare PtrSafe calls
' the library's exports directly. A text is passed as StrPtr, a pointer to its
' UTF-16 units, which is what the library reads (a String passed ByVal would
' be converted to ANSI); the answer is read back with CopyMemory. 32-bit VB6
' and VBA use CorvaleParsers32.bas instead.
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
' library cannot be loaded.
Option Explicit

' Declare finds the library by this name: a module already loaded under it
' (see CorvaleLoad), or else the system's DLL search.
Private Declare PtrSafe Function parse_vb Lib "CorvaleParsers.dll" (ByVal Text As LongPtr) As LongPtr
Private Declare PtrSafe Function parse_c Lib "CorvaleParsers.dll" (ByVal Text As LongPtr) As LongPtr
Private Declare PtrSafe Function replace_words Lib "CorvaleParsers.dll" Alias "replace" ( _
    ByVal Text As LongPtr, ByVal Find As LongPtr, ByVal ReplaceWith As LongPtr) As LongPtr
Private Declare PtrSafe Sub free_string Lib "CorvaleParsers.dll" (ByVal Text As LongPtr)

Private Declare PtrSafe Function LoadLibraryW Lib "kernel32" (ByVal lpLibFileName As LongPtr) As LongPtr
Private Declare PtrSafe Function lstrlenW Lib "kernel32" (ByVal lpString As LongPtr) As Long
Private Declare PtrSafe Sub CopyMemory Lib "kernel32" Alias "RtlMoveMemory" (ByRef Destination As Any, _
    ByRef Source As Any, ByVal Length As LongPtr)
Private Declare PtrSafe Function CreateMutexW Lib "kernel32" (ByVal lpMutexAttributes As LongPtr, _
    ByVal bInitialOwner As Long, ByVal lpName As LongPtr) As LongPtr
Private Declare PtrSafe Function WaitForSingleObject Lib "kernel32" (ByVal hHandle As LongPtr, _
    ByVal dwMilliseconds As Long) As Long
Private Declare PtrSafe Function ReleaseMutex Lib "kernel32" (ByVal hMutex As LongPtr) As Long
Private Declare PtrSafe Function GetCurrentProcessId Lib "kernel32" () As Long

Private Const INFINITE As Long = -1
Private Const DEFAULT_LIBRARY As String = "CorvaleParsers.dll"

Private mScanLock As LongPtr
' An empty text for a String that has no buffer (StrPtr 0): four zero bytes.
Private mNoUnits As Long

' Loads the library from Path (by default "CorvaleParsers.dll", found by the
' system's DLL search), so that the Declare statements above find it there.
' Optional: the other functions call it with the default on first use.
' Raises 48 on failure.
Public Sub CorvaleLoad(Optional ByVal Path As String = DEFAULT_LIBRARY)
    If LoadLibraryW(StrPtr(Path)) = 0 Then Err.Raise 48, "CorvaleParsers64", "Cannot load " & Path
    ' The process's scan lock: one named mutex for every binding in the process.
    mScanLock = CreateMutexW(0, 0, StrPtr("CorvaleParsers.ScanLock." & CStr(GetCurrentProcessId())))
    If mScanLock = 0 Then Err.Raise 7, "CorvaleParsers64", "Cannot create the scan lock"
End Sub

' The lines (1-based) on which Visual Basic procedures begin in Text, laid out
' as the library lays them out: element 0 is the count N, elements 1 to N the
' lines in text order (so an empty answer is an array of one element, 0).
Public Function CorvaleParseVb(ByVal Text As String) As Long()
    CorvaleParseVb = Scan(True, Text)
End Function

' The lines (1-based) on which C, C++ and C# function bodies open in Text,
' laid out as CorvaleParseVb's.
Public Function CorvaleParseC(ByVal Text As String) As Long()
    CorvaleParseC = Scan(False, Text)
End Function

' Text with every whole-word occurrence of Find (exact, case-sensitive, left
' to right, without overlap) replaced by ReplaceWith. An empty Find gives the
' text back. The library's copy is given back to it (free_string) on every
' path, an error included.
Public Function CorvaleReplace(ByVal Text As String, ByVal Find As String, ByVal ReplaceWith As String) As String
    Dim Replaced As LongPtr, Length As Long, Result As String, Number As Long, Description As String
    RefuseNul Text
    RefuseNul Find
    RefuseNul ReplaceWith
    If Len(Find) = 0 Then
        CorvaleReplace = Text
        Exit Function
    End If
    If mScanLock = 0 Then CorvaleLoad
    Replaced = replace_words(Units(Text), Units(Find), Units(ReplaceWith))
    If Replaced = 0 Then Err.Raise 7, "CorvaleParsers64", "The library could not obtain memory"
    On Error GoTo GiveBack
    Length = lstrlenW(Replaced)
    Result = String$(Length, vbNullChar)
    CopyMemory ByVal StrPtr(Result), ByVal Replaced, 2 * Length
GiveBack:
    Number = Err.Number
    Description = Err.Description
    On Error GoTo 0
    free_string Replaced
    If Number <> 0 Then Err.Raise Number, "CorvaleParsers64", Description
    CorvaleReplace = Result
End Function

' One scan under the process's scan lock, its list copied out before the lock
' is released.
Private Function Scan(ByVal VisualBasic As Boolean, ByRef Text As String) As Long()
    Dim List As LongPtr, Count As Long, Lines() As Long, Number As Long, Description As String
    RefuseNul Text
    If mScanLock = 0 Then CorvaleLoad
    WaitForSingleObject mScanLock, INFINITE
    On Error GoTo Release
    If VisualBasic Then List = parse_vb(Units(Text)) Else List = parse_c(Units(Text))
    If List = 0 Then Err.Raise 7, "CorvaleParsers64", "The library could not obtain memory"
    CopyMemory Count, ByVal List, 4
    ReDim Lines(0 To Count)
    CopyMemory Lines(0), ByVal List, 4 * (Count + 1)
Release:
    Number = Err.Number
    Description = Err.Description
    On Error GoTo 0
    ReleaseMutex mScanLock
    If Number <> 0 Then Err.Raise Number, "CorvaleParsers64", Description
    Scan = Lines
End Function

' The address of Text's units for the library: a String without a buffer
' (vbNullString) is passed as an empty text, never as a null pointer.
Private Function Units(ByRef Text As String) As LongPtr
    Units = StrPtr(Text)
    If Units = 0 Then Units = VarPtr(mNoUnits)
End Function

Private Sub RefuseNul(ByRef Text As String)
    If InStr(1, Text, vbNullChar, vbBinaryCompare) > 0 Then _
        Err.Raise 5, "CorvaleParsers64", "The text holds a NUL character; the library reads up to the first one"
End Sub
