#pragma once

#include <ostream>

namespace cindral::render
{
// A one-line progress bar redrawn in place ("\r") whenever the shown percentage
// changes. A disabled bar draws nothing.
class ProgressBar
{
public:
    ProgressBar (std::ostream& stream, bool enabled);
    ~ProgressBar();

    ProgressBar (const ProgressBar&) = delete;
    ProgressBar& operator= (const ProgressBar&) = delete;

    void update (double fraction);

    // Ends the line, if anything was drawn.
    void finish();

private:
    std::ostream& out;
    bool enabled;
    int shownPercent = -1;
};
} // namespace cindral::render
