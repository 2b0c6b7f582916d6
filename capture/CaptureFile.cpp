/*
 * Reads a JSON capture of a neural network into a checked CaptureSpec with its weights and
 * metadata. readCaptureFile loads the bytes and hands them to readCaptureText, which runs readInto
 * and turns exceptions into an error text. Inside, the helpers stop at the first problem by
 * throwing a Refusal. readInto goes through size, syntax, version and metadata, lets one reader
 * per architecture fill the spec, then checks the weights and the total cost. The spec is moved
 * into the result as the last step, so a failed read leaves none.
 */
#include "capture/CaptureFile.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <set>
#include <stdexcept>
#include <sys/stat.h>

namespace cindral::capture
{
using dsp::capture::Activation;
using dsp::capture::Architecture;
using dsp::capture::CaptureSpec;
using dsp::capture::WaveNetArray;
using Json = nlohmann::json;

namespace
{
    // Bounds far above every capture in circulation (the largest standard
    // WaveNets have 16 channels, 20 layers and a receptive field of 8191), low
    // enough that building and playing one cannot take the machine.
    constexpr int maximumNesting = 32;
    // A value over its limit is refused as too large and one under the lowest as impossible, in
    // both cases before it is narrowed to int.
    constexpr int maximumChannels = 128;
    constexpr int maximumKernel = 16;
    constexpr int maximumDilation = 32768;
    constexpr int maximumLayers = 64;
    constexpr int maximumArrays = 8;
    // 192000 samples are four seconds at 48 kHz. This bounds the sum over the layers, since
    // dilations that each pass maximumDilation can still add up to more: six of 32768 with a
    // kernel of 2 reach 196609.
    constexpr int maximumReceptiveField = 192000;
    constexpr int maximumHidden = 256;
    constexpr int maximumLstmLayers = 8;
    constexpr int maximumLinearTaps = 65536;
    constexpr long long maximumWeights = 4 * 1024 * 1024;
    // Playing: a few times the largest captures in circulation, still real time
    // on one core. Loading: the silence run that settles a new network stays
    // well under a second.
    constexpr long long maximumMultiplyAddsPerFrame = 250000;
    // Counts multiply-adds per frame times settling frames. A network at the per-frame limit of
    // 250000 may thus settle for at most 12000 frames, while a lighter one may take longer.
    constexpr long long maximumSettlingWork = 3000000000LL;

    // A type of its own, so that readCaptureText can pass on the wording of a deliberate refusal
    // and give a general text for other exceptions.
    struct Refusal : std::runtime_error
    {
        using std::runtime_error::runtime_error;
    };

    // Being noreturn, it lets a helper that returns a value end in a refusal, and code after a
    // check may rely on that check having held.
    [[noreturn]] void refuse (const juce::String& message) { throw Refusal (message.toStdString()); }

    const juce::String tooLarge = "The capture's network is too large to play";

    // A float such as 16.0 is not a whole number here and is refused. The range is checked on the
    // long long, so 4294967297 is reported as too large instead of wrapping to 1 in the cast.
    int boundedInt (const Json& object, const char* key, int lowest, int highest)
    {
        const auto found = object.find (key);
        if (found == object.end() || !found->is_number_integer())
            refuse (juce::String ("The capture's configuration has no whole number \"") + key + "\"");
        const auto value = found->get<long long>();
        if (value < lowest)
            refuse (juce::String ("The capture's configuration has an impossible \"") + key + "\" (" +
                    juce::String (value) + ")");
        if (value > highest)
            refuse (tooLarge + " (" + key + " " + juce::String (value) + ")");
        return static_cast<int> (value);
    }

    // Absent and null both give the fallback. Other values, such as 1 or "true", are refused
    // rather than converted.
    bool flag (const Json& object, const char* key, bool fallback)
    {
        const auto found = object.find (key);
        if (found == object.end() || found->is_null())
            return fallback;
        if (!found->is_boolean())
            refuse (juce::String ("The capture's configuration has a \"") + key + "\" that is not true or false");
        return found->get<bool>();
    }

