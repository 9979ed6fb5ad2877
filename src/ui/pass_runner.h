#pragma once
// How a technique window measures without holding up the program: the measurement is cut
// into passes (an averaging pass, a block, a frequency step, a meter tick) and one pass runs
// per turn of the event loop, from a zero timer. Between passes the window stays usable:
// keys, clicks, closing and quitting are seen, and stopping is simply not running the next
// pass.

#include <QObject>
#include <functional>

class QTimer;

namespace vorn {

class PassRunner : public QObject {
 public:
  // `pass` runs one pass and says whether another one follows.
  PassRunner(QObject* parent, std::function<bool()> pass);

  // Passes follow each other at once (0, the default) or `ms` apart (a meter's tick).
  void SetInterval(int ms);
  void Start();
  // No further pass runs; a pass under way finishes first.
  void Stop();
  bool Running() const;
  // True while a pass runs. A pass that shows a modal box runs the event loop; the timer
  // then does not start another pass inside it.
  bool InPass() const { return in_pass_; }

 private:
  void Tick();

  QTimer* timer_;
  std::function<bool()> pass_;
  bool in_pass_ = false;
};

}  // namespace vorn
