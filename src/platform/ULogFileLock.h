#pragma once
// The one process-wide lock: held by whoever appends a line to a log file, from opening the file
// to closing it, so lines from different threads never interleave.

#include <mutex>

std::mutex& LogFileLock();
