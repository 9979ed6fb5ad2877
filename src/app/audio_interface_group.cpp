/*
 * Builds the options window's audio-device group and writes the user's choice back into the
 * general settings. The constructor fills a list with the board's entry first, then one entry per
 * device, and presets the capture spin boxes and the playback text from ChannelMapOf. Store reads
 * the widgets back: it writes the device name, and it calls StoreChannelMap only when a channel
 * value differs from what ChannelMapOf reports. Playback channels are kept as a bit mask with
 * channel n in bit n-1, and PlaybackText and PlaybackMask convert between that mask and the comma
 * list.
 */
#include "app/audio_interface_group.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QStringList>
#include <QVBoxLayout>
#include <optional>

#include "hardware/audio.h"
#include "hardware/generic_interface.h"

namespace vorn {

namespace {

// Lists the set bits as 1-based channel numbers, so mask 0b101 gives "1,3". Mask 0 gives an empty
// string, which the field shows as its placeholder "every channel".
QString PlaybackText(std::uint32_t mask) {
  QStringList list;
  for (int c = 0; c < 32; ++c)
    if (mask & (1u << c)) list << QString::number(c + 1);
  return list.join(",");
}

// "1,2" -> mask; empty -> 0 (every channel); nothing when it is not channel numbers.
std::optional<std::uint32_t> PlaybackMask(const QString& text) {
  std::uint32_t mask = 0;
  if (text.trimmed().isEmpty()) return 0u;
  for (const QString& item : text.split(',')) {
    bool ok = false;
    const int c = item.trimmed().toInt(&ok);
    // Only channels 1 to 8 pass. A number outside that range, a non-number, or an empty item such
    // as the one in "1,,2" or "1," rejects the whole text.
    if (!ok || c < 1 || c > 8) return std::nullopt;
    mask |= 1u << (c - 1);
  }
  return mask;
}

}  // namespace

AudioInterfaceGroup::AudioInterfaceGroup(const GeneralSettings& g,
                                         const std::vector<AudioDeviceInfo>& devices,
                                         const std::string& in_use, const std::string& notice,
                                         QWidget* parent)
    : QGroupBox("Audio Interface ", parent) {
  setObjectName("AudioInterfaceGroup");
  auto* layout = new QVBoxLayout(this);
  list_ = new QListWidget(this);
  list_->setObjectName("AudioInterfaceList");
  // The item's user data holds the device name, which is empty for the board, and Store reads it
  // back from there. The shown text may carry the "(in use)" suffix. If no entry matches the
  // stored device, no item is current and Store keeps the stored device.
  auto add = [&](const std::string& name, const QString& text) {
    auto* item = new QListWidgetItem(text, list_);
    item->setData(Qt::UserRole, QString::fromStdString(name));
    if (name == in_use) item->setText(text + "  (in use)");
    if (name == g.AudioDevice) list_->setCurrentItem(item);
  };
  add("", QString(kBoardName) + " - the measurement board");
  for (const AudioDeviceInfo& d : devices) add(d.name, QString::fromStdString(DeviceLine(d)));
  layout->addWidget(list_);

  const ChannelMap map = ChannelMapOf(g);
  auto* form = new QFormLayout;
  channel_a_ = new QSpinBox(this);
  channel_a_->setObjectName("CaptureChannelA");
  channel_a_->setRange(1, 32);
  channel_a_->setValue(map.capture_a);
  channel_b_ = new QSpinBox(this);
  channel_b_->setObjectName("CaptureChannelB");
  channel_b_->setRange(1, 32);
  channel_b_->setValue(map.capture_b);
  playback_ = new QLineEdit(PlaybackText(map.playback), this);
  playback_->setObjectName("PlaybackChannels");
  playback_->setPlaceholderText("every channel");
  form->addRow("CH A is capture channel", channel_a_);
  form->addRow("CH B is capture channel", channel_b_);
  form->addRow("Signal on playback channels", playback_);
  layout->addLayout(form);
  notice_ = new QLabel(QString::fromStdString(notice), this);
  notice_->setObjectName("CalibrationNotice");
  notice_->setWordWrap(true);
  notice_->setVisible(!notice.empty());
  layout->addWidget(notice_);
}

bool AudioInterfaceGroup::Store(GeneralSettings& g) const {
  bool changed = false;
  if (const QListWidgetItem* item = list_->currentItem()) {
    // The stored name keeps at most 63 characters, and `changed` compares the shortened name
    // against the stored one.
    const std::string device = item->data(Qt::UserRole).toString().toStdString().substr(0, 63);
    changed = device != g.AudioDevice;
    g.AudioDevice = device;
  }
  // This is read after the device is written, so the comparison uses the settings as they now
  // stand.
  const ChannelMap before = ChannelMapOf(g);
  ChannelMap map = before;
  map.capture_a = channel_a_->value();
  map.capture_b = channel_b_->value();
  // Text that is not a channel list leaves the playback mask at its stored value, so it does not
  // count as a change.
  if (const std::optional<std::uint32_t> mask = PlaybackMask(playback_->text()))
    map.playback = *mask;
  // Unchanged channels stay as stored (a default stays a default).
  if (map.capture_a != before.capture_a || map.capture_b != before.capture_b ||
      map.playback != before.playback) {
    StoreChannelMap(map, g);
    changed = true;
  }
  return changed;
}

}  // namespace vorn
