// A stand-in for an outside program, started by the tests.
//
// When VORZEL_RECORD_TO names a file, it writes there what it was started with: the number of
// arguments, each argument (its own name left out), the working folder and every environment
// entry, each followed by a NUL byte, so blanks, quotes and line breaks come through as they
// are. The file appears complete or not at all.
//
// Then it sleeps VORZEL_SLEEP_MS milliseconds when that is set, and acts as an editor on the
// file named by its first argument as VORZEL_EDIT says: "append" or "replace" with the text of
// VORZEL_EDIT_TEXT, "copy" the file VORZEL_EDIT_TEXT names over it, or "delete". Without
// VORZEL_EDIT it leaves the file alone.

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

std::string Variable(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

bool Record(const std::string& to, int argc, char** argv) {
  std::string record = std::to_string(argc - 1) + '\0';
  for (int i = 1; i < argc; ++i) {
    (record += argv[i]) += '\0';
  }
  (record += std::filesystem::current_path().string()) += '\0';
  for (char** entry = environ; *entry != nullptr; ++entry) {
    (record += *entry) += '\0';
  }
  const std::string partial = to + ".partial";
  {
    std::ofstream out(partial, std::ios::binary);
    out << record;
    if (!out) {
      return false;
    }
  }
  return std::rename(partial.c_str(), to.c_str()) == 0;
}

bool Edit(const std::string& action, const std::string& file) {
  if (action == "delete") {
    return std::remove(file.c_str()) == 0;
  }
  if (action == "copy") {
    std::ifstream in(Variable("VORZEL_EDIT_TEXT"), std::ios::binary);
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << in.rdbuf();
    return in && static_cast<bool>(out);
  }
  const auto mode = action == "append" ? std::ios::app : std::ios::trunc;
  std::ofstream out(file, std::ios::binary | mode);
  out << Variable("VORZEL_EDIT_TEXT");
  return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string recordTo = Variable("VORZEL_RECORD_TO");
  if (!recordTo.empty() && !Record(recordTo, argc, argv)) {
    return 1;
  }
  const std::string sleep = Variable("VORZEL_SLEEP_MS");
  if (!sleep.empty()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(std::stoi(sleep)));
  }
  const std::string action = Variable("VORZEL_EDIT");
  if (action.empty()) {
    return 0;
  }
  return argc > 1 && Edit(action, argv[1]) ? 0 : 1;
}
