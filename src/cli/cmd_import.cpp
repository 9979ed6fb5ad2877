// vorn-cli import: an impulse response from a WAV file saved as an MLS measurement, the same
// way the MLS window takes it in.

#include <cstdio>

#include "cli/commands.h"
#include "interchange/mls_import.h"

namespace vorn::cli {
namespace {

int RunImport(const GlobalOptions&, const std::vector<std::string>& args) {
  const CommandArgs a(args, {"out", "channel"});
  if (a.Positional().size() != 1) throw UsageError{"import wants one WAV file"};
  const std::filesystem::path in = a.Positional()[0];
  const long channel = a.Integer("channel", 1);
  if (channel < 1) throw UsageError{"--channel wants 1, 2, ..."};
  const ImpulseImport imp =
      MlsFromImpulse(ReadWav(in), static_cast<int>(channel - 1), in.filename().string());
  for (const std::string& note : imp.notes) std::printf("%s\n", note.c_str());
  const auto saved = SaveMlsFile(a.Require("out"), imp.doc);
  std::printf("saved: %s (MLS %d at %d Hz)\n", saved.string().c_str(), imp.doc.settings.Size,
              imp.doc.settings.Rate);
  return 0;
}

const CommandRegistration reg(
    {"import",
     "import FILE.wav --out FILE.mls [--channel N]  an impulse response as an MLS measurement",
     RunImport});

}  // namespace
}  // namespace vorn::cli
