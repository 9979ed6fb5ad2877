// vorn-cli room: the room-acoustic parameters of the impulse response in a measurement
// file of any kind that holds one, as a table or one JSON object; --out writes the table
// as text, or CSV for a *.csv name.

#include <cstdio>
#include <limits>
#include <stdexcept>
#include <string>

#include "cli/commands.h"
#include "cli/file_kinds.h"
#include "cli/json_text.h"
#include "room/room_table.h"

namespace vorn::cli {
namespace {

// Reads one file whose kind offers an impulse-response reader, computes octave-band room
// parameters and prints them as a text table, or as one JSON object with --json. --out also
// exports the table. In JSON, Or turns a missing parameter into NaN and rescales present ones: a
// D50 of 0.42 times 100 gives 42 percent, and a Ts of 0.085 s times 1000 gives 85 ms. The synopsis
// lists the extensions of every kind that has an impulse reader.
double Or(const std::optional<double>& v, double scale = 1.0) {
  return v ? *v * scale : std::numeric_limits<double>::quiet_NaN();
}

std::string RoomJson(const std::string& file, const RoomParameters& p) {
  std::string bands;
  for (const RoomBand& b : p.bands) {
    JsonObject o;
    o.Text("band", b.label)
        .Number("centre_hz", b.centre > 0 ? b.centre : std::numeric_limits<double>::quiet_NaN())
        .Number("decay_range_db", b.decay_range_db)
        .Number("edt_s", Or(b.edt))
        .Number("t20_s", Or(b.t20))
        .Number("t30_s", Or(b.t30))
        .Number("c50_db", Or(b.c50))
        .Number("c80_db", Or(b.c80))
        .Number("d50_percent", Or(b.d50, 100.0))
        .Number("ts_ms", Or(b.ts, 1000.0));
    // Commas go only between band objects, so the array stays valid for one band or none.
    if (!bands.empty()) bands += ',';
    bands += o.Str();
  }
  JsonObject o;
  o.Text("file", file)
      .Number("sampling_rate", p.rate)
      .Number("onset_ms", 1000.0 * static_cast<double>(p.onset) / p.rate)
      .Raw("bands", "[" + bands + "]");
  return o.Str();
}

int RunRoom(const GlobalOptions&, const std::vector<std::string>& args) {
  const CommandArgs a(args, {"json", "out"}, {"json"});
  if (a.Positional().size() != 1) throw UsageError{"room wants one impulse-response file"};
  const std::filesystem::path file = a.Positional()[0];
  const FileKind& kind = FileKindOf(file, "room");
  if (!kind.impulse)
    throw std::runtime_error(file.string() + ": a " + kind.technique +
                             " file holds no impulse response");
  const RoomParameters p = ComputeRoomParameters(kind.impulse(file));
  // The export runs before printing, and the table or JSON is still printed to stdout.
  if (const auto out = a.Get("out")) ExportRoomTable(p, *out);
  const std::string text =
      a.Flag("json") ? RoomJson(file.string(), p) + "\n" : RoomTableText(p, false);
  std::fputs(text.c_str(), stdout);
  return 0;
}

const std::string& Synopsis() {
  // The string is static, so the c_str pointer handed to the registration stays valid. It is
  // filled on the first call only, because it is never empty once built.
  static std::string s;
  if (s.empty()) {
    std::string kinds;
    for (const FileKind& k : FileKinds())
      if (k.impulse)
        for (const std::string& e : k.extensions) {
          if (!kinds.empty()) kinds += ", ";
          kinds += e;
        }
    s = "room FILE [--json] [--out TABLE.txt|.csv]   EDT, T20, T30, C50, C80, D50 and Ts per "
        "octave band of an impulse response (" +
        kinds + ")";
  }
  return s;
}

const CommandRegistration reg({"room", Synopsis().c_str(), RunRoom});

}  // namespace
}  // namespace vorn::cli
