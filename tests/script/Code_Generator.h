#pragma once

// A test-only generator of random programs in the scripting language, each written a second time
// in Lua 5.4, line for line and with the same statements and expression nodes, so that the
// checker can be tried on code of any size and its speed set against a mature compiler's on the
// same text. The same seed, size and names always give the same texts: the random numbers come
// from std::mt19937, whose sequence the standard fixes, through a bounded draw of our own.
// Shared by the checker's tests and its benchmark.

#include "model/Project.h"
#include "model/Resource_List.h"
#include "script/Builtin_Names.h"

#include <QString>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace script::code_generator {

// The names a program uses besides the language's own: resources it reads as values and scripts
// it calls. FillProject makes them exist, so the checker sees them as the program means them.
struct RNames {
  // Resource kind and name.
  std::vector<std::pair<int, QString>> resources;
  std::vector<QString> scripts;
};

// One program in both languages; `lines` counts the lines of each (they are the same).
struct RProgram {
  QString ours;
  std::string lua;
  int lines = 0;
};

// The words of Lua that cannot name a variable.
inline constexpr std::array<std::string_view, 22> kLuaKeywords{
    "and",      "break",  "do",   "else", "elseif", "end",  "false", "for",
    "function", "goto",   "if",   "in",   "local",  "nil",  "not",   "or",
    "repeat",   "return", "then", "true", "until",  "while"};

// The words our tokenizer never reads as identifiers.
inline constexpr std::array<std::string_view, 26> kReservedWords{
    "begin",  "end",       "if",    "then",     "else", "while",  "do",     "for",  "until",
    "repeat", "exit",      "break", "continue", "with", "return", "switch", "case", "default",
    "var",    "globalvar", "and",   "or",       "not",  "xor",    "div",    "mod"};

