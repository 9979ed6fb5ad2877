#pragma once
// vorn-cli's command table. Each command lives in its own cmd_<name>.cpp and registers
// itself with a static VORN_CLI_COMMAND object, so adding a command touches no other file.

#include <string>
#include <vector>

#include "cli/cli_options.h"

namespace vorn::cli {

// Returns the exit status: 0 success, 1 failed operation (message on stderr), 2 bad usage.
// Throwing std::exception counts as a failed operation; its text is printed.
using CommandFn = int (*)(const GlobalOptions& global, const std::vector<std::string>& args);

struct Command {
  const char* name;
  const char* synopsis;  // one line for the usage text, e.g. "mls --out FILE [...]"
  CommandFn run;
};

std::vector<Command>& CommandTable();

struct CommandRegistration {
  explicit CommandRegistration(Command c) { CommandTable().push_back(c); }
};

// Bad usage inside a command: throw this; main prints it with the usage and exits with 2.
struct UsageError {
  std::string message;
};

}  // namespace vorn::cli