    // Names must match exactly, capitals included. Tanh and Fasttanh share one activation, and a
    // value that is not a string falls through to the last refusal.
    Activation activationNamed (const Json& value)
    {
        if (value.is_string())
        {
            const auto name = value.get<std::string>();
            if (name == "Tanh" || name == "Fasttanh")
                return Activation::tanh;
            if (name == "ReLU")
                return Activation::relu;
            if (name == "Sigmoid")
                return Activation::sigmoid;
            if (name == "Hardtanh")
                return Activation::hardTanh;
            if (name == "LeakyReLU")
                return Activation::leakyRelu;
            refuse ("The capture uses an activation that is not supported (" + juce::String (name) + ")");
        }
        refuse ("The capture's configuration has no activation name");
    }

    // One entry stands for one layer, so the length of the list is the layer count: 1 to 64
    // entries, each from 1 to 32768, kept in file order.
    std::vector<int> dilationList (const Json& object, const char* key)
    {
        const auto found = object.find (key);
        if (found == object.end() || !found->is_array() || found->empty())
            refuse (juce::String ("The capture's configuration has no list of \"") + key + "\"");
        if (found->size() > static_cast<size_t> (maximumLayers))
            refuse (tooLarge + " (" + juce::String (static_cast<int> (found->size())) + " layers)");
        std::vector<int> dilations;
        for (const auto& d : *found)
        {
            if (!d.is_number_integer() || d.get<long long>() < 1)
                refuse (juce::String ("The capture's configuration has an impossible dilation"));
            if (d.get<long long>() > maximumDilation)
                refuse (tooLarge + " (dilation " + juce::String (d.get<long long>()) + ")");
            dilations.push_back (static_cast<int> (d.get<long long>()));
        }
        return dilations;
    }

    struct Version
    {
        int major = 0, minor = 0, patch = 0;
        juce::String text;
    };

    // Takes exactly three runs of digits parted by dots: "0.5.4" gives 0, 5 and 4, while "0.5" and
    // "0.5.4-beta" are refused. The digits may number at most nine in total, so that no part can
    // overflow an int. The tests for empty parts are needed because containsOnly also holds for an
    // empty string, as in "0..4".
    Version versionOf (const Json& root)
    {
        const auto found = root.find ("version");
        if (found == root.end() || !found->is_string())
            refuse ("Not a capture file (it has no version)");
        Version v;
        v.text = juce::String (found->get<std::string>());
        const auto parts = juce::StringArray::fromTokens (v.text, ".", "");
        if (parts.size() != 3 || !parts[0].containsOnly ("0123456789") || !parts[1].containsOnly ("0123456789") ||
            !parts[2].containsOnly ("0123456789") || parts[0].isEmpty() || parts[1].isEmpty() || parts[2].isEmpty() ||
            parts.joinIntoString ("").length() > 9)
            refuse ("Not a capture file (its version \"" + v.text.substring (0, 20) + "\" is not a version)");
        v.major = parts[0].getIntValue();
        v.minor = parts[1].getIntValue();
        v.patch = parts[2].getIntValue();
        return v;
    }

    [[noreturn]] void refuseNewer (const Version& v)
    {
        refuse ("This capture uses a newer format (" + v.text + ") that is not supported yet.");
    }

    // Newer files are played when they use nothing the 0.5 format lacks; any key
    // this reader does not know is a feature it cannot play.
    void onlyKnownKeys (const Json& object, const std::set<std::string>& known, const Version& v, bool newer)
    {
        // In a file of the current format unknown keys are simply ignored.
        if (!newer)
            return;
        for (auto it = object.begin(); it != object.end(); ++it)
            if (known.count (it.key()) == 0)
                refuseNewer (v);
    }

