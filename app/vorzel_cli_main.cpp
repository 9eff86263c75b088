#include "BuildConfig.h"

#include <cstdio>
#include <cstring>

namespace {

void PrintUsage(std::FILE* to) {
  std::fputs(
      "usage: vorzel-cli COMMAND [ARGUMENTS]\n"
      "\n"
      "commands:\n"
      "  --version   print the version\n"
      "  --help      print this text\n",
      to);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
    std::printf("vorzel-cli %s\n", VORZEL_VERSION_TEXT);
    return 0;
  }
  if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
    PrintUsage(stdout);
    return 0;
  }
  PrintUsage(stderr);
  return 2;
}