namespace detail {

inline bool IsWordOf(std::string_view name, std::span<const std::string_view> words) {
  return std::find(words.begin(), words.end(), name) != words.end();
}

inline bool IsKeywordOfEither(std::string_view name) {
  return IsWordOf(name, kLuaKeywords) || IsWordOf(name, kReservedWords);
}

// What the generator draws from the language's tables, made once: the order is the tables', so
// the same seed picks the same names everywhere.
struct TTables {
  struct TFunction {
    std::string name;
    std::int32_t argcount;
  };
  std::vector<TFunction> functions;
  std::vector<std::string> constants;
  // Our own variable names: nothing built in, so they are variables wherever they stand.
  std::vector<std::string> variables;
  // What may follow ".": our names and the built-in variables.
  std::vector<std::string> members;
};

inline const TTables& Tables() {
  static const TTables tables = [] {
    const CBuiltinNames& builtin = BuiltinNames();
    TTables t;
    for (std::int32_t i = 0; i < builtin.FunctionCount(); ++i) {
      const QString name = builtin.FunctionName(i);
      const std::int32_t count = builtin.FunctionArgCount(i);
      // Only a name's first entry is ever found, and more than 16 arguments are never accepted.
      if (builtin.FindFunction(name) == i && count <= 16 &&
          !IsKeywordOfEither(name.toStdString())) {
        t.functions.push_back({name.toStdString(), count});
      }
    }
    for (std::int32_t i = 0; i < builtin.ConstantCount(); ++i) {
      const std::string name = builtin.ConstantName(i).toStdString();
      if (!IsKeywordOfEither(name)) {
        t.constants.push_back(name);
      }
    }
    const auto builtIn = [&](const QString& name) {
      return builtin.IsBuiltinFunction(name) || builtin.IsGlobalVariable(name) ||
             builtin.IsLocalVariable(name) || builtin.IsBuiltinConstant(name) ||
             builtin.IsKeyword(name);
    };
    static constexpr const char* kStems[] = {
        "hp",     "ammo",  "target", "count", "tmp",   "dir_to", "spd",  "goal", "tick",  "flag",
        "best",   "total", "ang",    "pos",   "step",  "idx",    "row",  "col",  "len",   "sum",
        "acc",    "gap",   "hit",    "mode",  "phase", "wave",   "base", "mult", "bonus", "delay",
        "cool",   "range", "dist",   "dx",    "dy",    "slot",   "item", "cost", "gold",  "mana",
        "shield", "combo", "streak", "lane",  "i",     "j",      "k",    "n"};
    static constexpr const char* kSuffixes[] = {"", "_a", "_b", "2", "_max", "_old"};
    for (const char* suffix : kSuffixes) {
      for (const char* stem : kStems) {
        const std::string name = std::string(stem) + suffix;
        if (!builtIn(QString::fromStdString(name)) && !IsKeywordOfEither(name)) {
          t.variables.push_back(name);
        }
      }
    }
    t.members = t.variables;
    const auto addMember = [&](const QString& name) {
      if (!builtin.IsBuiltinConstant(name) && !builtin.IsBuiltinFunction(name) &&
          !IsKeywordOfEither(name.toStdString())) {
        t.members.push_back(name.toStdString());
      }
    };
    for (std::int32_t i = 0; i < builtin.LocalVariableCount(); ++i) {
      addMember(builtin.LocalVariableName(i));
    }
    for (std::int32_t i = 0; i < builtin.GlobalVariableCount(); ++i) {
      addMember(builtin.GlobalVariableName(i));
    }
    return t;
  }();
  return tables;
}

inline constexpr const char* kWords[] = {
    "start", "again", "level", "enemy", "player", "score", "bonus", "the",  "wall",  "door",
    "open",  "close", "fast",  "slow",  "note",   "check", "later", "fix",  "this",  "moves",
    "left",  "right", "up",    "down",  "game",   "over",  "ready", "go",   "wait",  "boss",
    "coin",  "jump",  "shot",  "hurt",  "heal",   "spawn", "timer", "menu", "pause", "tile"};

// One side of an expression in each language; a simple one needs no parentheses as an operand.
struct TText {
  std::string ours;
  std::string lua;
  bool simple = true;
};

struct TOperator {
  const char* ours;
  const char* lua;
  int weight;
};

inline constexpr TOperator kArithmetic[] = {{"+", "+", 10},  {"-", "-", 8},    {"*", "*", 7},
                                            {"/", "/", 4},   {"div", "//", 2}, {"mod", "%", 2},
                                            {"|", "|", 1},   {"&", "&", 1},    {"^", "~", 1},
                                            {"<<", "<<", 1}, {">>", ">>", 1}};
inline constexpr TOperator kComparison[] = {{"<", "<", 4},   {"<=", "<=", 2}, {"==", "==", 4},
                                            {"=", "==", 1},  {"!=", "~=", 2}, {"<>", "~=", 1},
                                            {">=", ">=", 2}, {">", ">", 4}};
inline constexpr TOperator kLogical[] = {{"&&", "and", 3}, {"and", "and", 2}, {"||", "or", 3},
                                         {"or", "or", 2},  {"^^", "~", 1},    {"xor", "~", 1}};
// Compound assignments with the binary operator Lua spells them out with ("" for plain ones).
inline constexpr TOperator kAssignments[] = {{"=", "", 55},  {":=", "", 4},  {"+=", "+", 15},
                                             {"-=", "-", 8}, {"*=", "*", 5}, {"/=", "/", 4},
                                             {"|=", "|", 2}, {"&=", "&", 2}, {"^=", "~", 2}};

}  // namespace detail

// Names for `resources` resources spread over six kinds, and `scripts` scripts; none is a
// built-in name.
inline RNames MakeNames(int resources, int scripts) {
  static constexpr std::pair<int, const char*> kKinds[] = {
      {model::kKindSprites, "spr_"}, {model::kKindSounds, "snd_"}, {model::kKindBackgrounds, "bg_"},
      {model::kKindPaths, "pth_"},   {model::kKindFonts, "fnt_"},  {model::kKindRooms, "rm_"}};
  const auto free = [](const QString& name) {
    const CBuiltinNames& builtin = BuiltinNames();
    return !builtin.IsBuiltinFunction(name) && !builtin.IsBuiltinConstant(name) &&
           !builtin.IsGlobalVariable(name) && !builtin.IsLocalVariable(name);
  };
  constexpr int kWordCount = static_cast<int>(std::size(detail::kWords));
  RNames names;
  for (int i = 0; static_cast<int>(names.resources.size()) < resources; ++i) {
    const auto& [kind, prefix] = kKinds[static_cast<std::size_t>(i) % std::size(kKinds)];
    const QString name =
        QStringLiteral("%1%2_%3")
            .arg(QLatin1String(prefix), QLatin1String(detail::kWords[i % kWordCount]))
            .arg(i);
    if (free(name)) {
      names.resources.emplace_back(kind, name);
    }
  }
  for (int i = 0; static_cast<int>(names.scripts.size()) < scripts; ++i) {
    const QString name =
        QStringLiteral("scr_%1_%2").arg(QLatin1String(detail::kWords[i % kWordCount])).arg(i);
    if (free(name)) {
      names.scripts.push_back(name);
    }
  }
  return names;
}

