#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace shell {

// Unhandled exceptions go to "TraceIDE.log" with the stack of the place that threw them. By the
// time a handler catches an exception that stack is unwound, so every throw of the process keeps
// its return addresses as it happens (a few per thread, raw, symbolised only when reported).

// Turns the recording of throws on for the rest of the process; until then a throw costs
// nothing extra and every trace is empty.
void StartThrowTraces();

// The return addresses of the throw of the exception being handled, innermost first, starting
// in the function that threw. Empty when the throw was not recorded (before StartThrowTraces(),
// or thrown on another thread and carried over). Call only inside a catch block.
std::vector<std::uintptr_t> CurrentThrowTrace();

struct TraceFrame {
  std::uintptr_t address = 0;
  QString module;  // file name of the executable or library; empty when none holds the address
  std::uintptr_t moduleOffset = 0;  // the address as the module's file numbers it
  QString function;                 // demangled; empty when the module names nothing there
  std::uintptr_t functionOffset = 0;
  QString sourceFile;  // file name only; empty without debug information
  int line = 0;        // 0 when unknown
  int firstLine = 0;   // the function's first line; 0 when unknown
};

// Names every address by module, function and source line, as far as the modules tell. Source
// lines come from the "addr2line" program, asked only about modules that carry debug lines.
std::vector<TraceFrame> SymboliseTrace(const std::vector<std::uintptr_t>& addresses);

// One line of the log: module name, address offset, function, source line with its offset from
// the function's first line, address.
QString FormatTraceFrame(const TraceFrame& frame);

// Appends `lines` to "TraceIDE.log" in `programFolder` when that file can be written there, else
// in the user's state folder ($XDG_STATE_HOME/vorzel, by default ~/.local/state/vorzel). Returns
// the file written, empty when neither could be.
QString AppendTraceLog(const QString& programFolder, const QStringList& lines);

// For the exception being handled: appends "Unhandled Exception - " + its text, "Stack Trace" and
// its trace to the log (see AppendTraceLog), then shows its text as an error. Call only inside a
// catch block.
void ReportUnhandledException(const QString& programFolder);

}  // namespace shell
