/*
 * A function-local static, created on first call and shared by every thread.
 */
#include "platform/ULogFileLock.h"

std::mutex& LogFileLock() {
  static std::mutex lock;
  return lock;
}