// Adds the named resources and scripts to the project.
inline void FillProject(model::CProject& project, const RNames& names) {
  for (const auto& [kind, name] : names.resources) {
    model::CResourceList& list = *project.List(kind);
    list.SetName(list.Add(), name);
  }
  for (const QString& name : names.scripts) {
    project.scripts.SetName(project.scripts.Add(), name);
  }
}

class CGenerator {
 public:
  CGenerator(std::uint32_t seed, const RNames& names) : m_random(seed) {
    for (const auto& [kind, name] : names.resources) {
      m_resources.push_back(name.toStdString());
    }
    for (const QString& name : names.scripts) {
      m_scripts.push_back(name.toStdString());
    }
  }

  // A program of exactly `lines` lines (at least one). Once per generator.
  RProgram Program(int lines) {
    lines = std::max(lines, 1);
    int topLocals = kTopLocals;
    Body(TBlock{0, -1, false, &topLocals}, lines);
    RProgram program;
    std::string ours;
    for (std::size_t i = 0; i < m_ours.size(); ++i) {
      ours += m_ours[i];
      program.lua += m_lua[i];
      if (i + 1 < m_ours.size()) {
        ours += '\n';
        program.lua += '\n';
      }
    }
    program.ours = QString::fromLatin1(ours);
    program.lines = static_cast<int>(m_ours.size());
    return program;
  }

 private:
  using TText = detail::TText;

  // Statement nesting; a switch's cases count two levels.
  static constexpr int kMaxDepth = 4;
  // Lua keeps at most 200 locals of a function alive; the program's top level declares this many
  // at most, a nested block a few.
  static constexpr int kTopLocals = 100;
  static constexpr int kBlockLocals = 6;

  struct TBlock {
    int depth;
    // The innermost loop a "continue" here goes on with (index into m_loops), -1 for none.
    int loop;
    // Whether "break" here leaves a loop of both languages.
    bool breakable;
    // The locals this block may still declare; nullptr where it may not. Lua's goto may not jump
    // into a local's scope, so a loop body, whose end a "continue" jumps to, declares none.
    int* locals;
  };

  struct TLoop {
    int label;
    bool continued = false;
  };

  // A bounded draw of our own: the standard distributions differ between libraries.
  int Below(int n) { return static_cast<int>(m_random() % static_cast<std::uint32_t>(n)); }
  bool Percent(int p) { return Below(100) < p; }
  template <std::size_t N>
  const detail::TOperator& Pick(const detail::TOperator (&ops)[N]) {
    int total = 0;
    for (const detail::TOperator& op : ops) {
      total += op.weight;
    }
    int draw = Below(total);
    for (const detail::TOperator& op : ops) {
      if (draw < op.weight) {
        return op;
      }
      draw -= op.weight;
    }
    return ops[0];
  }
  template <typename T>
  const T& OneOf(const std::vector<T>& items) {
    return items[static_cast<std::size_t>(Below(static_cast<int>(items.size())))];
  }

  std::string Words(int most) {
    std::string text = detail::kWords[Below(static_cast<int>(std::size(detail::kWords)))];
    for (int n = Below(most); n > 0; --n) {
      text += ' ';
      text += detail::kWords[Below(static_cast<int>(std::size(detail::kWords)))];
    }
    return text;
  }

  static std::string Operand(const TText& text, bool lua) {
    const std::string& side = lua ? text.lua : text.ours;
    return text.simple ? side : "(" + side + ")";
  }

  // ---- Expressions ----

