#pragma once
// The T&S file (.sml, 2700 bytes): header, file name, comment, 8 zero bytes, the main
// parameter block and the second one. Files of the older version 4 hold one shorter
// parameter record, which the reader converts.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "files/file_header.h"
#include "thiele_small/ts_params.h"

namespace vorn {

inline constexpr std::size_t kSmlFileSize = 2700;
inline constexpr std::size_t kSmlMainOffset = 780;
inline constexpr std::size_t kSmlSecondOffset = 1740;
// A version-4 file: 256-byte old header, 60-byte text block, 214-byte parameter record.
inline constexpr std::size_t kSmlVersion4RecordOffset = 256 + 60;
inline constexpr std::size_t kSmlVersion4RecordSize = 214;
inline constexpr std::size_t kSmlVersion4Size = kSmlVersion4RecordOffset + kSmlVersion4RecordSize;

// What the T&S window keeps and a file holds.
struct TSDocument {
  std::string Name;  // file name without folder
  std::string Comment;
  TTSParams Main, Second;
  // Set by the readers.
  int Version = 0;  // hundredths
  std::string VersionText;
  bool Version4 = false;
};

// The file: the common header (0 ... 259, written by the shared header writer), the file
// name and the comment, 8 zero bytes, the two parameter blocks.
// clang-format off
inline constexpr auto kSmlFileLayout = RecordLayout<TSDocument, kSmlFileSize>(
    Text<kTsTextCapacity>(kHeaderSize, &TSDocument::Name),
    Text<kTsTextCapacity>(kHeaderSize + 256, &TSDocument::Comment),
    Row<record_coding::Nested<kTsParamsLayout>>(kSmlMainOffset, &TSDocument::Main),
    Row<record_coding::Nested<kTsParamsLayout>>(kSmlSecondOffset, &TSDocument::Second));

// The version-4 parameter record: two short texts, then 29 floats of which the 22nd is not
// used; L 1kHz and L 10kHz are in henries; the last 44 bytes are not used. Read only.
inline constexpr auto kSmlVersion4Layout = RecordLayout<TTSParams, kSmlVersion4RecordSize>(
    Text<20>(0, &TTSParams::Manufacturer),
    Text<32>(21, &TTSParams::Model),
    Row(54, &TTSParams::Fs),
    Row(58, &TTSParams::FsAddedMass),
    Row(62, &TTSParams::FsKnownVol),
    Row(66, &TTSParams::AddedMass),
    Row(70, &TTSParams::KnownVol),
    Row(74, &TTSParams::Diameter),
    Row(78, &TTSParams::ZMax),
    Row(82, &TTSParams::ZMaxAddedMass),
    Row(86, &TTSParams::ZMaxKnownVol),
    Row(90, &TTSParams::ZF1F2),
    Row(94, &TTSParams::F1),
    Row(98, &TTSParams::F2),
    Row(102, &TTSParams::Re),
    Row(106, &TTSParams::Rms),
    Row(110, &TTSParams::Qms),
    Row(114, &TTSParams::Qes),
    Row(118, &TTSParams::Qts),
    Row(122, &TTSParams::Cms),
    Row(126, &TTSParams::Mms),
    Row(130, &TTSParams::BL),
    Row(134, &TTSParams::VAS),
    Row(142, &TTSParams::L1kHz),
    Row(146, &TTSParams::L10kHz),
    Row(150, &TTSParams::CAS),
    Row(154, &TTSParams::RAS),
    Row(158, &TTSParams::MAS),
    Row(162, &TTSParams::RAT),
    Row(166, &TTSParams::SD));
// clang-format on

// The bytes of a .sml file; the stored name is `name` without any folder.
std::vector<std::uint8_t> EncodeSmlFile(const TSDocument& doc, const std::string& name);

// Decodes a file's bytes (`file_name` names a version-4 file, which stores none; `date`
// becomes a version-4 file's DATE). Throws FileError with the reason: "File not
// compatible!" below version 4.00, a newer version, a wrong size, absurd values.
TSDocument DecodeSmlFile(const std::vector<std::uint8_t>& bytes, const std::string& file_name,
                         const std::string& date);

// Writes `doc` atomically; the stored name is the path's file name, which `doc.Name`
// takes too. Throws FileError; an existing file then stays as it was.
void SaveSmlFile(const std::filesystem::path& path, TSDocument& doc);

enum class SmlOpenStatus { Loaded, NotCompatible, Refused };
struct SmlOpenResult {
  SmlOpenStatus status = SmlOpenStatus::Refused;
  std::string message;  // the reason when nothing was loaded
};

// Opens a file into `doc` for the window: "VORN Version 4 File!" (INFO) before converting
// an old file, "File not compatible!" (ERROR) for older ones, a plain ERROR message for
// later versions, damaged and unreadable files; on any failure `doc` stays as it was.
SmlOpenResult OpenSmlFile(const std::filesystem::path& path, TSDocument& doc);

// The same without messages, for tools that only inspect a file. Throws FileError.
TSDocument ReadSmlFile(const std::filesystem::path& path);

}  // namespace vorn
