#include "graph/model/graph_state.h"

#include <string>

namespace vorn {

namespace {

void CheckSize(std::span<const std::uint8_t> data, std::size_t want, const char* what) {
  if (data.size() != want)
    throw FileError(std::string(what) + " state has " + std::to_string(data.size()) +
                    " bytes instead of " + std::to_string(want) +
                    "; it is not a graph state file of this program");
}

}  // namespace

std::vector<std::uint8_t> EncodeFreqGraphState(const TFreqGraphState& s) {
  RecordWriter w(kFreqGraphStateSize);
  for (const TCurveRecord& r : s.Records) WriteCurveRecord(w, r);
  for (float v : {s.XMin, s.XMax, s.DefaultXMin, s.DefaultXMax, s.LeftMin, s.LeftMax, s.RightMin,
                  s.RightMax, s.LeftSpan, s.RightSpan})
    w.F32(v);
  w.U8(s.OverlayGroup);
  w.U8(s.ScaleGroup);
  w.U8(s.ZoomGroup);
  w.U8(s.Zoomed);
  return w.Take();
}

TFreqGraphState DecodeFreqGraphState(std::span<const std::uint8_t> data) {
  CheckSize(data, kFreqGraphStateSize, "frequency graph");
  RecordReader rd(data);
  TFreqGraphState s;
  for (TCurveRecord& r : s.Records) r = ReadCurveRecord(rd);
  for (float* v : {&s.XMin, &s.XMax, &s.DefaultXMin, &s.DefaultXMax, &s.LeftMin, &s.LeftMax,
                   &s.RightMin, &s.RightMax, &s.LeftSpan, &s.RightSpan})
    *v = rd.F32();
  s.OverlayGroup = rd.U8();
  s.ScaleGroup = rd.U8();
  s.ZoomGroup = rd.U8();
  s.Zoomed = rd.U8();
  return s;
}

std::vector<std::uint8_t> EncodeLinGraphState(const TLinGraphState& s) {
  RecordWriter w(kLinGraphStateSize);
  w.U32(0);  // the sample buffer belongs to the owner and is never stored
  w.I32(s.SampleCount);
  w.I32(s.WindowStart);
  w.I32(s.WindowStop);
  w.Zeros(4);
  w.F32(s.DataTime0);
  w.F32(s.DataTime1);
  w.U8(s.CurveDrawn);
  w.U8(s.CurvePresent);
  w.Zeros(2);
  w.F32(s.TimeMin);
  w.F32(s.TimeMax);
  w.F32(s.YMin);
  w.F32(s.YMax);
  w.Zeros(8);
  w.F32(s.YSpan);
  w.Zeros(4);
  w.U8(s.Zoomed);
  return w.Take();
}

TLinGraphState DecodeLinGraphState(std::span<const std::uint8_t> data) {
  CheckSize(data, kLinGraphStateSize, "time graph");
  RecordReader rd(data);
  TLinGraphState s;
  rd.Skip(4);
  s.SampleCount = rd.I32();
  s.WindowStart = rd.I32();
  s.WindowStop = rd.I32();
  rd.Skip(4);
  s.DataTime0 = rd.F32();
  s.DataTime1 = rd.F32();
  s.CurveDrawn = rd.U8();
  s.CurvePresent = rd.U8();
  rd.Skip(2);
  s.TimeMin = rd.F32();
  s.TimeMax = rd.F32();
  s.YMin = rd.F32();
  s.YMax = rd.F32();
  rd.Skip(8);
  s.YSpan = rd.F32();
  rd.Skip(4);
  s.Zoomed = rd.U8();
  return s;
}

void SaveFreqGraphState(const std::filesystem::path& path, const TFreqGraphState& s) {
  WriteFileAtomic(path, EncodeFreqGraphState(s));
}

TFreqGraphState LoadFreqGraphState(const std::filesystem::path& path) {
  return DecodeFreqGraphState(ReadFileBytes(path, kFreqGraphStateSize + 1));
}

void SaveLinGraphState(const std::filesystem::path& path, const TLinGraphState& s) {
  WriteFileAtomic(path, EncodeLinGraphState(s));
}

TLinGraphState LoadLinGraphState(const std::filesystem::path& path) {
  return DecodeLinGraphState(ReadFileBytes(path, kLinGraphStateSize + 1));
}

}  // namespace vorn
