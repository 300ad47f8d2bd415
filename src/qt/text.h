#pragma once
// Texts of the payload and names derived from them. Windows savers store
// their texts in the Windows-1252 code page; file names made from a title
// must be plain names inside our own folders, never paths.
#include <QString>
#include <string>

namespace gs::qt {

// Windows-1252 bytes as text: Latin-1 except for 0x80-0x9F, where the code
// page has typographic marks (and five unassigned bytes, kept as U+FFFD).
QString FromWindows1252(const std::string& bytes);
// Text as Windows-1252 bytes, for texts written into a saver; a character
// the code page does not have becomes '?'.
std::string ToWindows1252(const QString& text);

// A file name for `title`: letters, digits, blank, '-', '_' and '.' stay,
// anything else becomes '_'; no leading dot, at most 80 characters, never
// empty. When anything was changed a short checksum of the original keeps
// different titles apart ("A/B" and "A_B").
std::string SafeFileName(const std::string& title);

}  // namespace gs::qt
