// A module for the loader's tests: one exported function.
extern "C" __attribute__((visibility("default"))) int halvoren_sample_answer(int value) { return value * 2 + 1; }
