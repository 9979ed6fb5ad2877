/*
 * Parses the command line in two stages. ParseGlobalOptions reads the leading global options up to
 * the first other argument and keeps the rest for the command. CommandArgs splits the command's
 * arguments into positional words, bare flags and options with values. Its getters convert the
 * values, and bad input on either path ends as an error string or a thrown UsageError.
 */
#include "cli/cli_options.h"

#include <algorithm>
#include <cstdlib>

#include "cli/commands.h"

namespace vorn::cli {

std::vector<Command>& CommandTable() {
  static std::vector<Command> table;
  return table;
}

std::string Usage() {
  std::string u =
      "usage: vorn-cli [--home DIR] [--backend none|sim|linux] [--device ALSA] "
      "[--interface board|generic] [--dut DUT] COMMAND [options]\ncommands:\n";
  // Sorts a copy, so the registered table keeps its own order.
  auto table = CommandTable();
  std::sort(table.begin(), table.end(),
            [](const Command& a, const Command& b) { return std::string(a.name) < b.name; });
  for (const auto& c : table) u += std::string("  ") + c.synopsis + "\n";
  u += "  help          this text (also: --help, and COMMAND --help)\n";
  return u;
}

bool ParseGlobalOptions(int argc, char** argv, GlobalOptions& out, std::vector<std::string>& rest,
                        std::string& error) {
  int i = 1;
  for (; i < argc; ++i) {
    const std::string a = argv[i];
    std::string* target = nullptr;
    if (a == "--home") target = &out.home;
    if (a == "--backend") target = &out.backend;
    if (a == "--dut") target = &out.dut;
    if (a == "--device") target = &out.device;
    if (a == "--interface") target = &out.interface;
    // The first argument that is no global option ends the scan, usually the command name. In
    // "--home A run --home B", the second --home goes to `rest`.
    if (!target) break;
    if (i + 1 >= argc) {
      error = "option " + a + " needs a value";
      return false;
    }
    *target = argv[++i];
  }
  // An empty backend means none was given and is allowed. A repeated option keeps its last value,
  // which is the one checked here.
  if (!out.backend.empty() && out.backend != "none" && out.backend != "sim" &&
      out.backend != "linux") {
    error = "unknown backend '" + out.backend + "' (use none, sim or linux)";
    return false;
  }
  for (; i < argc; ++i) rest.emplace_back(argv[i]);
  return true;
}

CommandArgs::CommandArgs(const std::vector<std::string>& args,
                         const std::vector<std::string>& known,
                         const std::vector<std::string>& flags) {
  auto contains = [](const std::vector<std::string>& v, const std::string& s) {
    return std::find(v.begin(), v.end(), s) != v.end();
  };
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    // `rfind` with position 0 tests only the prefix, so "-5" or "x" count as positional. A value
    // after a known option is taken as is, even when it starts with "--".
    if (a.rfind("--", 0) != 0) {
      positional_.push_back(a);
      continue;
    }
    const std::string key = a.substr(2);
    // Flags are checked before valued options, so a name in both lists takes no value.
    if (contains(flags, key)) {
      flags_set_.push_back(key);
      continue;
    }
    if (!contains(known, key)) throw UsageError{"unknown option " + a};
    if (i + 1 >= args.size()) throw UsageError{"option " + a + " needs a value"};
    // A repeated option keeps its last value.
    values_[key] = args[++i];
  }
}

std::optional<std::string> CommandArgs::Get(const std::string& key) const {
  auto it = values_.find(key);
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

std::string CommandArgs::Get(const std::string& key, const std::string& fallback) const {
  return Get(key).value_or(fallback);
}

std::string CommandArgs::Require(const std::string& key) const {
  auto v = Get(key);
  if (!v) throw UsageError{"option --" + key + " is required"};
  return *v;
}

std::optional<float> OutputLevelOption(const CommandArgs& a) {
  if (!a.Get("level")) return std::nullopt;
  const double level = a.Number("level", 0.0);
  // Written so that "nan" is refused as well.
  if (!(level >= -90.0 && level <= 12.0)) throw UsageError{"--level wants -90 ... +12 dBu"};
  return static_cast<float>(level);
}

double CommandArgs::Number(const std::string& key, double fallback) const {
  auto v = Get(key);
  if (!v) return fallback;
  char* end = nullptr;
  // Trailing text such as "12dB" leaves `end` short of the terminator and is refused. An empty
  // value is refused explicitly, because `strtod` leaves `end` at its terminator.
  const double d = std::strtod(v->c_str(), &end);
  if (v->empty() || *end != '\0')
    throw UsageError{"--" + key + " wants a number, not '" + *v + "'"};
  return d;
}

long CommandArgs::Integer(const std::string& key, long fallback) const {
  auto v = Get(key);
  if (!v) return fallback;
  char* end = nullptr;
  // A base-10 parse that must use the whole text. Values beyond the range of long come back
  // clamped to LONG_MAX or LONG_MIN, as strtol gives them.
  const long n = std::strtol(v->c_str(), &end, 10);
  if (v->empty() || *end != '\0') {
    throw UsageError{"--" + key + " wants a whole number, not '" + *v + "'"};
  }
  return n;
}

// True when the flag was given at least once.
bool CommandArgs::Flag(const std::string& key) const {
  return std::find(flags_set_.begin(), flags_set_.end(), key) != flags_set_.end();
}

}  // namespace vorn::cli
