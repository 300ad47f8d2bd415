/*
 * Derives the places to look from the path of a program and probes them in order, stopping at the
 * first regular file. Strings are UTF-8 at both ends and become filesystem paths just for joining
 * and probing.
 */
#include "authoring/installed_player.h"

#include <filesystem>
#include <system_error>

namespace gs::authoring {
namespace {

// Paths are UTF-8 whatever the system's code page.
std::filesystem::path PathOf(const std::string& utf8) { return std::filesystem::path(std::u8string(utf8.begin(), utf8.end())); }

std::string Utf8Of(const std::filesystem::path& path) {
  const std::u8string s = path.u8string();
  return std::string(s.begin(), s.end());
}

}  // namespace

std::vector<std::string> InstalledPlayerPlaces(const std::string& program_path) {
  if (program_path.empty()) return {};
  const std::filesystem::path dir = PathOf(program_path).parent_path();
  std::vector<std::string> places = {Utf8Of(dir / "glimmerset-player.scr")};
#ifndef _WIN32
  places.push_back(Utf8Of(dir.parent_path() / "share" / "glimmerset" / "glimmerset-player.scr"));
#endif
  return places;
}

std::string FindInstalledPlayer(const std::string& program_path) {
  for (const std::string& place : InstalledPlayerPlaces(program_path)) {
    // Taking an error code keeps the probe from throwing: a place that is missing or cannot be
    // examined counts as no file, and the next is tried.
    std::error_code ec;
    if (std::filesystem::is_regular_file(PathOf(place), ec)) return place;
  }
  return {};
}

}  // namespace gs::authoring
