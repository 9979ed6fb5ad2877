#pragma once
// Loudspeaker parameters from an impedance magnitude curve measured in free air and the
// DC resistance Re: the geometric method (resonance, -3 dB points, quality factors,
// equivalent circuit, inductance, impedance statistics) and the optional least-squares
// refinement of the equivalent circuit over a fixed grid.

#include <string>
#include <vector>

#include "thiele_small/ts_curve.h"
#include "thiele_small/ts_params.h"

namespace vorn {

// Status of a computation. The computation stops at the first fault; the values it would
// have written after that point keep their previous contents.
enum TSStatus : int {
  kTsOk = 0,
  kTsNoRe = 1,                 // Re is 0 (or negative)
  kTsNoPeak = 2,               // no interior maximum
  kTsResonanceOutOfRange = 3,  // below 1.2 x the first frequency or above 4000 Hz
  kTsNoUpperPoint = 4,         // peak above 3000 ohm, or f2 below the resonance
  kTsF2Zero = 5,               // f2 is 0
  kTsF1EqualsF2 = 6,           // f1 equals f2
};
// What a status means, in a sentence for messages ("" for kTsOk).
std::string TsStatusText(int status);

// The parallel circuit that stands for the mechanical resonance: RES ohm, CMES farad,
// LCES henry. In series with Re and the high-frequency inductance Le.
struct TSCircuit {
  double res = 0.0, cmes = 0.0, lces = 0.0;
};

// |Z| of the equivalent circuit at f Hz.
double CircuitImpedance(const TSCircuit& c, double re, double le, double f);

// What the computation worked with beyond the block (valid for status kTsOk).
struct TSComputation {
  int status = kTsNoRe;
  int fit_start = 0, fit_end = -1;  // the fit range, indices inclusive
  double le = 0.0;                  // high-frequency inductance, H
  TSCircuit circuit;                // the final equivalent circuit
  std::vector<double> model;        // |Z| of that circuit at indices 0 ... 2046
};

// Runs the geometric method on `block` (whose Re is already set), then with `mse` the
// refinement, and records how well the final circuit matches the curve (block.Fit).
// `date` becomes the block's DATE when the computation succeeds.
TSComputation ComputeTsFromCurve(TTSParams& block, const TSImpedanceCurve& curve, bool mse,
                                 const std::string& date);

// The refinement alone: the 11 x 11 x 11 grid (0.92 ... 1.12 times each starting value,
// RES outermost, then CMES, then LCES) searched for the smallest sum of squared
// differences of |Z| over indices start ... end; the first smallest wins.
TSCircuit RefineCircuit(const TSImpedanceCurve& curve, double re, double le, int start, int end,
                        const TSCircuit& from);

// RMS difference between the circuit and the curve over start ... end, in ohm and in
// percent of the curve's mean over the range.
TSFitQuality MeasureFit(const TSImpedanceCurve& curve, double re, double le, int start, int end,
                        const TSCircuit& circuit, bool refined);

// The current local date and time as the block's DATE text, "dd-mm-yyyy hh.mm.ss".
std::string TsDateText();

}  // namespace vorn
