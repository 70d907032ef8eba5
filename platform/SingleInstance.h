#pragma once
// One running instance per user: a lock file in the user's runtime folder.
// A lock left by a crashed instance does not block a start.
#include <memory>
#include <string>

class QLockFile;

namespace kx {

class SingleInstance {
public:
    explicit SingleInstance(const std::string& name);
    ~SingleInstance();
    // True when another live instance already holds the lock.
    bool AlreadyRunning() const { return !owned; }
    void Release();
    std::string LockPath() const { return path; }

private:
    std::string path;
    std::unique_ptr<QLockFile> lock;
    bool owned = false;
};

} // namespace kx