  TText Number() {
    const int kind = Below(10);
    if (kind < 6) {
      const std::string digits = std::to_string(Percent(90) ? Below(1000) : Below(100000));
      return {digits, digits};
    }
    if (kind < 9) {
      std::string digits = kind == 8 ? "" : std::to_string(Below(100));
      digits += "." + std::to_string(Below(100));
      return {digits, digits};
    }
    static constexpr char kHex[] = "0123456789ABCDEFabcdef";
    std::string digits;
    for (int n = 1 + Below(4); n > 0; --n) {
      digits += kHex[Below(22)];
    }
    return {"$" + digits, "0x" + digits};
  }

  TText String() {
    std::string words = Words(3);
    if (Percent(15)) {
      words += Percent(50) ? " 'quoted'" : " \"quoted\"";
    }
    // A quote of the other kind inside is fine in both languages.
    const char quote = words.find('\'') != std::string::npos  ? '"'
                       : words.find('"') != std::string::npos ? '\''
                       : Percent(50)                          ? '"'
                                                              : '\'';
    const std::string text = quote + words + quote;
    return {text, text};
  }

  TText Value() {
    const std::string& name =
        m_resources.empty() || Percent(40) ? OneOf(detail::Tables().constants) : OneOf(m_resources);
    return {name, name};
  }

  // `a[i]`, `a[i, j]` (Lua `a[i][j]`). An index is one level below its variable, and variables
  // below -1 take none, so indexes inside indexes end.
  void Index(TText& to, int depth) {
    const TText first = Expression(std::min(depth, 1) - 1);
    to.ours += "[" + first.ours;
    to.lua += "[" + first.lua + "]";
    if (Percent(25)) {
      const TText second = Expression(std::min(depth, 1) - 1);
      to.ours += ", " + second.ours;
      to.lua += "[" + second.lua + "]";
    }
    to.ours += "]";
  }

  // A variable, maybe indexed, maybe a member of an instance, of global, or of another variable.
  TText Reference(int depth) {
    const detail::TTables& tables = detail::Tables();
    const int kind = Below(depth >= -1 ? 100 : 50);
    TText ref;
    if (kind < 50) {
      ref.ours = ref.lua = OneOf(tables.variables);
      return ref;
    }
    if (kind < 70) {
      ref.ours = ref.lua = OneOf(tables.variables);
      Index(ref, depth);
      return ref;
    }
    const int base = Below(100);
    if (base < 35) {
      ref.ours = ref.lua = OneOf(tables.variables);
      if (depth >= -1 && Percent(20)) {
        Index(ref, depth);
      }
    } else if (base < 60) {
      ref.ours = ref.lua = Percent(50) ? "other" : "self";
    } else if (base < 85) {
      ref.ours = ref.lua = "global";
    } else if (!m_resources.empty()) {
      ref.ours = ref.lua = OneOf(m_resources);
    } else {
      ref.ours = ref.lua = "other";
    }
    for (int n = Percent(15) ? 2 : 1; n > 0; --n) {
      const std::string& member = OneOf(tables.members);
      ref.ours += "." + member;
      ref.lua += "." + member;
    }
    if (depth >= -1 && Percent(15)) {
      Index(ref, depth);
    }
    return ref;
  }

  TText Call(int depth) {
    std::string name;
    int count = 0;
    if (!m_scripts.empty() && Percent(12)) {
      name = OneOf(m_scripts);
      count = Below(5);
    } else {
      // Code calls the few-argument functions far more often than the table's share of them.
      const detail::TTables::TFunction* function = &OneOf(detail::Tables().functions);
      for (int retry = 0; retry < 2 && function->argcount > 4; ++retry) {
        function = &OneOf(detail::Tables().functions);
      }
      name = function->name;
      count = function->argcount < 0 ? 1 + Below(4) : function->argcount;
    }
    TText call{name + "(", name + "("};
    for (int i = 0; i < count; ++i) {
      // Long argument lists get plain arguments, as such calls are written.
      const TText argument = Expression(count > 4 ? -1 : depth - 1);
      if (i > 0) {
        call.ours += ", ";
        call.lua += ", ";
      }
      call.ours += argument.ours;
      call.lua += argument.lua;
    }
    call.ours += ")";
    call.lua += ")";
    return call;
  }

