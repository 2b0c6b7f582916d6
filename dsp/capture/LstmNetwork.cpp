/*
 * Runs a stack of LSTM cells one frame at a time and turns the last cell's hidden state into a
 * sample with a weighted sum and a bias. The constructor cuts the flat weight list into cells,
 * then the head, so its takes must stay in that order. While processing, cellInput carries the
 * signal from layer to layer and doubles as scratch, while each cell's hidden and cell vectors are
 * the only state that outlives a frame.
 */
#include "dsp/capture/LstmNetwork.h"

#include "dsp/capture/CaptureKernels.h"
#include "dsp/capture/WeightReader.h"

#include <algorithm>

namespace cindral::dsp::capture
{
LstmNetwork::LstmNetwork (const CaptureSpec& spec)
    : hiddenSize (spec.lstmHiddenSize)
{
    WeightReader weights (spec.weights);
    const auto h = static_cast<size_t> (hiddenSize);
    for (int layer = 0; layer < spec.lstmLayers; ++layer)
    {
        Cell cell;
        cell.inputs = layer == 0 ? spec.lstmInputSize : hiddenSize;
        const auto columns = static_cast<size_t> (cell.inputs) + h;
        const auto matrix = weights.take (4 * h * columns); // gate rows, input columns first
        cell.weightsByColumn.resize (matrix.size());
        // Transposes the matrix so that each input's 4h gate weights are contiguous. With h = 2
        // and one input there are 3 columns, and row 1, column 2 moves from index 5 to 2 * 8 + 1 =
        // 17.
        for (size_t row = 0; row < 4 * h; ++row)
            for (size_t column = 0; column < columns; ++column)
                cell.weightsByColumn[column * 4 * h + row] = matrix[row * columns + column];
        cell.bias = weights.take (4 * h);
        cell.initialHidden = weights.take (h);
        cell.initialCell = weights.take (h);
        cell.hidden = cell.initialHidden;
        cell.cell = cell.initialCell;
        cells.push_back (std::move (cell));
    }
    headWeights = weights.take (h);
    headBias = weights.take (1)[0];
    gates.assign (4 * h, 0.0f);
    // Sized for the widest layer input followed by the h hidden values.
    cellInput.assign (static_cast<size_t> (std::max (spec.lstmInputSize, hiddenSize)) + h, 0.0f);
}

void LstmNetwork::process (const float* in, float* out, int n) noexcept
{
    const auto& k = kernels();
    const int h = hiddenSize;
    for (int t = 0; t < n; ++t)
    {
        cellInput[0] = in[t];
        for (auto& cell : cells)
        {
            // Gates from [input; hidden]: the column-major matrix times the vector.
            std::copy (cell.hidden.begin(), cell.hidden.end(), cellInput.begin() + cell.inputs);
            std::copy (cell.bias.begin(), cell.bias.end(), gates.begin());
            // The roles are swapped here: the input vector acts as a matrix of one row, and the
            // stored columns act as signals of 4h frames, so one call adds up all four gates.
            k.multiplyAdd (gates.data(), 4 * h, cellInput.data(), 1, cell.inputs + h, cell.weightsByColumn.data(),
                           4 * h, 4 * h);
            // The gates lie in the order i, f, g, o: i and f share this sigmoid call, g takes the
            // tanh and o its own sigmoid.
            k.sigmoid (gates.data(), 2 * h);
            k.tanh (gates.data() + 2 * h, h);
            k.sigmoid (gates.data() + 3 * h, h);
            for (int i = 0; i < h; ++i)
            {
                const auto u = static_cast<size_t> (i);
                cell.cell[u] = gates[static_cast<size_t> (h + i)] * cell.cell[u] +
                               gates[u] * gates[static_cast<size_t> (2 * h + i)];
                // The layer's input has been used up by now, so its front can hold the new cell
                // state for the tanh.
                cellInput[u] = cell.cell[u];
            }
            k.tanh (cellInput.data(), h);
            for (int i = 0; i < h; ++i)
            {
                const auto u = static_cast<size_t> (i);
                cell.hidden[u] = gates[static_cast<size_t> (3 * h + i)] * cellInput[u];
                cellInput[u] = cell.hidden[u]; // the next layer's input
            }
        }
        float y = headBias;
        const auto& last = cells.back().hidden;
        for (size_t i = 0; i < headWeights.size(); ++i)
            y += headWeights[i] * last[i];
        out[t] = y;
    }
}

void LstmNetwork::clearState() noexcept
{
    for (auto& cell : cells)
    {
        cell.hidden = cell.initialHidden;
        cell.cell = cell.initialCell;
    }
}

void LstmNetwork::saveSettledState()
{
    for (auto& cell : cells)
    {
        // The settled vectors start empty, so the first save allocates; restoring only copies into
        // storage that exists.
        cell.settledHidden = cell.hidden;
        cell.settledCell = cell.cell;
    }
}

void LstmNetwork::restoreSettledState() noexcept
{
    for (auto& cell : cells)
    {
        std::copy (cell.settledHidden.begin(), cell.settledHidden.end(), cell.hidden.begin());
        std::copy (cell.settledCell.begin(), cell.settledCell.end(), cell.cell.begin());
    }
}
} // namespace cindral::dsp::capture