    // Each array is checked by itself inside the loop and the joins between arrays after it, since
    // a join needs both neighbours. The spec is filled along the way, so it is complete only when
    // this returns without throwing.
    void readWaveNet (const Json& config, CaptureSpec& spec, const Version& v, bool newer)
    {
        onlyKnownKeys (config, { "layers", "head", "head_scale" }, v, newer);
        const auto head = config.find ("head");
        // A head at this level is refused whatever the version; null means the same as none.
        if (head != config.end() && !head->is_null())
            refuseNewer (v);
        const auto layers = config.find ("layers");
        if (layers == config.end() || !layers->is_array() || layers->empty())
            refuse ("The capture's configuration has no layers");
        if (layers->size() > static_cast<size_t> (maximumArrays))
            refuse (tooLarge + " (" + juce::String (static_cast<int> (layers->size())) + " layer arrays)");
        // Receptive field in samples, starting with the current one. Each layer adds its dilation
        // times one less than the kernel: a kernel of 3 with dilations 1, 2, 4 and so on to 512
        // adds 2 x 1023, so one such array gives 2047 and two give 4093.
        long long field = 1;
        for (const auto& layer : *layers)
        {
            if (!layer.is_object())
                refuse ("The capture's configuration has a layer array that is not an object");
            onlyKnownKeys (layer,
                           { "input_size", "condition_size", "head_size", "channels", "kernel_size", "dilations",
                             "activation", "gated", "head_bias", "head" },
                           v, newer);
            WaveNetArray a;
            a.inputSize = boundedInt (layer, "input_size", 1, maximumChannels);
            a.conditionSize = boundedInt (layer, "condition_size", 1, maximumChannels);
            a.channels = boundedInt (layer, "channels", 1, maximumChannels);
            a.kernelSize = boundedInt (layer, "kernel_size", 1, maximumKernel);
            a.dilations = dilationList (layer, "dilations");
            const auto activation = layer.find ("activation");
            if (activation == layer.end())
                refuse ("The capture's configuration has no activation name");
            // In a newer file, an activation that is not a plain name is taken as a feature of
            // that format. In a current one, activationNamed reports the missing name instead.
            if (newer && !activation->is_string())
                refuseNewer (v);
            a.activation = activationNamed (*activation);
            a.gated = flag (layer, "gated", false);
            const auto layerHead = layer.find ("head");
            // When this object is present, head_size and head_bias beside it are not read.
            if (layerHead != layer.end())
            {
                // The newer spelling of the same head: a 1x1 with or without bias.
                if (!layerHead->is_object())
                    refuseNewer (v);
                // Passes true whatever the file's own version, so an unknown key in this object is
                // refused in current files too.
                onlyKnownKeys (*layerHead, { "out_channels", "kernel_size", "bias" }, v, true);
                if (boundedInt (*layerHead, "kernel_size", 1, maximumKernel) != 1)
                    refuseNewer (v);
                a.headSize = boundedInt (*layerHead, "out_channels", 1, maximumChannels);
                a.headBias = flag (*layerHead, "bias", false);
            }
            else
            {
                a.headSize = boundedInt (layer, "head_size", 1, maximumChannels);
                a.headBias = flag (layer, "head_bias", false);
            }
            // Only one conditioning channel is accepted. A wider one is put down to a newer
            // format, even in a current file.
            if (a.conditionSize != 1)
                refuseNewer (v);
            for (auto d : a.dilations)
                field += static_cast<long long> (d) * (a.kernelSize - 1);
            spec.waveNetArrays.push_back (std::move (a));
        }
        if (field > maximumReceptiveField)
            refuse (tooLarge + " (it looks back " + juce::String (field) + " samples)");

        const auto& arrays = spec.waveNetArrays;
        // The whole chain must be mono in and mono out. front() and back() are valid because an
        // empty list of layers was refused above.
        if (arrays.front().inputSize != 1 || arrays.back().headSize != 1)
            refuse ("The capture's layers do not take one input and give one output");
        // An array takes the channels of the one before as its input and must be as wide as that
        // one's head. An array with input 1, 16 channels and head 8 can be followed by one with
        // input 16, 8 channels and head 1.
        for (size_t i = 1; i < arrays.size(); ++i)
            if (arrays[i].inputSize != arrays[i - 1].channels || arrays[i].channels != arrays[i - 1].headSize)
                refuse ("The capture's layer arrays do not fit together");
        // Only its presence as a number is required; the value is not stored in the spec.
        const auto scale = config.find ("head_scale");
        if (scale == config.end() || !scale->is_number())
            refuse ("The capture's configuration has no head scale");
    }

