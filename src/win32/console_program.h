#pragma once
// What a console program of the Windows front-end asks of the system
// directly: its arguments and its own file as UTF-8, C runtime files opened
// by UTF-8 names, and whether a descriptor is a console. The names reach
// the system through the wide calls, as every path of the front-end does,
// so a file named in any language works whatever the ANSI code page.
// Kept apart from the player's objects so that the authoring tool links
// this and the UTF-8 helper only.
#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace gs::win32 {

// The arguments after the program's name, split as the C runtime splits a
// command line, each as UTF-8. EncodingError when one holds an unpaired
// surrogate: patched, it would name another file.
std::vector<std::string> ArgumentsOf(std::wstring_view command_line);
std::vector<std::string> ProgramArguments();

// The running program's file as UTF-8; "" when the system does not tell
// it or its name cannot be written in UTF-8.
std::string ProgramFile();

// _wfopen of a UTF-8 name; null with errno set when the file cannot be
// opened, or EILSEQ when the name is not valid UTF-8.
std::FILE* OpenFileUtf8(const std::string& path, const char* mode);

// A descriptor of a new file, opened for writing in binary mode and not
// inherited by child processes; -1 with errno set when anything already
// has the name (EEXIST) or the file cannot be made.
int CreateNewFileUtf8(const std::string& path);

// Writes all of `bytes` to the descriptor or returns false.
bool WriteAllTo(int fd, const void* bytes, std::size_t size);
int CloseDescriptor(int fd);

// True when the descriptor is a character device (a console), where a
// progress line that rewrites itself belongs; false for files and pipes.
bool IsTerminal(int fd);

}  // namespace gs::win32
