#include "shell/Exception_Trace.h"

#include "platform/Platform_Folders.h"
#include "platform/Platform_Ui.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <elf.h>
#include <execinfo.h>
#include <link.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <optional>
#include <typeinfo>
#include <utility>

namespace shell {
namespace {

constexpr int kMaxFrames = 64;
// A handler may throw and catch on its own while an earlier exception is still on its way out,
// so the latest throw alone is not always the one being handled.
constexpr std::size_t kRecordsPerThread = 4;
constexpr int kSymboliserTimeoutMs = 20000;

struct ThrowRecord {
  const void* object;
  int count;
  void* frames[kMaxFrames];
};

std::atomic<bool> g_recording{false};
// Plain zero-initialised data: the recording runs inside every throw and must neither allocate
// nor run constructors.
thread_local ThrowRecord t_records[kRecordsPerThread];
thread_local std::size_t t_next;

void RecordThrow(const void* object, void* thrower) {
  // A few spare entries for the frames above the thrower (this function, __cxa_throw and any
  // sanitizer interceptor), which are left out.
  void* frames[kMaxFrames + 8];
  const int count = backtrace(frames, kMaxFrames + 8);
  const int thrownAt = static_cast<int>(std::find(frames, frames + count, thrower) - frames);
  const int first = thrownAt < count ? thrownAt : 0;
  ThrowRecord& record = t_records[t_next % kRecordsPerThread];
  ++t_next;
  record.object = object;
  record.count = std::min(count - first, kMaxFrames);
  std::copy(frames + first, frames + first + record.count, record.frames);
}

QString Demangled(const char* name) {
  int status = -1;
  const std::unique_ptr<char, decltype(&std::free)> plain(
      abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
  return QString::fromUtf8(status == 0 && plain ? plain.get() : name);
}

// The C++ runtimes of GCC and Clang both hold an exception_ptr as just the address of the
// thrown object, the one __cxa_throw received; for exceptions of any type it tells which
// recorded throw is the one being handled.
const void* ThrownObject(const std::exception_ptr& exception) {
  static_assert(sizeof(std::exception_ptr) == sizeof(void*));
  const void* object = nullptr;
  std::memcpy(&object, static_cast<const void*>(&exception), sizeof object);
  return object;
}

struct Caught {
  QString text;
  const void* object = nullptr;
};

Caught CurrentCaught() {
  Caught caught;
  caught.object = ThrownObject(std::current_exception());
  try {
    throw;
  } catch (const std::exception& e) {
    caught.text = QString::fromUtf8(e.what());
  } catch (...) {
    caught.text = QStringLiteral("Exception of type ") +
                  Demangled(abi::__cxa_current_exception_type()->name());
  }
  return caught;
}

std::vector<std::uintptr_t> TraceOf(const Caught& caught) {
  if (caught.object == nullptr) {
    return {};
  }
  for (std::size_t back = 1; back <= kRecordsPerThread; ++back) {
    const ThrowRecord& record = t_records[(t_next - back) % kRecordsPerThread];
    if (record.object == caught.object) {
      std::vector<std::uintptr_t> trace(static_cast<std::size_t>(record.count));
      std::transform(record.frames, record.frames + record.count, trace.begin(),
                     [](void* frame) { return reinterpret_cast<std::uintptr_t>(frame); });
      return trace;
    }
  }
  return {};
}

// A loaded executable or library and where its file's addresses lie in memory.
struct Module {
  QString path;
  std::uintptr_t bias = 0;
  std::vector<std::pair<std::uintptr_t, std::uintptr_t>> segments;  // [begin, end)

  bool Holds(std::uintptr_t address) const {
    return std::any_of(segments.begin(), segments.end(), [address](const auto& segment) {
      return segment.first <= address && address < segment.second;
    });
  }
};

std::vector<Module> LoadedModules() {
  std::vector<Module> modules;
  dl_iterate_phdr(
      [](dl_phdr_info* info, std::size_t, void* data) {
        Module module;
        const QString name = QFile::decodeName(info->dlpi_name);
        // The executable itself comes without a name.
        module.path =
            name.isEmpty() ? QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget() : name;
        module.bias = info->dlpi_addr;
        for (int i = 0; i < info->dlpi_phnum; ++i) {
          const auto& segment = info->dlpi_phdr[i];
          if (segment.p_type == PT_LOAD) {
            const std::uintptr_t begin = info->dlpi_addr + segment.p_vaddr;
            module.segments.emplace_back(begin, begin + segment.p_memsz);
          }
        }
        static_cast<std::vector<Module>*>(data)->push_back(std::move(module));
        return 0;
      },
      &modules);
  return modules;
}

// The function symbols of an ELF file of this machine's kind, and whether it carries debug lines.
// Reads the full symbol table, which names the program's own internal functions too, and falls
// back to the exported ones when the file was stripped.
class ElfSymbols {
 public:
  struct Function {
    QString name;
    std::uintptr_t start;
  };

  explicit ElfSymbols(const QString& path) : m_file(path) {
    if (m_file.open(QIODevice::ReadOnly)) {
      m_data = m_file.map(0, m_file.size());
      if (m_data != nullptr) {
        m_size = static_cast<std::uint64_t>(m_file.size());
        Index();
      }
    }
  }

  bool HasDebugLines() const { return m_debugLines; }

  std::optional<Function> FunctionAt(std::uintptr_t offset) const {
    const std::uint64_t count = m_symbols.sh_size / sizeof(ElfW(Sym));
    for (std::uint64_t i = 0; i < count; ++i) {
      ElfW(Sym) symbol;
      if (!Read(m_symbols.sh_offset + i * sizeof(ElfW(Sym)), symbol)) {
        break;
      }
      const int type = ELF64_ST_TYPE(symbol.st_info);
      if ((type == STT_FUNC || type == STT_GNU_IFUNC) && symbol.st_shndx != SHN_UNDEF &&
          symbol.st_value <= offset && offset - symbol.st_value < symbol.st_size) {
        return Function{Demangled(Name(m_names, symbol.st_name).constData()), symbol.st_value};
      }
    }
    return std::nullopt;
  }

 private:
  template <typename T>
  bool Read(std::uint64_t at, T& out) const {
    if (at > m_size || m_size - at < sizeof(T)) {
      return false;
    }
    std::memcpy(&out, m_data + at, sizeof(T));
    return true;
  }

  QByteArray Name(const ElfW(Shdr) & table, std::uint64_t index) const {
    const std::uint64_t end = std::min(table.sh_offset + table.sh_size, m_size);
    const std::uint64_t at = table.sh_offset + index;
    if (index >= table.sh_size || at >= end) {
      return {};
    }
    const auto* begin = reinterpret_cast<const char*>(m_data + at);
    const auto* nul = static_cast<const char*>(std::memchr(begin, '\0', end - at));
    return nul == nullptr ? QByteArray() : QByteArray(begin, nul - begin);
  }

  void Index() {
    ElfW(Ehdr) header;
    constexpr unsigned char kNativeClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
    if (!Read(0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 ||
        header.e_ident[EI_CLASS] != kNativeClass || header.e_shentsize != sizeof(ElfW(Shdr))) {
      return;
    }
    std::vector<ElfW(Shdr)> sections(header.e_shnum);
    for (std::size_t i = 0; i < sections.size(); ++i) {
      if (!Read(header.e_shoff + i * sizeof(ElfW(Shdr)), sections[i])) {
        return;
      }
    }
    const ElfW(Shdr)* full = nullptr;
    const ElfW(Shdr)* exported = nullptr;
    for (const ElfW(Shdr) & section : sections) {
      if (section.sh_type == SHT_SYMTAB) {
        full = &section;
      } else if (section.sh_type == SHT_DYNSYM) {
        exported = &section;
      } else if (section.sh_type == SHT_PROGBITS && header.e_shstrndx < sections.size() &&
                 Name(sections[header.e_shstrndx], section.sh_name) == ".debug_line") {
        m_debugLines = true;
      }
    }
    const ElfW(Shdr)* table = full != nullptr ? full : exported;
    if (table != nullptr && table->sh_link < sections.size() &&
        table->sh_entsize == sizeof(ElfW(Sym))) {
      m_symbols = *table;
      m_names = sections[table->sh_link];
    }
  }

  QFile m_file;
  const uchar* m_data = nullptr;
  std::uint64_t m_size = 0;
  ElfW(Shdr) m_symbols{};
  ElfW(Shdr) m_names{};
  bool m_debugLines = false;
};

struct SourceLine {
  QString file;  // with its folder
  int line = 0;
};

// The source line of every offset of `modulePath`, as "addr2line" tells it; all unknown when
// that program is missing or fails.
std::vector<SourceLine> SourceLines(const QString& modulePath,
                                    const std::vector<std::uintptr_t>& offsets) {
  std::vector<SourceLine> lines(offsets.size());
  const QString program = QStandardPaths::findExecutable(QStringLiteral("addr2line"));
  if (program.isEmpty()) {
    return lines;
  }
  QStringList arguments{QStringLiteral("-e"), modulePath};
  for (const std::uintptr_t offset : offsets) {
    arguments << QStringLiteral("0x") + QString::number(offset, 16);
  }
  QProcess process;
  process.start(program, arguments, QIODevice::ReadOnly);
  if (!process.waitForFinished(kSymboliserTimeoutMs)) {
    process.kill();
    process.waitForFinished();
    return lines;
  }
  // One answer per offset: "file:line", perhaps followed by " (discriminator n)", or "??:0".
  const QList<QByteArray> answers = process.readAllStandardOutput().split('\n');
  for (std::size_t i = 0; i < lines.size() && i < static_cast<std::size_t>(answers.size()); ++i) {
    QByteArray answer = answers[static_cast<qsizetype>(i)];
    if (const qsizetype note = answer.indexOf(" ("); note >= 0) {
      answer.truncate(note);
    }
    const qsizetype colon = answer.lastIndexOf(':');
    bool isNumber = false;
    const int line = answer.mid(colon + 1).toInt(&isNumber);
    if (colon > 0 && isNumber && line > 0 && !answer.startsWith("??")) {
      lines[i] = {QFile::decodeName(answer.left(colon)), line};
    }
  }
  return lines;
}

}  // namespace

void StartThrowTraces() {
  // The first backtrace() loads the unwinder, which allocates; better now than in a throw of
  // std::bad_alloc.
  void* frame = nullptr;
  backtrace(&frame, 1);
  g_recording.store(true);
}

std::vector<std::uintptr_t> CurrentThrowTrace() {
  return TraceOf(CurrentCaught());
}

std::vector<TraceFrame> SymboliseTrace(const std::vector<std::uintptr_t>& addresses) {
  const std::vector<Module> modules = LoadedModules();
  std::vector<TraceFrame> frames(addresses.size());
  std::vector<std::vector<std::size_t>> framesOfModule(modules.size());
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    frames[i].address = addresses[i];
    // A return address may already lie past the end of the calling function, after a call that
    // does not return, so the call instruction is looked up a byte before it.
    const auto module =
        std::find_if(modules.begin(), modules.end(),
                     [call = addresses[i] - 1](const Module& m) { return m.Holds(call); });
    if (module != modules.end()) {
      frames[i].module = QFileInfo(module->path).fileName();
      frames[i].moduleOffset = addresses[i] - module->bias;
      framesOfModule[static_cast<std::size_t>(module - modules.begin())].push_back(i);
    }
  }
  for (std::size_t m = 0; m < modules.size(); ++m) {
    if (framesOfModule[m].empty()) {
      continue;
    }
    const ElfSymbols symbols(modules[m].path);
    // Per frame the call and the function's start, for the line offset within the function.
    std::vector<std::uintptr_t> offsets;
    for (const std::size_t i : framesOfModule[m]) {
      TraceFrame& frame = frames[i];
      const std::optional<ElfSymbols::Function> function =
          symbols.FunctionAt(frame.moduleOffset - 1);
      if (function) {
        frame.function = function->name;
        frame.functionOffset = frame.moduleOffset - function->start;
      }
      offsets.push_back(frame.moduleOffset - 1);
      offsets.push_back(function ? function->start : 0);
    }
    if (!symbols.HasDebugLines()) {
      continue;
    }
    const std::vector<SourceLine> lines = SourceLines(modules[m].path, offsets);
    for (std::size_t k = 0; k < framesOfModule[m].size(); ++k) {
      TraceFrame& frame = frames[framesOfModule[m][k]];
      const SourceLine& call = lines[2 * k];
      const SourceLine& start = lines[2 * k + 1];
      frame.sourceFile = QFileInfo(call.file).fileName();
      frame.line = call.line;
      // Inlined code reports the line of the function inlined, in another file or out of order.
      if (start.file == call.file && start.line <= call.line) {
        frame.firstLine = start.line;
      }
    }
  }
  return frames;
}

QString FormatTraceFrame(const TraceFrame& frame) {
  QString text = frame.module.isEmpty() ? QStringLiteral("?")
                                        : frame.module + QStringLiteral(" +0x") +
                                              QString::number(frame.moduleOffset, 16);
  if (!frame.function.isEmpty()) {
    text += QLatin1Char(' ') + frame.function + QStringLiteral("+0x") +
            QString::number(frame.functionOffset, 16);
  }
  if (!frame.sourceFile.isEmpty()) {
    text +=
        QStringLiteral(" (") + frame.sourceFile + QLatin1Char(':') + QString::number(frame.line);
    if (frame.firstLine > 0) {
      text += QStringLiteral(", line +") + QString::number(frame.line - frame.firstLine);
    }
    text += QLatin1Char(')');
  }
  return text + QStringLiteral(" at 0x") + QString::number(frame.address, 16);
}

QString AppendTraceLog(const QString& programFolder, const QStringList& lines) {
  QByteArray bytes;
  for (const QString& line : lines) {
    bytes += line.toUtf8() + '\n';
  }
  const QString stateFolder = platform::StateFolder();
  for (const QString& folder : {programFolder, stateFolder}) {
    if (folder == stateFolder) {
      QDir().mkpath(folder);
    }
    QFile log(QDir(folder).filePath(QStringLiteral("TraceIDE.log")));
    if (log.open(QIODevice::Append) && log.write(bytes) == bytes.size() && log.flush()) {
      return log.fileName();
    }
  }
  return {};
}

void ReportUnhandledException(const QString& programFolder) {
  const Caught caught = CurrentCaught();
  QStringList entries{QStringLiteral("Unhandled Exception - ") + caught.text,
                      QStringLiteral("Stack Trace")};
  for (const TraceFrame& frame : SymboliseTrace(TraceOf(caught))) {
    entries << FormatTraceFrame(frame);
  }
  AppendTraceLog(programFolder, entries);
  platform::Ui::Current().Message(caught.text, platform::Ui::MessageKind::Error);
}

}  // namespace shell

namespace __cxxabiv1 {

// The program's own definition comes before the C++ runtime's, so every throw of the process,
// including those inside the libraries, passes here while the thrower's stack is still whole.
extern "C" void __cxa_throw(void* object, std::type_info* type, void (*destroy)(void*)) {
  if (shell::g_recording.load(std::memory_order_relaxed)) {
    shell::RecordThrow(object, __builtin_return_address(0));
  }
  using Throw = void (*)(void*, std::type_info*, void (*)(void*));
  static const auto next = reinterpret_cast<Throw>(dlsym(RTLD_NEXT, "__cxa_throw"));
  next(object, type, destroy);
  __builtin_unreachable();
}

}  // namespace __cxxabiv1
