#pragma once
// How many processor cores this process may run on: those `taskset` or a
// batch scheduler leave it, which may be fewer than the machine has.

// At least 1.
unsigned UsableCores();