  // A number, string, value, variable or (from depth 0 on) a call.
  TText Leaf(int depth) {
    const int kind = Below(depth >= 0 ? 100 : 83);
    if (kind < 30) {
      return Number();
    }
    if (kind < 60) {
      return Reference(depth);
    }
    if (kind < 75) {
      return Value();
    }
    if (kind < 83) {
      return String();
    }
    return Call(depth);
  }

  TText Binary(int depth, const detail::TOperator& op) {
    const bool leftDeeper = Percent(50);
    const TText left = Expression(leftDeeper ? depth - 1 : Below(depth));
    const TText right = Expression(leftDeeper ? Below(depth) : depth - 1);
    return {Operand(left, false) + " " + op.ours + " " + Operand(right, false),
            Operand(left, true) + " " + op.lua + " " + Operand(right, true), false};
  }

  TText Unary(int depth) {
    const TText operand = Expression(depth - 1);
    const std::string ours = Operand(operand, false);
    const std::string lua = Operand(operand, true);
    switch (Below(11)) {
      case 0:
      case 1:
      case 2:
        return {"!" + ours, "not " + lua, false};
      case 3:
      case 4:
        return {"not " + ours, "not " + lua, false};
      case 5:
      case 6:
      case 7:
      case 8:
        return {"-" + ours, "-" + lua, false};
      case 9:
        return {"~" + ours, "~" + lua, false};
      default:
        // Lua has no unary plus.
        return {"+" + ours, lua, false};
    }
  }

  TText Expression(int depth) {
    if (depth <= 0) {
      return Leaf(depth);
    }
    const int kind = Below(100);
    if (kind < 40) {
      return Binary(depth, Pick(detail::kArithmetic));
    }
    if (kind < 55) {
      return Binary(depth, Pick(detail::kComparison));
    }
    if (kind < 62) {
      return Binary(depth, Pick(detail::kLogical));
    }
    if (kind < 72) {
      return Unary(depth);
    }
    return Leaf(depth);
  }

  // Mostly small, now and then a long one.
  int ExpressionDepth() {
    const int draw = Below(100);
    return draw < 45 ? 0 : draw < 80 ? 1 : draw < 95 ? 2 : 3;
  }

  // A comparison, a logical combination of two, or any expression.
  TText Condition() {
    const int kind = Below(100);
    if (kind < 55) {
      return Binary(1 + Below(2), Pick(detail::kComparison));
    }
    if (kind < 75) {
      const TText left = Binary(1, Pick(detail::kComparison));
      const TText right = Binary(1, Pick(detail::kComparison));
      const detail::TOperator& op = Pick(detail::kLogical);
      return {Operand(left, false) + " " + op.ours + " " + Operand(right, false),
              Operand(left, true) + " " + op.lua + " " + Operand(right, true), false};
    }
    return Expression(ExpressionDepth());
  }

  // The condition after "if", "while", "repeat": in parentheses mostly, bare now and then.
  std::string Bare(const TText& condition) {
    return Percent(75) ? "(" + condition.ours + ")" : condition.ours;
  }

  // ---- Statements on one line ----

  TText Assignment() {
    const TText target = Reference(1);
    const detail::TOperator& op = Pick(detail::kAssignments);
    const TText value = Expression(ExpressionDepth());
    if (*op.lua == '\0') {
      return {target.ours + " " + op.ours + " " + value.ours, target.lua + " = " + value.lua};
    }
    return {target.ours + " " + op.ours + " " + value.ours,
            target.lua + " = " + target.lua + " " + op.lua + " (" + value.lua + ")"};
  }

  TText Simple() { return Percent(70) ? Assignment() : Call(1 + Below(2)); }

