/*
 * Wraps the pthread read/write lock calls so that a nonzero result from init, lock or unlock ends
 * the process through CHECK_EQ.
 */
#include "utils/rw_lock.h"

#include "utils/logging.h"

namespace morvik {
namespace zent {

RWLock::RWLock() {
  CHECK_EQ(pthread_rwlock_init(&lock_, nullptr), 0) << "init read/write lock failed";
}

RWLock::~RWLock() {
  pthread_rwlock_destroy(&lock_);
}

void RWLock::RDLock() {
  CHECK_EQ(pthread_rwlock_rdlock(&lock_), 0) << "acquire read lock failed";
}

void RWLock::WRLock() {
  CHECK_EQ(pthread_rwlock_wrlock(&lock_), 0) << "acquire write lock failed";
}

// Releases a read or a write hold alike.
void RWLock::UNLock() { CHECK_EQ(pthread_rwlock_unlock(&lock_), 0) << "unlock failed"; }

}  // namespace zent
}  // namespace morvik
