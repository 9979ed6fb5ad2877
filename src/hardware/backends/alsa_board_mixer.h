#pragma once
// The board's own mixer on ALSA: the card whose name contains the board name. Playback
// volumes map onto the card's "Master" and "PCM" controls, the recording gain onto its
// first capture volume control; the full 0 ... 65535 range spans each control's range.
// Other cards are never touched.

#include <alsa/asoundlib.h>

#include <string>

#include "hardware/backend.h"

namespace vorn {

class AlsaBoardMixer : public Mixer {
 public:
  explicit AlsaBoardMixer(std::string board_name) : board_(std::move(board_name)) {}
  ~AlsaBoardMixer() override;
  bool Open() override;
  bool Present() const override { return handle_ != nullptr; }
  void SetVolume(MixerLine line, std::uint16_t left, std::uint16_t right) override;
  void SetMute(MixerLine line, bool mute) override;
  void SelectRecordSource(int index) override;

 private:
  snd_mixer_elem_t* Element(MixerLine line) const;

  std::string board_;
  snd_mixer_t* handle_ = nullptr;
  snd_mixer_elem_t* master_ = nullptr;
  snd_mixer_elem_t* wave_ = nullptr;
  snd_mixer_elem_t* capture_ = nullptr;
};

}  // namespace vorn