    // The bounds of 1 and 1 admit a single input only. The limits cap each number alone; what size
    // and layers cost together is judged in readInto.
    void readLstm (const Json& config, CaptureSpec& spec, const Version& v, bool newer)
    {
        onlyKnownKeys (config, { "input_size", "hidden_size", "num_layers" }, v, newer);
        spec.lstmInputSize = boundedInt (config, "input_size", 1, 1);
        spec.lstmHiddenSize = boundedInt (config, "hidden_size", 1, maximumHidden);
        spec.lstmLayers = boundedInt (config, "num_layers", 1, maximumLstmLayers);
    }

    void readConvNet (const Json& config, CaptureSpec& spec, const Version& v, bool newer)
    {
        onlyKnownKeys (config, { "channels", "dilations", "batchnorm", "activation" }, v, newer);
        spec.convChannels = boundedInt (config, "channels", 1, maximumChannels);
        spec.convDilations = dilationList (config, "dilations");
        spec.convBatchNorm = flag (config, "batchnorm", false);
        const auto activation = config.find ("activation");
        if (activation == config.end())
            refuse ("The capture's configuration has no activation name");
        spec.convActivation = activationNamed (*activation);
        // Each layer looks back by exactly its dilation, as with a kernel of 2: dilations 1, 2, 4
        // and 8 give a field of 16.
        long long field = 1;
        for (auto d : spec.convDilations)
            field += d;
        if (field > maximumReceptiveField)
            refuse (tooLarge + " (it looks back " + juce::String (field) + " samples)");
    }

    // The number of taps is itself the receptive field, so its own limit stands in for the sum
    // that readWaveNet and readConvNet check.
    void readLinear (const Json& config, CaptureSpec& spec, const Version& v, bool newer)
    {
        onlyKnownKeys (config, { "receptive_field", "bias" }, v, newer);
        spec.linearTaps = boundedInt (config, "receptive_field", 1, maximumLinearTaps);
        spec.linearBias = flag (config, "bias", false);
    }

    std::vector<float> readWeights (const Json& root)
    {
        const auto found = root.find ("weights");
        if (found == root.end() || !found->is_array())
            refuse ("Not a capture file (it has no weights)");
        if (static_cast<long long> (found->size()) > maximumWeights)
            refuse (tooLarge + " (" + juce::String (static_cast<juce::int64> (found->size())) + " weights)");
        std::vector<float> weights;
        weights.reserve (found->size());
        for (const auto& w : *found)
        {
            if (!w.is_number())
                refuse ("The capture's weights must all be numbers");
            // Finiteness is tested after the cast, on the value that is kept: 1e39 is a valid
            // double but becomes infinite as a float.
            const auto value = static_cast<float> (w.get<double>());
            if (!std::isfinite (value))
                refuse ("The capture holds a weight that is not a finite number");
            weights.push_back (value);
        }
        return weights;
    }

    // A missing or wrongly typed entry gives an empty string, since metadata is no reason to
    // refuse a capture.
    juce::String text (const Json& object, const char* key)
    {
        const auto found = object.find (key);
        return found != object.end() && found->is_string() ? juce::String::fromUTF8 (found->get<std::string>().c_str())
                                                           : juce::String();
    }

