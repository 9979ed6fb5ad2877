// Twiddle tables and their disk cache (one file of N/2 little-endian singles per size).

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <system_error>

#include "core/complex.h"
#include "core/fft.h"

namespace vorn {

namespace {

constexpr long double kPi = 3.1415926535897932385L;

std::mutex& FolderMutex() {
  static std::mutex m;
  return m;
}

std::filesystem::path& FolderSlot() {
  static std::filesystem::path folder;
  return folder;
}

bool HasFileName(int N) {
  return N >= kMinTransformSize && N <= kMaxTransformSize && (N & (N - 1)) == 0;
}

void DeriveCosines(int N, const float* SinTable, float* CosTable) {
  const int q = N / 4;
  for (int k = 0; k < q; ++k) CosTable[k] = SinTable[k + q];
  for (int k = q; k < N / 2; ++k) CosTable[k] = -SinTable[k - q];
}

// Reads the cached sines. A file of the wrong length, or with any value that is not the
// sine of this size (damaged, or written for another size), is refused so the tables are
// computed afresh and the file replaced.
bool ReadTable(const std::filesystem::path& file, int N, float* SinTable) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return false;
  const std::size_t count = static_cast<std::size_t>(N / 2);
  std::error_code ec;
  const auto size = std::filesystem::file_size(file, ec);
  if (ec || size != count * 4) return false;
  std::unique_ptr<unsigned char[]> bytes(new unsigned char[count * 4]);
  if (!in.read(reinterpret_cast<char*>(bytes.get()), static_cast<std::streamsize>(count * 4)))
    return false;
  for (std::size_t k = 0; k < count; ++k) {
    const unsigned char* b = bytes.get() + 4 * k;
    const std::uint32_t bits = std::uint32_t(b[0]) | std::uint32_t(b[1]) << 8 |
                               std::uint32_t(b[2]) << 16 | std::uint32_t(b[3]) << 24;
    SinTable[k] = std::bit_cast<float>(bits);
  }
  // Every entry is checked: one damaged value would corrupt every transform of this size
  // without a trace. Double precision is ample for a single-precision table.
  const double step = 2 * 3.14159265358979323846 / N;
  for (int k = 0; k < N / 2; ++k) {
    if (!(std::fabs(SinTable[k] - std::sin(step * k)) <= 1e-6)) return false;
  }
  return true;
}

// Writes beside the target and renames, so a reader never sees a half-written table and
// two processes creating the same table do not interleave.
void WriteTable(const std::filesystem::path& file, int N, const float* SinTable) {
  const std::size_t count = static_cast<std::size_t>(N / 2);
  std::unique_ptr<unsigned char[]> bytes(new unsigned char[count * 4]);
  for (std::size_t k = 0; k < count; ++k) {
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(SinTable[k]);
    unsigned char* b = bytes.get() + 4 * k;
    b[0] = static_cast<unsigned char>(bits);
    b[1] = static_cast<unsigned char>(bits >> 8);
    b[2] = static_cast<unsigned char>(bits >> 16);
    b[3] = static_cast<unsigned char>(bits >> 24);
  }
  std::random_device rd;
  std::filesystem::path tmp = file;
  tmp += ".tmp" + std::to_string(rd());
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) return;
    out.write(reinterpret_cast<const char*>(bytes.get()), static_cast<std::streamsize>(count * 4));
    out.flush();
    if (!out) {
      out.close();
      std::error_code ec;
      std::filesystem::remove(tmp, ec);
      return;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, file, ec);
  if (ec) std::filesystem::remove(tmp, ec);
}

}  // namespace

void MakeTwiddles(int N, float* SinTable, float* CosTable) {
  for (int k = 0; k < N / 2; ++k) {
    const long double x = 2 * kPi * k / N;
    SinTable[k] = static_cast<float>(std::sin(x));
    CosTable[k] = static_cast<float>(std::cos(x));
  }
}

void SetTableFolder(std::filesystem::path folder) {
  std::lock_guard<std::mutex> lock(FolderMutex());
  FolderSlot() = std::move(folder);
}

std::filesystem::path TableFolder() {
  std::lock_guard<std::mutex> lock(FolderMutex());
  return FolderSlot();
}

std::filesystem::path TwiddleFilePath(const std::filesystem::path& folder, int N) {
  return folder / ("sc_" + std::to_string(Log2Round(N)) + ".tab");
}

void LoadTwiddles(int N, float* SinTable, float* CosTable) {
  const std::filesystem::path folder = TableFolder();
  if (folder.empty() || !HasFileName(N)) {
    MakeTwiddles(N, SinTable, CosTable);
    return;
  }
  const std::filesystem::path file = TwiddleFilePath(folder, N);
  if (ReadTable(file, N, SinTable)) {
    DeriveCosines(N, SinTable, CosTable);
    return;
  }
  MakeTwiddles(N, SinTable, CosTable);
  WriteTable(file, N, SinTable);
}

const Twiddles& TwiddlesFor(int N) {
  static std::mutex mutex;
  static std::map<int, std::unique_ptr<Twiddles>> cache;
  std::lock_guard<std::mutex> lock(mutex);
  auto& slot = cache[N];
  if (!slot) {
    auto t = std::make_unique<Twiddles>();
    t->N = N;
    t->Sin.resize(static_cast<std::size_t>(std::max(N / 2, 1)));
    t->Cos.resize(static_cast<std::size_t>(std::max(N / 2, 1)));
    LoadTwiddles(N, t->Sin.data(), t->Cos.data());
    slot = std::move(t);
  }
  return *slot;
}

}  // namespace vorn
