// vorn-cli meter: runs the multi-meter (or the LCR meter) for a while and prints its
// readings; --out saves them as a .met file.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "cli/commands.h"
#include "cli/generator_option.h"
#include "cli/hardware_session.h"
#include "cli/json_text.h"
#include "core/measurement_date.h"
#include "files/data_root.h"
#include "files/lab_notes.h"
#include "hardware/backend.h"
#include "hardware/board.h"
#include "hardware/generator.h"
#include "hardware/virtual_lab.h"
#include "meters/meter_file.h"
#include "meters/multi_meter.h"

namespace vorn::cli {
namespace {

// Passes of the analyser run at this pace, as the window's idle loop would run them.
constexpr double kPassMs = 12.5;

// Each char goes through unsigned char, since tolower on a negative char value is undefined.
std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Names match in any letter case. The code returned also indexes Readings and MeterParameterTexts
// further down.
int ParseParameter(const std::string& text) {
  static const std::map<std::string, int> names = {{"pressure", kMeterPressure},
                                                   {"voltage", kMeterVoltage},
                                                   {"frequency", kMeterFrequency},
                                                   {"thd", kMeterThd},
                                                   {"imd", kMeterImd},
                                                   {"resistance", kMeterResistance},
                                                   {"capacitance", kMeterCapacitance},
                                                   {"inductance", kMeterInductance}};
  const auto it = names.find(Lower(text));
  if (it == names.end())
    throw UsageError{
        "--parameter wants pressure, voltage, frequency, thd, imd, resistance, "
        "capacitance or inductance, not '" +
        text + "'"};
  return it->second;
}

std::string Units(int parameter) {
  std::string all;
  for (const std::string& u : MeterUnitsOffered(parameter)) all += (all.empty() ? "" : ", ") + u;
  return all;
}

// The JSON key of a parameter is its display text in lower case, so keys follow
// MeterParameterTexts.
std::string Key(int parameter) {
  return Lower(MeterParameterTexts()[static_cast<std::size_t>(parameter)]);
}

// One reading becomes an object holding its number, its unit and the text the meter shows for it.
std::string ReadingJson(const MultiMeter& m, int p) {
  JsonObject o;
  o.Number("value", m.Readings[p]).Text("unit", m.UnitOf(p).Unit).Text("text", m.ReadingTextOf(p));
  return o.Str();
}

int RunMeter(const GlobalOptions& global, const std::vector<std::string>& args) {
  const CommandArgs a(
      args, {"parameter", "unit", "channel", "integration", "seconds", "generator", "range", "out"},
      {"json"});
  MultiMeter m;
  const int parameter = ParseParameter(a.Get("parameter", "voltage"));
  m.SetParameter(parameter);
  // The unit is checked, with exact case, against those offered for the parameter already set, so
  // SetParameter must come before SetUnit.
  if (const auto unit = a.Get("unit")) {
    const auto offered = MeterUnitsOffered(parameter);
    if (std::find(offered.begin(), offered.end(), *unit) == offered.end())
      throw UsageError{"--unit of " + Key(parameter) + " wants " + Units(parameter) + ", not '" +
                       *unit + "'"};
    m.SetUnit(*unit);
  }
  // Channel names are case-sensitive, unlike the parameter and integration names.
  const std::string channel = a.Get("channel", "A");
  if (channel == "A") {
    m.SetChannel(kMeterChA);
  } else if (channel == "B") {
    m.SetChannel(kMeterChB);
  } else if (channel == "BAL") {
    m.SetChannel(kMeterChBal);
  } else {
    throw UsageError{"--channel wants A, B or BAL, not '" + channel + "'"};
  }
  const std::string integration = Lower(a.Get("integration", "slow"));
  if (integration != "slow" && integration != "fast")
    throw UsageError{"--integration wants slow or fast, not '" + integration + "'"};
  m.SetIntegration(integration == "fast" ? kMeterFast : kMeterSlow);
  const double seconds = a.Number("seconds", 0.0);
  // The negated test also rejects NaN. A value of 0 selects the default run length chosen further
  // down.
  if (!(seconds >= 0.0) || seconds > 3600.0) throw UsageError{"--seconds wants 0 ... 3600"};
  const long range = a.Integer("range", 0);
  if (range < -4 || range > 4) throw UsageError{"--range wants the input range -4 ... 4"};
  const GeneratorChoice gen = ParseGenerator(a.Get("generator", "off"));
  // This clash is refused before any hardware is opened.
  if (gen.play && m.LcrMode())
    throw UsageError{"the LCR meter plays its own tones: --generator does not go with " +
                     Key(parameter)};

  EnsureDataRoot();
  const auto session = OpenCliHardware(global);
  if (gen.has_level) Board().OutputLevel = gen.level;
  SetOutputLevel(Board().OutputLevel);
  // The input range is applied before the generator starts and before the meter runs.
  Board().InputRange = static_cast<int>(range);
  SetInputRange(Board().InputRange);
  StartGenerator(gen);

  if (!m.Start()) throw std::runtime_error("the meter could not start; check the input");
  Clock& clock = *ActiveBackend().clock;
  // LCR mode ticks every 125 ms; otherwise the tick length comes from the integration setting.
  const int tick_ms = m.LcrMode() ? 125 : MeterTickMs(m.settings.Integration);
  int ticks = 0;
  if (m.LcrMode()) {
    // The step search first: until the frequency stays (at most the whole list), then the
    // readings of the time asked for.
    for (int before = -1; ticks < kLcrSteps && m.Lcr().Step() != before; ++ticks) {
      before = m.Lcr().Step();
      m.Tick();
    }
    // Example: 2 s at 125 ms per tick gives ceil(16) = 16 more ticks. Without --seconds, one tick
    // is read.
    const int more = seconds > 0.0 ? static_cast<int>(std::ceil(seconds * 1000.0 / tick_ms)) : 1;
    for (int t = 0; t < more; ++t, ++ticks) m.Tick();
  } else {
    // The average spans one tick ("Fast") or one second ("Slow"); by default the meter reads
    // after it has settled over one span and measured over another.
    const double span_ms = m.settings.Integration == kMeterFast ? 125.0 : 1000.0;
    // Example: Slow with no --seconds runs 2000 ms. With a 125 ms tick that is 16 ticks, each of
    // 10 passes of 12.5 ms.
    const double run_ms = seconds > 0.0 ? seconds * 1000.0 : 2.0 * span_ms;
    const int total = std::max(1, static_cast<int>(std::ceil(run_ms / tick_ms)));
    // The pass count is truncated. A tick that is not a multiple of 12.5 ms gets the lower count,
    // and a tick below 12.5 ms gets no passes.
    const int passes = static_cast<int>(tick_ms / kPassMs);
    for (; ticks < total; ++ticks) {
      for (int p = 0; p < passes; ++p) {
        clock.SleepMs(kPassMs);
        m.ProcessPass();
      }
      // This is checked once per tick, after its passes, so a stopped analyser ends the command
      // with an error before that tick is taken.
      if (!m.IsRunning()) throw std::runtime_error("the meter stopped: the input delivers no data");
      m.Tick();
    }
  }
  // These values are taken before the meter and the generator are stopped, and the printing below
  // uses these copies.
  const float frequency = m.Readings[kMeterFrequency];
  const bool lcr = m.LcrMode();
  const std::string shown = m.DisplayText();
  const bool overload = m.Overloaded();
  m.Stop();
  if (gen.play) StopGenerator();
  const std::string notes = NotesOfMeasurement("", VirtualLabDut());
  // The .met file is written after Stop, from the meter's state at that point.
  if (const auto out = a.Get("out")) SaveMetFile(m, *out, notes);

  if (a.Flag("json")) {
    JsonObject readings;
    // In LCR mode only the chosen parameter is listed; otherwise the five multi-meter readings are
    // listed whatever parameter was chosen.
    const std::vector<int> rows = lcr ? std::vector<int>{parameter}
                                      : std::vector<int>{kMeterPressure, kMeterVoltage,
                                                         kMeterFrequency, kMeterThd, kMeterImd};
    for (int p : rows) readings.Raw(Key(p), ReadingJson(m, p));
    JsonObject o;
    // "range" is true exactly when the display text is RANGE. "overload" comes from Overloaded()
    // separately.
    o.Text("parameter", Key(parameter))
        .Text("unit", m.Unit())
        .Number("value", m.Readings[parameter])
        .Text("display", shown)
        .Bool("overload", overload)
        .Bool("range", shown == "RANGE")
        .Number("frequency", frequency)
        .Number("ticks", ticks)
        .Raw("readings", readings.Str());
    if (lcr) o.Number("lcr_step", m.Lcr().Step()).Number("lcr_volts", m.Lcr().LastVolts());
    if (const auto out = a.Get("out")) o.Text("saved", *out);
    std::printf("%s\n", o.Str().c_str());
    return 0;
  }
  // The unit is left off when the display shows RANGE or OVL.
  std::printf("%s: %s %s\n", MeterParameterTexts()[static_cast<std::size_t>(parameter)].c_str(),
              shown.c_str(), shown == "RANGE" || shown == "OVL" ? "" : m.Unit().c_str());
  if (lcr) {
    std::printf("frequency: %.2f Hz (step %d, %.4f V across the component)\n", frequency,
                m.Lcr().Step(), m.Lcr().LastVolts());
  } else {
    for (int p : {kMeterPressure, kMeterVoltage, kMeterFrequency, kMeterThd, kMeterImd})
      std::printf("  %-10s %s %s\n", MeterParameterTexts()[static_cast<std::size_t>(p)].c_str(),
                  m.ReadingTextOf(p).c_str(), m.UnitOf(p).Unit.c_str());
  }
  std::printf("ticks: %d\n", ticks);
  if (const auto out = a.Get("out")) std::printf("saved %s\n", out->c_str());
  return 0;
}

const CommandRegistration reg(
    {"meter",
     "meter [--parameter pressure|voltage|frequency|thd|imd|resistance|capacitance|\n"
     "              inductance] [--unit U] [--channel A|B|BAL] [--integration slow|fast]\n"
     "              [--seconds S] [--generator sine:f=HZ,level=DBU|2sin:f1=,f2=,l1=,l2=]\n"
     "              [--range R] [--json] [--out FILE.met]\n"
     "              read the multi-meter (or the LCR meter) for S seconds (default: one\n"
     "              integration period after settling) and print the readings; the LCR\n"
     "              meter sets 0 dBu and range 0 itself",
     RunMeter});

}  // namespace
}  // namespace vorn::cli
