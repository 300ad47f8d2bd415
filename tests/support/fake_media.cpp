/*
 * Keeps a player's state without playing anything, and posts results to the loop's queue, so they
 * reach the core at a later delivery and not inside the call. Play needs a successful Open first.
 * Open writes its log line before it can fail, Play and Close only after their faults are passed.
 */
#include "support/fake_media.h"

#include <filesystem>
#include <fstream>

namespace gs::platform {

std::string FakeMedia::Name() const { return std::filesystem::path(file_name).filename().string(); }

void FakeMedia::Close() {
  // A device that fails to close is left as it was.
  if (open && close_fault.Trips(Name())) throw MediaError("cannot close " + file_name);
  // Kept because `open` is cleared before the last check: closing with nothing open must not
  // report success.
  const bool had = open;
  if (open) loop_.log.push_back("media.close " + file_name);
  open = false;
  if (playing) {
    playing = false;
    // Queued ahead of the close's own result, so the core hears of the aborted play first.
    if (play_notify) loop_.Post(MediaResult::Aborted);
  }
  if (had && notify) loop_.Post(MediaResult::Successful);
  notify = false;
}

void FakeMedia::Open() {
  loop_.log.push_back("media.open " + file_name);
  const auto name = Name();
  if (fail_open.count(name) || open_fault.Trips(name) || !std::filesystem::exists(file_name)) throw MediaError("cannot open " + file_name);
  open = true;
  natural = {0, 0, 0, 0};
  std::ifstream in(file_name, std::ios::binary);
  std::string tag;
  int w = 0, h = 0;
  // "VIDEO 320 240" gives {0, 0, 320, 240}; other content leaves the empty rectangle.
  if (in >> tag >> w >> h && tag == "VIDEO") natural = {0, 0, w, h};
  display_rect = natural;
  notify = false;
}

void FakeMedia::Play() {
  if (!open) throw MediaError("nothing open");
  if (play_fault.Trips(Name())) throw MediaError("cannot play " + file_name);
  loop_.log.push_back("media.play " + file_name);
  played.push_back(file_name);
  // The play being replaced still gets its one result, queued before the new play can end.
  if (playing && play_notify) loop_.Post(MediaResult::Superseded);
  playing = true;
  play_notify = true;
  notify = false;
}

}  // namespace gs::platform
