#pragma once

// The code every worker sends first in its result signal (as an unsigned byte).
enum WorkerResult : unsigned char { TOLV_SUCCESS = 0, TOLV_FAILED = 1, TOLV_RUNNING = 2 };