  // A counting loop's three parts over one variable: Lua runs the first before its loop and the
  // last at the end of the body.
  struct TForParts {
    TText init;
    TText condition;
    TText step;
  };
  TForParts ForParts() {
    const std::string& counter = OneOf(detail::Tables().variables);
    const TText start = Leaf(-1);
    const TText limit = Expression(Below(2));
    const detail::TOperator& compare = Pick(detail::kComparison);
    const std::string amount = std::to_string(1 + Below(3));
    TForParts parts;
    parts.init = {counter + (Percent(80) ? " = " : " := ") + start.ours,
                  counter + " = " + start.lua};
    parts.condition = {counter + " " + compare.ours + " " + Operand(limit, false),
                       counter + " " + compare.lua + " " + Operand(limit, true)};
    const bool up = Percent(80);
    parts.step = {counter + (up ? " += " : " -= ") + amount,
                  counter + " = " + counter + (up ? " + (" : " - (") + amount + ")"};
    return parts;
  }

  std::string ForHeader(const TForParts& parts) {
    // The semicolons are optional.
    const char* separator = Percent(90) ? "; " : " ";
    return "for (" + parts.init.ours + separator + parts.condition.ours + separator +
           parts.step.ours + ")";
  }

  // A whole statement on one line; `block` says which words may appear here.
  TText SimpleStatement(const TBlock& block) {
    const int kind = Below(100);
    if (kind < 64) {
      return Assignment();
    }
    if (kind < 82) {
      return Call(1 + Below(2));
    }
    if (kind < 90) {
      return block.depth < kMaxDepth ? OneLineControl() : Assignment();
    }
    if (kind < 93) {
      if (block.locals == nullptr || *block.locals == 0) {
        return Assignment();
      }
      const int count = std::min(1 + Below(3), *block.locals);
      *block.locals -= count;
      TText names{"var ", "local "};
      AppendNames(names, count);
      // Without the ";" a variable at the start of the next statement would be declared too.
      names.ours += ";";
      return names;
    }
    if (kind < 94) {
      const int count = 1 + Below(2);
      TText names{"globalvar ", ""};
      AppendNames(names, count);
      names.ours += ";";
      names.lua += count == 1 ? " = nil" : " = nil, nil";
      return names;
    }
    if (kind < 96) {
      return block.breakable ? TText{"break", "break"} : Assignment();
    }
    if (kind < 98) {
      if (block.loop < 0) {
        return Assignment();
      }
      TLoop& loop = m_loops[static_cast<std::size_t>(block.loop)];
      loop.continued = true;
      return {"continue", "goto " + Label(loop)};
    }
    if (kind < 99) {
      return {"exit", "do return end"};
    }
    // Lua's return must end its block.
    const TText value = Expression(ExpressionDepth());
    return {"return " + value.ours, "do return " + value.lua + " end"};
  }

  void AppendNames(TText& to, int count) {
    for (int i = 0; i < count; ++i) {
      const std::string& name = OneOf(detail::Tables().variables);
      to.ours += (i > 0 ? ", " : "") + name;
      to.lua += (i > 0 ? ", " : "") + name;
    }
  }

  TText OneLineControl() {
    const TText body = Simple();
    switch (Below(6)) {
      case 0: {
        const TText condition = Condition();
        return {"if " + Bare(condition) + (Percent(30) ? " then " : " ") + body.ours,
                "if " + condition.lua + " then " + body.lua + " end"};
      }
      case 1: {
        const TText condition = Condition();
        const TText otherwise = Simple();
        return {"if " + Bare(condition) + " " + body.ours + (Percent(50) ? "; else " : " else ") +
                    otherwise.ours,
                "if " + condition.lua + " then " + body.lua + " else " + otherwise.lua + " end"};
      }
      case 2: {
        const TText condition = Condition();
        return {"while " + Bare(condition) + (Percent(30) ? " do " : " ") + body.ours,
                "while " + condition.lua + " do " + body.lua + " end"};
      }
      case 3: {
        const TText subject = WithSubject();
        return {"with (" + subject.ours + ") " + body.ours, "do " + body.lua + " end"};
      }
      case 4: {
        const TText count = Expression(Below(2));
        return {"repeat " + Bare(count) + " " + body.ours,
                "for _ = 1, " + count.lua + " do " + body.lua + " end"};
      }
      default: {
        const TForParts parts = ForParts();
        return {ForHeader(parts) + " " + body.ours, parts.init.lua + " while " +
                                                        parts.condition.lua + " do " + body.lua +
                                                        " " + parts.step.lua + " end"};
      }
    }
  }