    // An empty optional keeps a level the file does not state apart from a stated 0.
    std::optional<double> number (const Json& object, const char* key)
    {
        const auto found = object.find (key);
        if (found == object.end() || !found->is_number())
            return std::nullopt;
        const auto value = found->get<double>();
        return std::isfinite (value) ? std::optional<double> (value) : std::nullopt;
    }

    CaptureMetadata metadataOf (const Json& root)
    {
        CaptureMetadata m;
        const auto found = root.find ("metadata");
        if (found == root.end() || !found->is_object())
            return m;
        const auto& meta = *found;
        m.name = text (meta, "name");
        m.modeledBy = text (meta, "modeled_by");
        m.gearMake = text (meta, "gear_make");
        m.gearModel = text (meta, "gear_model");
        m.gearType = text (meta, "gear_type");
        m.toneType = text (meta, "tone_type");
        m.loudness = number (meta, "loudness");
        m.inputLevelDbu = number (meta, "input_level_dbu");
        m.outputLevelDbu = number (meta, "output_level_dbu");
        return m;
    }

    Json parseBounded (const char* text, size_t size)
    {
        // The callback runs while the text is being parsed, so a document nested too deeply is
        // stopped before the rest is read. Its Refusal is not a parse_error, so it passes the
        // catch below and keeps its own wording.
        const Json::parser_callback_t depthGuard = [] (int depth, Json::parse_event_t, Json&)
        {
            if (depth > maximumNesting)
                refuse ("The capture file could not be read (it is nested too deeply)");
            // Returning true keeps the value; the callback only watches the depth.
            return true;
        };
        try
        {
            return Json::parse (text, text + size, depthGuard);
        }
        catch (const Json::parse_error& e)
        {
            // nlohmann's message starts with its own prefix; keep what it says about the place.
            auto what = juce::String (e.what()).fromFirstOccurrenceOf ("parse error", true, false);
            refuse ("The capture file could not be read (" + what.upToFirstOccurrenceOf ("\n", false, false) + ")");
        }
    }

