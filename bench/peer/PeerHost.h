#pragma once

#include <memory>
#include <string>
#include <vector>

namespace cindral::bench
{
// A small LV2 host on lilv, for timing peer plug-ins beside our own: it loads
// one plug-in, sets its control ports by symbol, hands it a file through its
// first writable path parameter (a patch:Set message on its control port) and
// runs its worker between blocks, outside the timed run() calls.
class PeerHost
{
public:
    PeerHost();
    ~PeerHost();
    PeerHost (const PeerHost&) = delete;
    PeerHost& operator= (const PeerHost&) = delete;

    // Loads and activates the plug-in; false with a reason when it cannot.
    bool load (const std::string& uri, double sampleRate, int blockSize, std::string& error);

    int numAudioInputs() const;
    int numAudioOutputs() const;

    // Sets an input control port; false when the plug-in has none of that symbol.
    bool setControl (const std::string& symbol, float value);
    // The value of a control port (input or output) as of the last block; 0 when there is none.
    float control (const std::string& symbol) const;

    // Sends the file to a path parameter (by URI; empty: the first one the
    // plug-in declares writable). It takes effect as the plug-in's worker
    // finishes: run silence until the plug-in says it has.
    bool sendFile (const std::string& parameterUri, const std::string& path, std::string& error);

    // Runs one block of n samples (n up to the block size); inputs and outputs
    // as many as the plug-in has.
    void run (const float* const* inputs, float* const* outputs, int n);

    // Runs the worker for what the last blocks scheduled.
    void serviceWorker();

private:
    struct State;
    std::unique_ptr<State> state;
};
} // namespace cindral::bench