  TText WithSubject() {
    const int kind = Below(100);
    if (kind < 30) {
      return {"other", "other"};
    }
    if (kind < 40) {
      return {"all", "all"};
    }
    if (kind < 70 && !m_resources.empty()) {
      const std::string& name = OneOf(m_resources);
      return {name, name};
    }
    return Reference(0);
  }

  // ---- Lines and blocks ----

  void Line(int depth, std::string ours, std::string lua) {
    const std::string indent(static_cast<std::size_t>(depth) * 2, ' ');
    if (Percent(6)) {
      const std::string words = Words(4);
      ours += " // " + words;
      lua += " -- " + words;
    }
    m_ours.push_back(indent + ours);
    m_lua.push_back(indent + lua);
  }

  std::string Label(const TLoop& loop) { return "continue_" + std::to_string(loop.label); }

  // Statements of exactly `lines` lines.
  void Body(const TBlock& block, int lines) {
    while (lines > 0) {
      lines -= Statement(block, lines);
    }
  }

  // One statement of at most `budget` lines; gives the lines it took.
  int Statement(const TBlock& block, int budget) {
    const bool first = m_ours.empty();
    if (block.depth < kMaxDepth && budget >= 3 && Percent(block.depth == 0 ? 22 : 15)) {
      return Compound(block, budget, first);
    }
    TText statement = SimpleStatement(block);
    if (Percent(3)) {
      const std::string words = Words(2);
      statement.ours = "/* " + words + " */ " + statement.ours;
      statement.lua = "--[[ " + words + " ]] " + statement.lua;
    }
    if (statement.ours.back() != ';' && Percent(70)) {
      statement.ours += ";";
      statement.lua += ";";
    }
    Line(block.depth, statement.ours, statement.lua);
    return 1;
  }

  // The lines of a body inside a compound statement of at most `budget` lines, `frame` of which
  // are its own (header, close, ...).
  int BodyLines(int depth, int budget, int frame) {
    static constexpr int kMost[] = {10, 6, 4, 3, 2};
    const int most = std::min(budget - frame, kMost[std::min(depth, kMaxDepth)]);
    return 1 + Below(most);
  }

  // A loop's body: "break" and "continue" belong to the loop; its Lua end gets the label a
  // "continue" jumps to.
  int LoopBody(const TBlock& block, int lines) {
    m_loops.push_back(TLoop{m_nextLabel++});
    const int index = static_cast<int>(m_loops.size()) - 1;
    Body(TBlock{block.depth + 1, index, true, nullptr}, lines);
    return index;
  }
  std::string ClosingLabel(int loop) {
    const TLoop done = m_loops[static_cast<std::size_t>(loop)];
    m_loops.pop_back();
    return done.continued ? "::" + Label(done) + ":: " : "";
  }

