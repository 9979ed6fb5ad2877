/*
 * Converts the two graph state structs to and from fixed-size byte images through their record
 * layouts, and saves or loads those images as files. Decoding first requires the exact state size,
 * so a file of another length is rejected before any field is read.
 */
#include "graph/model/graph_state.h"

#include <string>

namespace vorn {

namespace {

// The message names the graph kind and both sizes, for example "time graph state has 64 bytes
// instead of 65".
void CheckSize(std::span<const std::uint8_t> data, std::size_t want, const char* what) {
  if (data.size() != want)
    throw FileError(std::string(what) + " state has " + std::to_string(data.size()) +
                    " bytes instead of " + std::to_string(want) +
                    "; it is not a graph state file of this program");
}

}  // namespace

std::vector<std::uint8_t> EncodeFreqGraphState(const TFreqGraphState& s) {
  return kFreqGraphStateLayout.Encode(s);
}

TFreqGraphState DecodeFreqGraphState(std::span<const std::uint8_t> data) {
  CheckSize(data, kFreqGraphStateSize, "frequency graph");
  return kFreqGraphStateLayout.Decode(data);
}

std::vector<std::uint8_t> EncodeLinGraphState(const TLinGraphState& s) {
  return kLinGraphStateLayout.Encode(s);
}

TLinGraphState DecodeLinGraphState(std::span<const std::uint8_t> data) {
  CheckSize(data, kLinGraphStateSize, "time graph");
  return kLinGraphStateLayout.Decode(data);
}

void SaveFreqGraphState(const std::filesystem::path& path, const TFreqGraphState& s) {
  // Encoding always yields a full state image, unused bytes included, which is written in one
  // atomic step.
  WriteFileAtomic(path, EncodeFreqGraphState(s));
}

TFreqGraphState LoadFreqGraphState(const std::filesystem::path& path) {
  // Any length other than kFreqGraphStateSize then fails in DecodeFreqGraphState with FileError.
  return DecodeFreqGraphState(ReadFileBytes(path, kFreqGraphStateSize + 1));
}

void SaveLinGraphState(const std::filesystem::path& path, const TLinGraphState& s) {
  WriteFileAtomic(path, EncodeLinGraphState(s));
}

TLinGraphState LoadLinGraphState(const std::filesystem::path& path) {
  return DecodeLinGraphState(ReadFileBytes(path, kLinGraphStateSize + 1));
}

}  // namespace vorn
