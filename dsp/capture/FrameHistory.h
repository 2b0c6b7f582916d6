#pragma once

#include <algorithm>
#include <cstring>
#include <vector>

namespace cindral::dsp::capture
{
// A multi-channel signal with the last `past` frames kept in front of the
// frames being written, for causal and dilated convolutions. Rows are
// contiguous; the write position runs on through spare room and moves the
// kept frames back to the front only when the room is used up.
class FrameHistory
{
public:
    // Builder thread.
    void allocate (int rowCount, int pastFrames, int maximumBlock)
    {
        rows = rowCount;
        past = pastFrames;
        stride = past + std::max (4 * maximumBlock, past);
        data.assign (static_cast<size_t> (rows) * static_cast<size_t> (stride), 0.0f);
        position = past;
    }

    // Audio thread: makes room for n more frames (n <= the maximum block) and
    // returns the first of them in row 0; earlier frames lie before it.
    float* prepareWrite (int n) noexcept
    {
        if (position + n > stride)
        {
            for (int r = 0; r < rows; ++r)
            {
                auto* row = data.data() + static_cast<size_t> (r) * static_cast<size_t> (stride);
                std::memmove (row, row + position - past, static_cast<size_t> (past) * sizeof (float));
            }
            position = past;
        }
        return data.data() + position;
    }

    // Audio thread: the frames written since prepareWrite are now the newest.
    void commit (int n) noexcept { position += n; }

    void clear() noexcept
    {
        std::fill (data.begin(), data.end(), 0.0f);
        position = past;
    }

    int rowStride() const noexcept { return stride; }
    const std::vector<float>& contents() const noexcept { return data; }
    int writePosition() const noexcept { return position; }

    // Audio thread: puts back a copy taken from a history of the same shape.
    void restore (const std::vector<float>& savedContents, int savedPosition) noexcept
    {
        std::copy (savedContents.begin(), savedContents.end(), data.begin());
        position = savedPosition;
    }

private:
    std::vector<float> data;
    int rows = 0;
    int past = 0;
    int stride = 0;
    int position = 0;
};
} // namespace cindral::dsp::capture