  int Compound(const TBlock& block, int budget, bool first) {
    const bool words = Percent(15);
    const std::string open = words ? "begin" : "{";
    const std::string close = words ? "end" : "}";
    const int d = block.depth;
    int locals = kBlockLocals;
    // Blocks that are no loop body inherit what break and continue mean.
    const TBlock inner{d + 1, block.loop, block.breakable, &locals};
    // A program that starts with a block must end with it, so it starts with no switch or block.
    const int kind = Below(first ? 87 : 100);
    if (kind < 30) {
      // if, maybe with else or a chain of else ifs.
      const TText condition = Condition();
      Line(d, "if " + Bare(condition) + (Percent(25) ? " then " : " ") + open,
           "if " + condition.lua + " then");
      int used = 2;
      int lines = BodyLines(d, budget, 2);
      Body(inner, lines);
      used += lines;
      while (budget - used >= 2 && Percent(35)) {
        if (Percent(40)) {
          const TText next = Condition();
          Line(d, close + " else if " + Bare(next) + " " + open, "elseif " + next.lua + " then");
        } else {
          Line(d, close + " else " + open, "else");
          lines = BodyLines(d, budget - used, 1);
          Body(inner, lines);
          used += 1 + lines;
          break;
        }
        lines = BodyLines(d, budget - used, 1);
        Body(inner, lines);
        used += 1 + lines;
      }
      Line(d, close, "end");
      return used;
    }
    if (kind < 45) {
      const TText condition = Condition();
      Line(d, "while " + Bare(condition) + (Percent(25) ? " do " : " ") + open,
           "while " + condition.lua + " do");
      const int lines = BodyLines(d, budget, 2);
      const int loop = LoopBody(block, lines);
      Line(d, close, ClosingLabel(loop) + "end");
      return 2 + lines;
    }
    if (kind < 53) {
      Line(d, "do " + open, "repeat");
      const int lines = BodyLines(d, budget, 2);
      const int loop = LoopBody(block, lines);
      const TText condition = Condition();
      Line(d, close + " until " + Bare(condition) + (Percent(60) ? ";" : ""),
           ClosingLabel(loop) + "until " + condition.lua);
      return 2 + lines;
    }
    if (kind < 70) {
      const TForParts parts = ForParts();
      Line(d, ForHeader(parts) + " " + open,
           parts.init.lua + " while " + parts.condition.lua + " do");
      const int lines = BodyLines(d, budget, 2);
      const int loop = LoopBody(block, lines);
      Line(d, close, ClosingLabel(loop) + parts.step.lua + " end");
      return 2 + lines;
    }
    if (kind < 77) {
      const TText count = Expression(Below(2));
      Line(d, "repeat " + Bare(count) + " " + open, "for _ = 1, " + count.lua + " do");
      const int lines = BodyLines(d, budget, 2);
      const int loop = LoopBody(block, lines);
      Line(d, close, ClosingLabel(loop) + "end");
      return 2 + lines;
    }
    if (kind < 87) {
      // A loop of ours over instances, a plain block to Lua: neither "break" nor "continue"
      // would mean the same in both.
      const TText subject = WithSubject();
      Line(d, "with (" + subject.ours + ")" + (Percent(20) ? " do " : " ") + open, "do");
      const int lines = BodyLines(d, budget, 2);
      Body(TBlock{d + 1, -1, false, &locals}, lines);
      Line(d, close, "end");
      return 2 + lines;
    }
    if (kind < 97 && budget >= 5 && d + 2 <= kMaxDepth) {
      return Switch(block, budget, open, close);
    }
    Line(d, open, "do");
    const int lines = BodyLines(d, budget, 2);
    Body(inner, lines);
    Line(d, close, "end");
    return 2 + lines;
  }

  // Each case ends with its own "break"; to Lua the cases are an if/elseif chain comparing the
  // subject again each time.
  int Switch(const TBlock& block, int budget, const std::string& open, const std::string& close) {
    const int d = block.depth;
    const TText subject = Percent(70) ? Reference(1) : Expression(1);
    Line(d, "switch " + Bare(subject) + " " + open, "do");
    // The cases' lines: 2 + body each, the default's 1 + body.
    int left = 3 + Below(std::min(budget - 2, 12) - 2);
    const int used = 2 + left;
    int locals = kBlockLocals;
    // "break" in a case leaves the switch, which Lua has not: only the cases' own are written.
    const TBlock caseBlock{d + 2, block.loop, false, &locals};
    bool firstCase = true;
    while (left > 0) {
      if (!firstCase && (left <= 2 || Percent(20))) {
        Line(d + 1, "default:", "else");
        Body(caseBlock, left - 1);
        break;
      }
      int lines = 1 + Below(std::min(left - 2, 4));
      if (left - 2 - lines == 1) {
        ++lines;
      }
      const TText value = Percent(50) ? Number() : Percent(60) ? Value() : String();
      Line(d + 1, "case " + value.ours + ":",
           std::string(firstCase ? "if " : "elseif ") + Operand(subject, true) +
               " == " + value.lua + " then");
      Body(caseBlock, lines);
      Line(d + 2, "break;", ";");
      left -= 2 + lines;
      firstCase = false;
    }
    Line(d, close, "end end");
    return used;
  }

  std::mt19937 m_random;
  std::vector<std::string> m_resources;
  std::vector<std::string> m_scripts;
  std::vector<std::string> m_ours;
  std::vector<std::string> m_lua;
  std::vector<TLoop> m_loops;
  int m_nextLabel = 1;
};

inline RProgram GenerateProgram(std::uint32_t seed, int lines, const RNames& names) {
  return CGenerator(seed, names).Program(lines);
}

}  // namespace script::code_generator
