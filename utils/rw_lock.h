// A reader/writer lock over one POSIX lock. Failures of the
// lock calls are fatal.
#pragma once

#include <pthread.h>

namespace morvik {
namespace zent {

class RWLock {
 public:
  RWLock();
  ~RWLock();
  RWLock(const RWLock&) = delete;
  RWLock& operator=(const RWLock&) = delete;

  void RDLock();
  void WRLock();
  void UNLock();

 private:
  pthread_rwlock_t lock_;
};

class ReadLockGuard {
 public:
  explicit ReadLockGuard(RWLock* lock) : lock_(lock) { lock_->RDLock(); }
  ~ReadLockGuard() { lock_->UNLock(); }
  ReadLockGuard(const ReadLockGuard&) = delete;
  ReadLockGuard& operator=(const ReadLockGuard&) = delete;

 private:
  RWLock* lock_;
};

class WriteLockGuard {
 public:
  explicit WriteLockGuard(RWLock* lock) : lock_(lock) { lock_->WRLock(); }
  ~WriteLockGuard() { lock_->UNLock(); }
  WriteLockGuard(const WriteLockGuard&) = delete;
  WriteLockGuard& operator=(const WriteLockGuard&) = delete;

 private:
  RWLock* lock_;
};

}  // namespace zent
}  // namespace morvik
