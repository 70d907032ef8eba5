#pragma once
// Opens an address or a local file in the desktop's default application,
// never through a shell command line.
#include <functional>
#include <string>

namespace kx {

// Launch results in the classic form: above 32 = opened; else an error code
// (2 = file not found, 31 = no application for it).
enum { OPEN_OK = 33, OPEN_FILE_NOT_FOUND = 2, OPEN_NO_ASSOCIATION = 31 };

int OpenUrl(const std::string& address);

using OpenUrlHook = std::function<int(const std::string&)>;
OpenUrlHook SetOpenUrlHook(OpenUrlHook hook);

} // namespace kx
