#pragma once
// The options window's choice of the audio device that stands in for the board: the
// board's own entry and every ALSA device that plays and records (with its channels and
// rates), and for a generic interface which capture channels are CH A and CH B and which
// playback channels carry the signal. Store() writes the choice into the general settings.

#include <QGroupBox>

#include "files/setup_file.h"
#include "hardware/audio_devices.h"

class QLabel;
class QLineEdit;
class QListWidget;
class QSpinBox;

namespace vorn {

class AudioInterfaceGroup : public QGroupBox {
  Q_OBJECT
 public:
  // `devices`: the choices beside the board; `in_use`: the device the session runs on
  // (empty: the board); `notice`: what to say about its calibration.
  AudioInterfaceGroup(const GeneralSettings& settings, const std::vector<AudioDeviceInfo>& devices,
                      const std::string& in_use, const std::string& notice,
                      QWidget* parent = nullptr);

  // Writes the choice into `settings`; true when the device or its channels changed. A
  // playback list that is not channel numbers keeps the stored one.
  bool Store(GeneralSettings& settings) const;

  QListWidget* DeviceList() const { return list_; }
  QSpinBox* ChannelA() const { return channel_a_; }
  QSpinBox* ChannelB() const { return channel_b_; }
  QLineEdit* PlaybackChannels() const { return playback_; }
  QLabel* Notice() const { return notice_; }

 private:
  QListWidget* list_ = nullptr;
  QSpinBox* channel_a_ = nullptr;
  QSpinBox* channel_b_ = nullptr;
  QLineEdit* playback_ = nullptr;
  QLabel* notice_ = nullptr;
};

}  // namespace vorn
