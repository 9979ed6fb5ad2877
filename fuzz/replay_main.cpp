// A main for the harnesses where libFuzzer is not at hand (a GCC sanitizer build): it runs
// each file named on the command line, or each file in a named folder, through the harness
// once. Options in libFuzzer's spelling are accepted so that `fuzz/replay` drives both
// kinds of harness; only -timeout=S has a meaning here (an input running longer than S
// seconds is a finding).

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include <unistd.h>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

const char* g_current = "";

void OnTimeout(int) {
  static const char kMsg[] = "replay: timeout on input ";
  (void)!write(STDERR_FILENO, kMsg, sizeof kMsg - 1);
  (void)!write(STDERR_FILENO, g_current, std::strlen(g_current));
  (void)!write(STDERR_FILENO, "\n", 1);
  std::_Exit(70);
}

bool RunOne(const std::filesystem::path& file, unsigned timeout) {
  std::ifstream in(file, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "replay: cannot read %s\n", file.c_str());
    return false;
  }
  const std::vector<char> bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
  const std::string name = file.string();
  g_current = name.c_str();
  alarm(timeout);
  // A copy of exactly the input's length, so that reading one byte past it is caught.
  std::vector<std::uint8_t> data(bytes.begin(), bytes.end());
  LLVMFuzzerTestOneInput(data.empty() ? nullptr : data.data(), data.size());
  alarm(0);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned timeout = 25;
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("-timeout=", 0) == 0) {
      timeout = static_cast<unsigned>(std::strtoul(arg.c_str() + 9, nullptr, 10));
    } else if (arg.rfind('-', 0) == 0) {
      continue;
    } else if (std::filesystem::is_directory(arg)) {
      for (const auto& e : std::filesystem::recursive_directory_iterator(arg)) {
        if (e.is_regular_file()) files.push_back(e.path());
      }
    } else {
      files.emplace_back(arg);
    }
  }
  std::signal(SIGALRM, OnTimeout);
  for (const auto& f : files) {
    if (!RunOne(f, timeout)) return 1;
  }
  std::printf("replay: %zu inputs\n", files.size());
  return 0;
}
