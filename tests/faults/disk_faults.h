// A disk that fails on demand. Once a FailingDisk has been made, every SQLite connection opened in the process writes
// through it to the system's own file layer, and while it lives the write chosen with failWrite() reports an I/O
// error instead of writing. The layer stays in place for connections that outlive it, writing without faults.
#pragma once

namespace dravik::test {

class FailingDisk {
public:
    FailingDisk();
    ~FailingDisk();
    FailingDisk(const FailingDisk &) = delete;
    FailingDisk &operator=(const FailingDisk &) = delete;

    // The nth write from now fails, and only that one; 0 fails none.
    void failWrite(int nth);
    // Every write from now fails, as on a full disk.
    void failAllWrites();
    // Whether the chosen write has come and failed since failWrite().
    bool failed() const;
};

} // namespace dravik::test
