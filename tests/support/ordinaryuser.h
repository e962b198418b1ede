#pragma once
// File accesses of this thread as an ordinary user while it lives, so that
// folder and file permissions stop the tests even when they run as root: the
// file-system user becomes "nobody", which also drops root's power to
// override permissions. Files the test made must be open to that user (e.g.
// mode 0777 for the temporary folder).

#include <sys/fsuid.h>
#include <unistd.h>

class OrdinaryUser {
  public:
    static constexpr uid_t kNobody = 65534;

    OrdinaryUser() : root_(geteuid() == 0) {
        if (root_) {
            setfsuid(kNobody);
            active_ = setfsuid(kNobody) == static_cast<int>(kNobody);
        }
    }
    ~OrdinaryUser() {
        if (root_) setfsuid(0);
    }
    OrdinaryUser(const OrdinaryUser&) = delete;
    OrdinaryUser& operator=(const OrdinaryUser&) = delete;

    // False when the change of user failed (permissions then do not stop root).
    bool Active() const { return active_ || !root_; }
    // Whether the tests run as root, and so can hand files to another owner.
    bool Root() const { return root_; }

  private:
    bool root_;
    bool active_ = false;
};
