#pragma once
// Modules: shared libraries beside the executable that korvex does not link,
// opened at their first use, once per process, and kept loaded (threads they
// start may outlive any owner that could close them).
#include <string>

namespace kx {

// The folder of the running executable ("" when it cannot be read).
std::string ExecutableFolder();

// The function entry of the module file in folder, or null with the reason in
// why, which starts with prefix and names the file looked for. The answer for
// a folder and file never changes. A file that is not a regular one, or that
// ends before its own headers say, is refused before dlopen sees it: dlopen
// would block on a FIFO and die of SIGBUS on a file cut short.
void* ModuleEntry(const std::string& folder, const char* file, const char* entry, const std::string& prefix,
                  std::string& why);

} // namespace kx
