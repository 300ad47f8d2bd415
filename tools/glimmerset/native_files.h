#pragma once
// The few things the command line asks of the system directly: its
// arguments and its own path as UTF-8, and files named by UTF-8 paths.
// Paths travel through the verbs as UTF-8 on every system; on Windows they
// become UTF-16 only at the system's door, so a file name in any language
// works whatever the ANSI code page.
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/files.h"

namespace gs::cli {

// The command line without the program name, as UTF-8.
std::vector<std::string> CommandLineArgs(int argc, char** argv);

// The path of the running program, "" when the system does not tell it.
std::string ProgramPath();

std::filesystem::path PathOf(const std::string& utf8);
std::string Utf8Of(const std::filesystem::path& path);

struct FileCloser {
  void operator()(std::FILE* f) const {
    if (f) std::fclose(f);
  }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// std::fopen with a UTF-8 name; null when the file cannot be opened.
FilePtr OpenFile(const std::string& utf8, const char* mode);

// A descriptor of a new file, refused when anything (also a symbolic link)
// already has the name; -1 with errno set otherwise. Binary on Windows.
int CreateNewFile(const std::string& utf8);
// Writes all of `bytes` to the descriptor or returns false.
bool WriteAll(int fd, const void* bytes, std::size_t size);
int CloseFile(int fd);

// True when the descriptor is a terminal (a console on Windows).
bool IsTerminal(int fd);

// A file for reading, for the payload reader; platform::FileError when it
// cannot be opened.
std::unique_ptr<platform::InputFile> OpenInput(const std::string& utf8);

}  // namespace gs::cli
