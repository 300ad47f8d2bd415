/*
 * Converts payload texts between Windows-1252 bytes and Qt's UTF-16, and turns a title into one
 * plain file name. Both conversions share one table for 0x80-0x9F, indexed in one direction and
 * searched in the other; other values in the code page map to themselves. The file name is built
 * from the raw bytes, without either conversion.
 */
#include "qt/text.h"

#include <array>
#include <cstdint>
#include <cstdio>

namespace gs::qt {
namespace {

// 0x80..0x9F of Windows-1252.
constexpr std::array<char16_t, 32> kHigh = {
    0x20AC, 0xFFFD, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0xFFFD, 0x017D, 0xFFFD, 0xFFFD, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0xFFFD, 0x017E, 0x0178};

bool Kept(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
         c == '_' || c == '.';
}

}  // namespace

QString FromWindows1252(const std::string& bytes) {
  QString out;
  out.reserve(static_cast<qsizetype>(bytes.size()));
  for (char ch : bytes) {
    // Plain char may be signed; as a negative value, 0x80 would miss the range test instead of
    // reaching kHigh[0], U+20AC.
    const auto c = static_cast<unsigned char>(ch);
    out += (c >= 0x80 && c <= 0x9F) ? QChar(kHigh[c - 0x80u]) : QChar(static_cast<char16_t>(c));
  }
  return out;
}

std::string ToWindows1252(const QString& text) {
  std::string out;
  out.reserve(static_cast<std::size_t>(text.size()));
  for (QChar qc : text) {
    const char16_t c = qc.unicode();
    if (c < 0x80 || (c >= 0xA0 && c <= 0xFF)) {
      out += static_cast<char>(c);
      continue;
    }
    // Stays '?' for U+FFFD too, so an unassigned byte such as 0x81 does not survive a round trip.
    // A surrogate pair gives two.
    char byte = '?';
    for (std::size_t i = 0; i < kHigh.size(); ++i) {
      if (kHigh[i] == c && c != 0xFFFD) byte = static_cast<char>(0x80 + i);
    }
    out += byte;
  }
  return out;
}

std::string SafeFileName(const std::string& title) {
  constexpr std::size_t kMax = 80;
  std::string name;
  bool changed = false;
  for (char ch : title) {
    const auto c = static_cast<unsigned char>(ch);
    if (Kept(c)) {
      name += ch;
    } else {
      name += '_';
      changed = true;
    }
  }
  // Runs after the replacement: "../x" is ".._x" by now and ends as "_x".
  while (!name.empty() && name.front() == '.') {
    name.erase(0, 1);
    changed = true;
  }
  while (!name.empty() && (name.back() == ' ' || name.back() == '.')) {
    name.pop_back();
    changed = true;
  }
  if (name.size() > kMax) {
    name.resize(kMax);
    changed = true;
  }
  if (name.empty()) {
    name = "untitled";
    changed = true;
  }
  if (changed) {
    // FNV-1a: stable across runs and machines, which the file name must be.
    std::uint32_t h = 2166136261u;
    // Hashes the title, not the reduced name, which may be the same for different titles. The
    // suffix comes on top of kMax.
    for (char ch : title) {
      h ^= static_cast<unsigned char>(ch);
      h *= 16777619u;
    }
    char suffix[10];
    std::snprintf(suffix, sizeof suffix, "-%08x", h);
    name += suffix;
  }
  return name;
}

}  // namespace gs::qt
