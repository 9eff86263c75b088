#include "model/Project.h"
#include "script/Code_Check.h"
#include "script/Code_Generator.h"
#include "script/Script_Names.h"

#include <benchmark/benchmark.h>
#include <lua.hpp>

#include <time.h>

#include <map>
#include <memory>
#include <string>

namespace {

namespace generator = script::code_generator;

constexpr std::uint32_t kSeed = 20250611;
// A large game's worth of names, so that every identifier's lookup is a realistic one.
constexpr int kResources = 4000;
constexpr int kScripts = 300;

struct TProject {
  model::CProject project;
  generator::RNames names = generator::MakeNames(kResources, kScripts);
  script::CProjectNames lookups{project};

  TProject() { generator::FillProject(project, names); }
};

TProject& Project() {
  static TProject project;
  return project;
}

// One program per size for the whole run, so both languages check the same text.
const generator::RProgram& Program(int lines) {
  static std::map<int, generator::RProgram> programs;
  auto found = programs.find(lines);
  if (found == programs.end()) {
    found =
        programs.emplace(lines, generator::GenerateProgram(kSeed, lines, Project().names)).first;
  }
  return found->second;
}

// One state for every chunk: what a host that compiles many scripts does.
lua_State* Lua() {
  static const std::unique_ptr<lua_State, decltype(&lua_close)> state(luaL_newstate(), lua_close);
  return state.get();
}

// Compiles the chunk and drops it (or its error); the error, empty when it compiled.
std::string LoadLua(const std::string& text) {
  lua_State* lua = Lua();
  const int status = luaL_loadbufferx(lua, text.data(), text.size(), "chunk", "t");
  std::string error;
  if (status != LUA_OK) {
    const char* message = lua_tostring(lua, -1);
    error = message != nullptr ? message : "error " + std::to_string(status);
  }
  lua_pop(lua, 1);
  return error;
}

// The thread's processor time: the machine may be busy with other work, and Google Benchmark's
// rates count processor time too.
double CpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Both languages must accept the program before either is timed; false after skipping.
bool Accepted(benchmark::State& state, const generator::RProgram& program) {
  if (!script::CheckCode(program.ours, Project().lookups)) {
    const script::RCodeError& error = script::LastCodeError();
    state.SkipWithError(("our checker rejects the program at line " + std::to_string(error.line) +
                         " column " + std::to_string(error.column) + ": " +
                         error.message.toStdString())
                            .c_str());
    return false;
  }
  if (const std::string error = LoadLua(program.lua); !error.empty()) {
    state.SkipWithError(("Lua rejects the program: " + error).c_str());
    return false;
  }
  return true;
}

// Lua's lines per second of processor time on the program of each size. The Lua benchmark,
// registered first, leaves its own figure here, so that "vs_lua" divides by the rate printed
// above it; run alone, ours measures Lua once before its timing starts.
std::map<int, double>& LuaRates() {
  static std::map<int, double> rates;
  return rates;
}

double LuaLinesPerSecond(int lines) {
  if (const auto found = LuaRates().find(lines); found != LuaRates().end()) {
    return found->second;
  }
  const std::string& text = Program(lines).lua;
  int loads = 0;
  const double start = CpuSeconds();
  double elapsed = 0;
  while (loads < 5 || elapsed < 0.5) {
    benchmark::DoNotOptimize(LoadLua(text));
    ++loads;
    elapsed = CpuSeconds() - start;
  }
  return LuaRates()[lines] = static_cast<double>(lines) * loads / elapsed;
}

void SetLinesPerSecond(benchmark::State& state, int lines) {
  state.counters["lines_per_s"] =
      benchmark::Counter(static_cast<double>(lines) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
}

void BM_CodeCheckLua(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const generator::RProgram& program = Program(lines);
  if (!Accepted(state, program)) {
    return;
  }
  lua_State* lua = Lua();
  const double start = CpuSeconds();
  for (auto _ : state) {
    const int status = luaL_loadbufferx(lua, program.lua.data(), program.lua.size(), "chunk", "t");
    benchmark::DoNotOptimize(status);
    lua_pop(lua, 1);
  }
  const double elapsed = CpuSeconds() - start;
  SetLinesPerSecond(state, lines);
  LuaRates()[lines] =
      static_cast<double>(lines) * static_cast<double>(state.iterations()) / elapsed;
}
BENCHMARK(BM_CodeCheckLua)->Arg(5000)->Arg(100000)->Unit(benchmark::kMillisecond);

// Ours over a project of a few thousand names; "vs_lua" is our lines per second divided by
// Lua's on the same program (above 1: faster than Lua).
void BM_CodeCheckOurs(benchmark::State& state) {
  const int lines = static_cast<int>(state.range(0));
  const generator::RProgram& program = Program(lines);
  if (!Accepted(state, program)) {
    return;
  }
  const double lua = LuaLinesPerSecond(lines);
  const script::CProjectNames& names = Project().lookups;
  const double start = CpuSeconds();
  for (auto _ : state) {
    benchmark::DoNotOptimize(script::CheckCode(program.ours, names));
  }
  const double elapsed = CpuSeconds() - start;
  SetLinesPerSecond(state, lines);
  state.counters["vs_lua"] =
      static_cast<double>(lines) * static_cast<double>(state.iterations()) / elapsed / lua;
}
BENCHMARK(BM_CodeCheckOurs)->Arg(5000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
