#pragma once

#include <QString>

// How a routine is named in an error's call stack: as its method identifier,
// the routine's qualified name followed by the type codes of its result and
// then of its arguments, each closed by "%". The codes: b Boolean, i4 Int32,
// c Currency, s String, o<Class> an object. The error report shows the part
// between the first "." and the first "%".

// A routine of the global module:
// ModuleRoutine("SoundFile_Read", "b") is "Module1.SoundFile_Read%b%".
QString ModuleRoutine(const char* name, const char* result = "", const char* arguments = "");

// A method of the main window, whose first argument is the window itself:
// WindowRoutine("Thread_Save_Run") is
// "Window1.Window1.Thread_Save_Run%%o<Window1.Window1>".
QString WindowRoutine(const char* name, const char* result = "", const char* arguments = "");
