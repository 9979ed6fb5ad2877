#pragma once
// Parsing of vorn-cli's global options and of the "--name value" options of commands.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace vorn::cli {

struct GlobalOptions {
  std::string home;       // --home DIR (data root)
  std::string backend;    // --backend none|sim|linux
  std::string dut;        // --dut DUT (virtual lab only)
  std::string device;     // --device NAME: the ALSA device standing in for the board
  std::string interface;  // --interface board|generic[:...] (virtual lab only)
};

std::string Usage();

// Takes the global options that stand before the command; the command and its own options
// are left in `rest`. Returns false with `error` set on bad usage.
bool ParseGlobalOptions(int argc, char** argv, GlobalOptions& out, std::vector<std::string>& rest,
                        std::string& error);

// A command's options: "--key value" pairs and bare arguments. Unknown keys, a key without
// a value and a value that is not a number where one is wanted throw UsageError.
class CommandArgs {
 public:
  // `known` lists the accepted keys without dashes; `flags` those that take no value.
  CommandArgs(const std::vector<std::string>& args, const std::vector<std::string>& known,
              const std::vector<std::string>& flags = {});
  std::optional<std::string> Get(const std::string& key) const;
  std::string Get(const std::string& key, const std::string& fallback) const;
  std::string Require(const std::string& key) const;
  double Number(const std::string& key, double fallback) const;
  long Integer(const std::string& key, long fallback) const;
  bool Flag(const std::string& key) const;
  const std::vector<std::string>& Positional() const { return positional_; }

 private:
  std::map<std::string, std::string> values_;
  std::vector<std::string> flags_set_;
  std::vector<std::string> positional_;
};

// --level DB of the measuring commands: the generator's output level, -90 ... +12 dBu, or
// nothing when the option is not given. Anything else throws UsageError.
std::optional<float> OutputLevelOption(const CommandArgs& a);

}  // namespace vorn::cli
