/*
 * Holds the same form rules as the input form, except that messages are collected in a
 * GenInputResult instead of shown. OK works on a copy of the settings and parses the fields of the
 * chosen layout. It then checks the result against the sample rate with GenSignalProblem, and only
 * then writes the copy back and sets `stored`. GenSignalProblem can also check stored settings
 * alone, for example before they play.
 */
#include "hardware/generator_input.h"

#include <cmath>

#include "files/data_root.h"
#include "hardware/field_number.h"
#include "hardware/generator_signals.h"

namespace vorn {

std::vector<std::string> GenInputLabels(SignalKind kind) {
  switch (kind) {
    case SignalKind::File:
      return {"File Name"};
    case SignalKind::Sine:
      return {"Frequency [Hz]", "Time On [ms]", "Time Off [ms]"};
    case SignalKind::TwoTone:
      return {"Freq 1 [Hz]", "Freq 2 [Hz]", "Level 1 [%]", "Level 2 [%]"};
    case SignalKind::Mls:
      return {"MLS Size"};
  }
  return {};
}

GenInputTexts GenInputInitialTexts(const GeneratorState& state) {
  GenInputTexts t;
  t.frequency = FormatTwoDecimals(state.Frequency);
  t.time_on = FormatTwoDecimals(state.TimeOn);
  t.time_off = FormatTwoDecimals(state.TimeOff);
  // The two-tone layout opens with the sine frequency as its first frequency, since both share
  // Frequency.
  t.freq1 = FormatTwoDecimals(state.Frequency);
  t.freq2 = FormatTwoDecimals(state.Frequency2);
  t.level1 = FormatTwoDecimals(state.Level1);
  t.level2 = FormatTwoDecimals(state.Level2);
  // The MLS choice always opens at "32k", whatever size is stored.
  t.mls_choice = kGenMlsInitialChoice;
  t.file_name = state.FilePath;
  return t;
}

std::optional<GenInputMessage> GenSignalProblem(const GeneratorState& state, int rate) {
  // Half the rate is the highest frequency the converter can reproduce; above it the
  // generator would play nothing at all.
  const double nyquist = rate / 2.0;
  auto too_high = [nyquist](float f) { return static_cast<double>(f) > nyquist; };
  const GenInputMessage frequency{"Frequency too high (at most " +
                                      std::to_string(static_cast<long>(std::floor(nyquist))) +
                                      " Hz)",
                                  "WARNING"};
  switch (state.Kind) {
    case SignalKind::Sine:
      if (too_high(state.Frequency)) return frequency;
      break;
    case SignalKind::TwoTone:
      if (too_high(state.Frequency) || too_high(state.Frequency2)) return frequency;
      // Both tones peak together: beyond 100 % in sum the output clips.
      if (static_cast<double>(state.Level1) + state.Level2 > 100.0) {
        return GenInputMessage{"Level too high (Level 1 + Level 2 at most 100 %)", "WARNING"};
      }
      break;
    // File and MLS signals are not checked against the rate.
    default:
      break;
  }
  return std::nullopt;
}

namespace {

GenInputResult Refused(GenInputMessage m) {
  GenInputResult r;
  r.messages.push_back(std::move(m));
  return r;
}

// The message is the same text and caption the form shows, so the window can display the result
// unchanged.
GenInputResult Invalid() {
  return Refused({"Invalid Input Values", "WARNING"});
}

}  // namespace

GenInputResult ApplyGenInput(SignalKind kind, const GenInputTexts& texts, int rate,
                             GeneratorState& state) {
  GenInputResult result;
  // Every refusal returns before `state` is assigned, so the caller's settings stay as they were.
  GeneratorState next = state;
  next.Kind = kind;
  switch (kind) {
    case SignalKind::File:
      next.FilePath = texts.file_name;
      break;
    case SignalKind::Mls:
      // An index outside kGenMlsSizes is refused like unreadable text.
      if (texts.mls_choice < 0 || texts.mls_choice >= static_cast<int>(kGenMlsSizes.size())) {
        return Invalid();
      }
      next.MlsSize = kGenMlsSizes[static_cast<std::size_t>(texts.mls_choice)];
      break;
    case SignalKind::Sine: {
      const auto f = ParseFieldNumber(texts.frequency);
      const auto on = ParseFieldNumber(texts.time_on);
      const auto off = ParseFieldNumber(texts.time_off);
      // A frequency of 0 has no period and negative times no meaning; both are refused
      // like text that is not a number.
      if (!f || !on || !off || *f <= 0.0f || *on < 0.0f || *off < 0.0f) return Invalid();
      next.Frequency = *f;
      next.TimeOn = *on;
      next.TimeOff = *off;
      if (*on + *off > kMaxBurstMs) {
        // The message is kept and processing continues; both times become 0, so a continuous sine
        // is stored.
        result.messages.push_back({"Ton+Toff time too large", "ERROR"});
        next.TimeOn = 0.0f;
        next.TimeOff = 0.0f;
      }
      break;
    }
    case SignalKind::TwoTone: {
      const auto f1 = ParseFieldNumber(texts.freq1);
      const auto f2 = ParseFieldNumber(texts.freq2);
      const auto l1 = ParseFieldNumber(texts.level1);
      const auto l2 = ParseFieldNumber(texts.level2);
      // Levels may be 0, but frequencies must be above 0.
      if (!f1 || !f2 || !l1 || !l2 || *f1 <= 0.0f || *f2 <= 0.0f || *l1 < 0.0f || *l2 < 0.0f) {
        return Invalid();
      }
      next.Frequency = *f1;
      next.Frequency2 = *f2;
      next.Level1 = *l1;
      next.Level2 = *l2;
      break;
    }
    default:
      // A kind outside the four layouts is refused like bad input.
      return Invalid();
  }
  // The rate check runs on the parsed values, and a refusal here returns a new result, so an
  // earlier "Ton+Toff" message is not returned with it.
  if (auto problem = GenSignalProblem(next, rate)) return Refused(*problem);
  state = next;
  // `stored` is set only on this path, so the caller tells acceptance from refusal by this flag,
  // not by whether messages are present.
  result.stored = true;
  return result;
}

FileDialogRequest SignalFileDialogRequest() {
  FileDialogRequest r;
  r.save = false;
  r.title = "Select a Signal File";
  r.filter = "Signal files (*.sig *.SIG)";  // stock files are named in capitals
  // The start folder is the data root's signal folder.
  r.directory = DataPath("signal").string();
  r.default_ext = "sig";
  return r;
}

}  // namespace vorn