    // The result is filled in stages: version, metadata, then the spec. A file refused for its
    // architecture therefore still reports its version and metadata.
    void readInto (const char* textData, size_t size, CaptureReadResult& result)
    {
        if (size > static_cast<size_t> (maximumCaptureFileBytes))
            refuse ("The capture file is too large (over 32 MB)");
        // Without this scan, blank text would be reported as a parse error. The cast through
        // unsigned char keeps bytes above 127 from becoming negative characters.
        size_t firstVisible = 0;
        while (firstVisible < size && juce::CharacterFunctions::isWhitespace (static_cast<juce::juce_wchar> (
                                          static_cast<unsigned char> (textData[firstVisible]))))
            ++firstVisible;
        if (firstVisible == size)
            refuse ("The capture file is empty");
        const auto root = parseBounded (textData, size);
        if (!root.is_object())
            refuse ("Not a capture file (it is not a JSON object)");

        const auto version = versionOf (root);
        result.version = version.text;
        if (version.major == 0 && version.minor < 5)
            refuse ("This capture uses an old format (" + version.text + ") that is not supported.");
        // 0.5.0 to 0.5.4 are current; 0.5.5, 0.6.0 and 1.0.0 are newer. A newer file is not
        // refused here, but by the architecture's reader when it meets something unknown.
        const bool current = version.major == 0 && version.minor == 5 && version.patch <= 4;
        const bool newer = !current;

        result.metadata = metadataOf (root);

        const auto architecture = root.find ("architecture");
        const auto config = root.find ("config");
        if (architecture == root.end() || !architecture->is_string() || config == root.end() || !config->is_object())
            refuse ("Not a capture file (it has no architecture or configuration)");

        CaptureSpec spec;
        const auto name = architecture->get<std::string>();
        if (name == "WaveNet")
        {
            spec.architecture = Architecture::waveNet;
            readWaveNet (*config, spec, version, newer);
        }
        else if (name == "LSTM")
        {
            spec.architecture = Architecture::lstm;
            readLstm (*config, spec, version, newer);
        }
        else if (name == "ConvNet")
        {
            spec.architecture = Architecture::convNet;
            readConvNet (*config, spec, version, newer);
        }
        else if (name == "Linear")
        {
            spec.architecture = Architecture::linear;
            readLinear (*config, spec, version, newer);
        }
        else if (newer)
            refuseNewer (version);
        else
            refuse ("The capture's architecture (" + juce::String (name).substring (0, 40) + ") is not supported");

        // An absent or null rate leaves the spec's default in place. A value that is not a number
        // becomes 0.0 and so fails the range test.
        if (const auto rate = root.find ("sample_rate"); rate != root.end() && !rate->is_null())
        {
            const auto value = rate->is_number() ? rate->get<double>() : 0.0;
            if (!(value >= 8000.0 && value <= 384000.0))
                refuse ("The capture's sample rate is not supported");
            spec.sampleRate = value;
        }

        spec.weights = readWeights (root);
        // Worked out from the configuration, so the spec must be filled by now. Its size is tested
        // before the comparison with the file, so that an oversized network is reported as such
        // and not as a mismatch.
        const auto expected = dsp::capture::expectedWeightCount (spec);
        if (expected > maximumWeights)
            refuse (tooLarge + " (" + juce::String (expected) + " weights)");
        const auto cost = dsp::capture::multiplyAddsPerFrame (spec);
        // The per-frame test comes first and short-circuits, so the product is formed only when
        // cost is at most 250000.
        if (cost > maximumMultiplyAddsPerFrame || cost * dsp::capture::settlingFrames (spec) > maximumSettlingWork)
            refuse (tooLarge + " (" + juce::String (cost) + " multiply-adds a sample)");
        // The weights are one flat list with no marks for layers, so a single missing or spare
        // number would shift those after it.
        if (static_cast<long long> (spec.weights.size()) != expected)
            refuse ("The capture's weights do not match its configuration (" + juce::String (expected) + " expected, " +
                    juce::String (static_cast<juce::int64> (spec.weights.size())) + " in the file)");
        result.spec = std::move (spec);
    }
} // namespace

// After a failure only the spec is cleared; version and metadata read so far stay. The Refusal
// handler has to come first, because Refusal is itself a std::exception and the general handler
// would replace its wording.
CaptureReadResult readCaptureText (const char* textData, size_t size)
{
    CaptureReadResult result;
    try
    {
        readInto (textData, size, result);
    }
    catch (const Refusal& refusal)
    {
        result.spec.reset();
        result.error = juce::String::fromUTF8 (refusal.what());
    }
    catch (const std::exception&)
    {
        result.spec.reset();
        result.error = "The capture file could not be read";
    }
    return result;
}

CaptureReadResult readCaptureFile (const juce::File& file)
{
    CaptureReadResult result;
    // Only regular files: a pipe or a device given as a capture path would block or never end.
    struct stat status;
    // Has to precede the FileInputStream, since opening a pipe can already block. stat follows
    // symbolic links, so a link to a regular file is accepted.
    if (::stat (file.getFullPathName().toRawUTF8(), &status) != 0 || !S_ISREG (status.st_mode))
    {
        result.error = "File not found";
        return result;
    }
    if (file.getSize() > maximumCaptureFileBytes)
    {
        result.error = "The capture file is too large (over 32 MB)";
        return result;
    }
    juce::MemoryBlock bytes;
    juce::FileInputStream stream (file);
    if (!stream.openedOk())
    {
        result.error = "File not found";
        return result;
    }
    // Reads up to one byte past the limit: a file that has grown since the size check then arrives
    // too long and readInto refuses it, instead of parsing a text cut off at the limit.
    stream.readIntoMemoryBlock (bytes, maximumCaptureFileBytes + 1);
    return readCaptureText (static_cast<const char*> (bytes.getData()), bytes.getSize());
}
} // namespace cindral::capture
