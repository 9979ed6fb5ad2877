#pragma once
// The analyser's data windows, each scaled so that its mean square is 1.

namespace vorn {

enum WindowKind : int {
  kWindowRectangular = 0,
  kWindowHanning = 1,
  kWindowHamming = 2,
  kWindowBlackman = 3,
  kWindowBartlett = 4,
  kWindowFlatTop = 5,
};

// The names shown in the analyser's window box, by kind ("Rectangular" ... "FlatTop").
const char* WindowName(int kind);

// Writes the window of `kind` (1..5) into out[0..N-1]. Kind 0 (rectangular) and unknown
// kinds write nothing: the analyser applies no weighting for them.
void MakeWindow(int kind, int N, float* out);
// The same into the shared WindowTable (resized to N when needed).
void MakeWindow(int kind, int N);

}  // namespace vorn
