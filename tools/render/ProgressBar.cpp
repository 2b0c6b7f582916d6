/*
 * Draws a 40-character text bar and overwrites it in place; shownPercent links the calls and is -1
 * while no line is open.
 */
#include "tools/render/ProgressBar.h"

#include <algorithm>
#include <cmath>
#include <iomanip>
#include <string>

namespace cindral::render
{
ProgressBar::ProgressBar (std::ostream& stream, bool isEnabled)
    : out (stream)
    , enabled (isEnabled)
{
}

ProgressBar::~ProgressBar() { finish(); }

void ProgressBar::update (double fraction)
{
    if (!enabled)
        return;

    // Rounding down keeps 100 % for a finished render: 0.999 shows as 99.
    const int percent = static_cast<int> (std::floor (std::clamp (fraction, 0.0, 1.0) * 100.0));
    if (percent == shownPercent)
        return;
    shownPercent = percent;

    constexpr int width = 40;
    const int filled = percent * width / 100;
    out << "\rRendering [" << std::string (static_cast<size_t> (filled), '#')
        << std::string (static_cast<size_t> (width - filled), '.') << "] " << std::setw (3) << percent << " %"
        << std::flush;
}

void ProgressBar::finish()
{
    if (shownPercent >= 0)
        out << "\n" << std::flush;
    // After this a second finish(), such as the destructor's, adds no further newline.
    shownPercent = -1;
}
} // namespace cindral::render
