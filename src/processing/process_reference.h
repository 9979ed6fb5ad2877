#pragma once
// The operand file of a process ("reference"): an MLS file for MLS results, a stepped-sine
// file for stepped-sine results, checked against the data it will be combined with. Every
// refusal is shown through ShowMessage with its fixed text and the load fails.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "mls/mls_settings.h"
#include "processing/sin_points.h"

namespace vorn {

inline constexpr const char* kInvalidFileNameText = "Invalid FileName";
inline constexpr const char* kRefSizeText = "Reference file Size or Sampling not compatible";
inline constexpr const char* kRefScaleText = "Reference file Y Scale not compatible";
inline constexpr const char* kRefLimitsText =
    "Reference file Frequency limits or Resloution not compatible";
inline constexpr const char* kRefVoltsText = "Reference file Y Units has to be dBV or dBu or dBRel";

// What the unit of the reference must be.
enum class RefUnitRule {
  Any,
  SameAsData,  // arithmetic and merge
  Voltage,     // dBV, dBu or dBRel: the calculators
};

// The file as named, else the name without its folder in `data_folder`; nothing when neither
// exists.
std::optional<std::filesystem::path> FindReference(const std::string& name,
                                                   const std::filesystem::path& data_folder);

struct MlsReference {
  TMlsSettings settings;
  std::vector<float> re, im;  // the gated spectrum
};
// Loads an MLS reference for data of the current settings: N and fs equal, and the unit
// by `rule`.
std::optional<MlsReference> LoadMlsReference(const std::string& name,
                                             const std::filesystem::path& data_folder,
                                             const TMlsSettings& current, RefUnitRule rule);

// Loads a stepped-sine reference for `current`: the unit by `rule`, and, when
// `same_grid`, the same frequency limits and resolution.
std::optional<SinProcessTable> LoadSinReference(const std::string& name,
                                                const std::filesystem::path& data_folder,
                                                const SinProcessTable& current, RefUnitRule rule,
                                                bool same_grid);

// The stepped-sine file layout the reference reader relies on.
inline constexpr std::size_t kSinSettingsOffset = 772;
inline constexpr std::size_t kSinFundamentalOffset = 12984;

}  // namespace vorn
