/*
 * Drives the board's mixer through ALSA's simple mixer API, on the first card whose short or long
 * name contains the board name. Open finds that card and loads its simple elements. It keeps one
 * playback element as master, one as wave and the first capture-volume element as the record
 * source. Element maps each MixerLine onto those pointers, and SetVolume and SetMute do nothing
 * for a line without one. Before a successful Open, every pointer and the handle are null, so each
 * setter returns at once.
 */
#include "hardware/backends/alsa_board_mixer.h"

#include <cstdlib>
#include <cstring>
#include <vector>

namespace vorn {

namespace {

// The "hw:N" name of the first card whose name contains `board`, or "".
std::string FindCard(const std::string& board) {
  int card = -1;
  // snd_card_next starts from -1 and returns -1 after the last card; an error also ends the loop.
  while (snd_card_next(&card) == 0 && card >= 0) {
    char* name = nullptr;
    char* longname = nullptr;
    std::string found;
    // A substring match on the short name is tried first, then on the long name.
    if (snd_card_get_name(card, &name) == 0 && name && std::strstr(name, board.c_str()))
      found = "hw:" + std::to_string(card);
    if (found.empty() && snd_card_get_longname(card, &longname) == 0 && longname &&
        std::strstr(longname, board.c_str()))
      found = "hw:" + std::to_string(card);
    // ALSA allocates both strings; free accepts the null ones.
    std::free(name);
    std::free(longname);
    if (!found.empty()) return found;
  }
  return {};
}

// A linear map of 0 to 65535 onto [lo, hi], rounded. Example: lo 0, hi 31, v 32768 gives 31 *
// 32768 / 65535 = 15.5002, plus 0.5, truncated to 16.
long Scale(std::uint16_t v, long lo, long hi) {
  return lo + static_cast<long>((static_cast<double>(hi - lo) * v) / 65535.0 + 0.5);
}

}  // namespace

AlsaBoardMixer::~AlsaBoardMixer() {
  if (handle_) snd_mixer_close(handle_);
}

bool AlsaBoardMixer::Open() {
  if (handle_) return true;
  const std::string card = FindCard(board_);
  if (card.empty()) return false;
  snd_mixer_t* h = nullptr;
  if (snd_mixer_open(&h, 0) < 0) return false;
  if (snd_mixer_attach(h, card.c_str()) < 0 || snd_mixer_selem_register(h, nullptr, nullptr) < 0 ||
      snd_mixer_load(h) < 0) {
    // handle_ is set only after attach, register and load all succeed, so Present stays false on
    // any failure.
    snd_mixer_close(h);
    return false;
  }
  std::vector<snd_mixer_elem_t*> playback, capture;
  for (snd_mixer_elem_t* e = snd_mixer_first_elem(h); e; e = snd_mixer_elem_next(e)) {
    const std::string name = snd_mixer_selem_get_name(e);
    if (snd_mixer_selem_has_playback_volume(e)) {
      if (name == "Master") master_ = e;
      if (name == "PCM" || name == "Wave") wave_ = e;
      playback.push_back(e);
    }
    if (snd_mixer_selem_has_capture_volume(e)) capture.push_back(e);
  }
  // Named controls win. Otherwise the first playback-volume element becomes master and the second
  // becomes wave.
  if (!master_ && !playback.empty()) master_ = playback.front();
  if (!wave_ && playback.size() > 1) wave_ = playback[1];
  if (!capture.empty()) capture_ = capture.front();
  handle_ = h;
  return true;
}

snd_mixer_elem_t* AlsaBoardMixer::Element(MixerLine line) const {
  switch (line) {
    case MixerLine::PlaybackMaster:
      return master_;
    case MixerLine::PlaybackWave:
      return wave_;
    case MixerLine::RecordSource:
      return capture_;
    case MixerLine::RecordMaster:
      // RecordMaster has no element, so its volume and mute requests are ignored.
      return nullptr;
  }
  return nullptr;
}

void AlsaBoardMixer::SetVolume(MixerLine line, std::uint16_t left, std::uint16_t right) {
  snd_mixer_elem_t* e = Element(line);
  if (!e) return;
  long lo = 0, hi = 0;
  // The record source uses the capture range and every other line the playback range. Only the two
  // front channels are set, and nothing changes if the range cannot be read.
  if (line == MixerLine::RecordSource) {
    if (snd_mixer_selem_get_capture_volume_range(e, &lo, &hi) < 0) return;
    snd_mixer_selem_set_capture_volume(e, SND_MIXER_SCHN_FRONT_LEFT, Scale(left, lo, hi));
    snd_mixer_selem_set_capture_volume(e, SND_MIXER_SCHN_FRONT_RIGHT, Scale(right, lo, hi));
  } else {
    if (snd_mixer_selem_get_playback_volume_range(e, &lo, &hi) < 0) return;
    snd_mixer_selem_set_playback_volume(e, SND_MIXER_SCHN_FRONT_LEFT, Scale(left, lo, hi));
    snd_mixer_selem_set_playback_volume(e, SND_MIXER_SCHN_FRONT_RIGHT, Scale(right, lo, hi));
  }
}

void AlsaBoardMixer::SetMute(MixerLine line, bool mute) {
  snd_mixer_elem_t* e = Element(line);
  if (!e) return;
  // The recording source's switch bypasses its gain stage; it is left to the gain value.
  if (line != MixerLine::RecordSource && snd_mixer_selem_has_playback_switch(e))
    snd_mixer_selem_set_playback_switch_all(e, mute ? 0 : 1);
}

// The index counts only elements that have a capture switch, in element order, and every other
// switch is turned off. An index past the last one turns them all off.
void AlsaBoardMixer::SelectRecordSource(int index) {
  if (!handle_) return;
  int i = 0;
  for (snd_mixer_elem_t* e = snd_mixer_first_elem(handle_); e; e = snd_mixer_elem_next(e)) {
    if (!snd_mixer_selem_has_capture_switch(e)) continue;
    snd_mixer_selem_set_capture_switch_all(e, i == index ? 1 : 0);
    ++i;
  }
}

}  // namespace vorn
