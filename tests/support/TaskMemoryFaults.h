#pragma once
// Task memory that fails on demand, for the out-of-memory paths. A test
// program that includes support/TaskMemoryFaults.cpp among its own sources
// gets this task memory in place of the platform's.

// Makes the calling thread's next CoTaskMemAlloc fail.
void CoTaskMemFailNextAllocationForTesting();
