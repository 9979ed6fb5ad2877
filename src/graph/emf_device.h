#pragma once
// A paint device that records what a QPainter draws as an Enhanced Metafile (EMF), written
// through libUEMF: lines and polygons as polyline and polygon records, text as text records
// with its font, pictures as device-independent bitmaps. Coordinates are device pixels at
// 96 per inch, so a 1024 x 768 device is a 1024 x 768 picture.

#include <QPaintDevice>
#include <filesystem>
#include <memory>

namespace vorn {

class TEmfEngine;

class TEmfDevice : public QPaintDevice {
 public:
  TEmfDevice(int width, int height);
  ~TEmfDevice() override;
  TEmfDevice(const TEmfDevice&) = delete;
  TEmfDevice& operator=(const TEmfDevice&) = delete;

  QPaintEngine* paintEngine() const override;

  // Writes what was drawn (after the painter ended) to `path` atomically. Throws FileError.
  void Save(const std::filesystem::path& path) const;

 protected:
  int metric(PaintDeviceMetric m) const override;

 private:
  int width_, height_;
  std::unique_ptr<TEmfEngine> engine_;
};

}  // namespace vorn
