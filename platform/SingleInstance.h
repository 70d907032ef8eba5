#pragma once
// One running instance per user: an advisory lock on a file in the user's
// runtime folder. The kernel drops it when its holder ends, however it ends,
// so a crashed instance never blocks a start.
#include <string>

namespace kx {

class SingleInstance {
public:
    explicit SingleInstance(const std::string& name);
    ~SingleInstance();
    SingleInstance(const SingleInstance&) = delete;
    SingleInstance& operator=(const SingleInstance&) = delete;
    // True when another live instance holds the lock. A lock that cannot be
    // taken for another reason (no runtime folder) does not stop a start.
    bool AlreadyRunning() const { return heldElsewhere; }
    void Release();

private:
    std::string path;
    int fd = -1;
    bool heldElsewhere = false;
};

} // namespace kx
