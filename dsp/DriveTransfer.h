#pragma once

namespace cindral::dsp
{
// The static transfer curve of a drive mode: its nonlinearity alone, without the
// filters, envelope follower or DC blocker around it, for the drive curve
// display. drive, texture and bias in 0..1; the mode's pre-gain follows drive.
// Pure; any thread.
float driveTransfer (int mode, float drive, float texture, float bias, float x) noexcept;
} // namespace cindral::dsp
