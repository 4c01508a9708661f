#pragma once
// Waiting in a test for something another thread or process brings about.

#include <functional>

// Polls condition until it holds or timeoutMs have passed; the thread's
// events are processed meanwhile, so queued notices and timers still run.
// Returns whether the condition held.
bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 5000);
