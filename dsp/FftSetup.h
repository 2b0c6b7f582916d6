#pragma once

namespace cindral::dsp
{
// Makes the FFT library's planner safe to use from several threads at once.
// The convolvers' loader threads, the IR builder and the preparation thread
// all create FFT plans, so this must run before the first of them is built.
// Any thread; cheap after the first call.
void ensureFftThreadSafety();
} // namespace cindral::dsp
