#pragma once
// Where the Windows player is installed with the authoring programs, so that
// a new saver needs no player named by hand.
#include <string>
#include <vector>

namespace gs::authoring {

// The places the player is looked for, in the order they are tried, for the
// program at `program_path` (UTF-8): glimmerset-player.scr beside it, or,
// elsewhere than on Windows, ../share/glimmerset/glimmerset-player.scr from
// its folder. None when `program_path` is "" (the system did not tell it).
std::vector<std::string> InstalledPlayerPlaces(const std::string& program_path);

// The first of those places that holds a file; "" when none does.
std::string FindInstalledPlayer(const std::string& program_path);

}  // namespace gs::authoring
