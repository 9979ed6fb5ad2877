#pragma once
// Parsing of vorn-cli's global options; each command parses its own options after them.

#include <string>
#include <vector>

namespace vorn::cli {

struct GlobalOptions {
  std::string home;     // --home DIR (data root)
  std::string backend;  // --backend none|sim|linux
  std::string dut;      // --dut DUT (virtual lab only)
};

const char* Usage();

// Takes the global options that stand before the command; the command and its own options
// are left in `rest`. Returns false with `error` set on bad usage.
bool ParseGlobalOptions(int argc, char** argv, GlobalOptions& out, std::vector<std::string>& rest,
                        std::string& error);

}  // namespace vorn::cli
