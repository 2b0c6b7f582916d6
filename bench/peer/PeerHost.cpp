/*
 * Hosts one LV2 plug-in directly through lilv, without a host framework around it. Loading finds
 * the plug-in by URI, gives every port its own memory, offers the host features and activates the
 * instance. After that the caller sets controls or queues a file, runs blocks, and calls
 * serviceWorker between blocks so that work the plug-in scheduled gets done. Everything lives in
 * one State object, whose address the plug-in holds through the feature callbacks, and whose port
 * buffers must stay where they were when connected.
 */
#include "bench/peer/PeerHost.h"

#include <lilv/lilv.h>
#include <lv2/atom/atom.h>
#include <lv2/atom/forge.h>
#include <lv2/buf-size/buf-size.h>
#include <lv2/core/lv2.h>
#include <lv2/options/options.h>
#include <lv2/patch/patch.h>
#include <lv2/urid/urid.h>
#include <lv2/worker/worker.h>

#include <algorithm>
#include <cstring>
#include <map>

namespace cindral::bench
{
namespace
{
    // Bytes per atom port: 1 << 17 is 131072. The same figure sizes the buffer, limits the forge
    // and sets the room announced to the plug-in, so the three stay in step.
    constexpr size_t atomCapacity = 1 << 17;

    struct Port
    {
        enum Kind
        {
            audioIn,
            audioOut,
            controlIn,
            controlOut,
            atomIn,
            atomOut,
            other
        };
        Kind kind = other;
        std::string symbol;
        // For control ports this is the very memory the plug-in is connected to: it reads inputs
        // from here and writes outputs to it.
        float value = 0.0f;
    };
} // namespace

// The callback structs below store this object's address, so it must not be copied or moved.
// Holding it through a unique_ptr keeps that address fixed for as long as the plug-in runs.
struct PeerHost::State
{
    LilvWorld* world = nullptr;
    LilvInstance* instance = nullptr;
    const LilvPlugin* plugin = nullptr;
    int blockSize = 0;
    std::vector<Port> ports;
    std::vector<std::vector<float>> audio;                   // per port index (audio ports only)
    std::vector<std::vector<LV2_Atom_Sequence>> atomBuffers; // per port index (atom ports only)

    std::map<std::string, LV2_URID> uris;
    // The name for an ID sits at index ID - 1, which leaves 0 free to mean "no URID", as LV2
    // requires.
    std::vector<std::string> names;
    LV2_URID_Map map{ this, &State::mapUri };
    LV2_URID_Unmap unmap{ this, &State::unmapUri };
    LV2_Worker_Schedule schedule{ this, &State::scheduleWork };
    // The block length options point at this member rather than at a local, so the value is still
    // there for a plug-in that reads it after load has returned.
    int32_t blockLength = 0;
    std::vector<LV2_Options_Option> options;
    LV2_Feature mapFeature{ LV2_URID__map, &map }, unmapFeature{ LV2_URID__unmap, &unmap },
        scheduleFeature{ LV2_WORKER__schedule, &schedule }, optionsFeature{ LV2_OPTIONS__options, nullptr },
        boundedFeature{ LV2_BUF_SIZE__boundedBlockLength, nullptr };
    const LV2_Worker_Interface* worker = nullptr;
    // Each queue entry is a private copy of the bytes passed in, in order of arrival.
    std::vector<std::vector<char>> pendingWork, responses;
    std::string pendingFile;
    LV2_URID fileParameter = 0;

    // Returns the same ID for the same URI each time, which plug-ins rely on when they compare
    // types. The first new URI gets 1, the second 2; entries are not removed.
    static LV2_URID mapUri (LV2_URID_Map_Handle handle, const char* uri)
    {
        auto* s = static_cast<State*> (handle);
        auto found = s->uris.find (uri);
        if (found != s->uris.end())
            return found->second;
        s->names.emplace_back (uri);
        const auto id = static_cast<LV2_URID> (s->names.size());
        s->uris.emplace (uri, id);
        return id;
    }

    static const char* unmapUri (LV2_URID_Unmap_Handle handle, LV2_URID id)
    {
        auto* s = static_cast<State*> (handle);
        return id >= 1 && id <= s->names.size() ? s->names[id - 1].c_str() : nullptr;
    }

    // Called by the plug-in, usually from inside run. The job is only copied and queued here,
    // because the caller's data need not outlive the call; serviceWorker carries it out later.
    static LV2_Worker_Status scheduleWork (LV2_Worker_Schedule_Handle handle, uint32_t size, const void* data)
    {
        auto* s = static_cast<State*> (handle);
        const auto* bytes = static_cast<const char*> (data);
        s->pendingWork.emplace_back (bytes, bytes + size);
        return LV2_WORKER_SUCCESS;
    }

    // Receives what the plug-in sends back while a job is being worked on. Replies are held until
    // all jobs of that round are done.
    static LV2_Worker_Status respond (LV2_Worker_Respond_Handle handle, uint32_t size, const void* data)
    {
        auto* s = static_cast<State*> (handle);
        const auto* bytes = static_cast<const char*> (data);
        s->responses.emplace_back (bytes, bytes + size);
        return LV2_WORKER_SUCCESS;
    }

    LV2_URID urid (const char* uri) { return mapUri (this, uri); }

    ~State()
    {
        // The instance goes before the world, since the plug-in's description belongs to the
        // world. Both pointers are null after an early failure in load, and are then skipped.
        if (instance != nullptr)
        {
            lilv_instance_deactivate (instance);
            lilv_instance_free (instance);
        }
        if (world != nullptr)
            lilv_world_free (world);
    }
};

PeerHost::PeerHost()
    : state (std::make_unique<State>())
{
}

// Defined here, where State is complete, because the unique_ptr needs the full type to delete it.
PeerHost::~PeerHost() = default;

// The steps depend on each other: ports are described and given memory first, then the plug-in is
// instantiated, connected and finally activated. On failure the error text is set and whatever was
// created is left for the destructor of State to free.
bool PeerHost::load (const std::string& uri, double sampleRate, int blockSize, std::string& error)
{
    auto& s = *state;
    s.world = lilv_world_new();
    lilv_world_load_all (s.world);
    LilvNode* uriNode = lilv_new_uri (s.world, uri.c_str());
    s.plugin = lilv_plugins_get_by_uri (lilv_world_get_all_plugins (s.world), uriNode);
    lilv_node_free (uriNode);
    if (s.plugin == nullptr)
    {
        error = "not installed";
        return false;
    }

    s.blockSize = blockSize;
    s.blockLength = blockSize;
    const auto intType = s.urid (LV2_ATOM__Int);
    // Minimum, maximum and nominal length share one value, which tells the plug-in to expect
    // blocks of this size.
    for (const char* key :
         { LV2_BUF_SIZE__minBlockLength, LV2_BUF_SIZE__maxBlockLength, LV2_BUF_SIZE__nominalBlockLength })
        s.options.push_back ({ LV2_OPTIONS_INSTANCE, 0, s.urid (key), sizeof (int32_t), intType, &s.blockLength });
    s.options.push_back ({ LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr });
    // The address is taken after the last push_back, because growing the vector may move its
    // elements. The all-zero entry just added marks the end of the list.
    s.optionsFeature.data = s.options.data();

    LilvNode* audioClass = lilv_new_uri (s.world, LV2_CORE__AudioPort);
    LilvNode* controlClass = lilv_new_uri (s.world, LV2_CORE__ControlPort);
    LilvNode* atomClass = lilv_new_uri (s.world, LV2_ATOM__AtomPort);
    LilvNode* inputClass = lilv_new_uri (s.world, LV2_CORE__InputPort);
    const uint32_t count = lilv_plugin_get_num_ports (s.plugin);
    // All three lists are sized once, here. The plug-in later receives pointers into them, so
    // resizing them after the ports are connected would leave those pointers dangling.
    s.ports.resize (count);
    s.audio.resize (count);
    s.atomBuffers.resize (count);
    for (uint32_t i = 0; i < count; ++i)
    {
        const LilvPort* port = lilv_plugin_get_port_by_index (s.plugin, i);
        auto& p = s.ports[i];
        p.symbol = lilv_node_as_string (lilv_port_get_symbol (s.plugin, port));
        const bool input = lilv_port_is_a (s.plugin, port, inputClass);
        if (lilv_port_is_a (s.plugin, port, audioClass))
        {
            p.kind = input ? Port::audioIn : Port::audioOut;
            // Room for one block, so run must not be called with more samples than this.
            s.audio[i].assign (static_cast<size_t> (blockSize), 0.0f);
        }
        else if (lilv_port_is_a (s.plugin, port, controlClass))
        {
            p.kind = input ? Port::controlIn : Port::controlOut;
            LilvNode* def = nullptr;
            // Only the default is asked for. A port that declares none starts at 0, and freeing a
            // null node does nothing.
            lilv_port_get_range (s.plugin, port, &def, nullptr, nullptr);
            p.value = def != nullptr ? lilv_node_as_float (def) : 0.0f;
            lilv_node_free (def);
        }
        else if (lilv_port_is_a (s.plugin, port, atomClass))
        {
            p.kind = input ? Port::atomIn : Port::atomOut;
            // The capacity is converted from bytes to elements: 131072 / 16 = 8192 sequence
            // headers.
            s.atomBuffers[i].resize (atomCapacity / sizeof (LV2_Atom_Sequence));
        }
    }
    for (auto* node : { audioClass, controlClass, atomClass, inputClass })
        lilv_node_free (node);

    // The first writable parameter whose range is a path (by URI order).
    LilvNode* writable = lilv_new_uri (s.world, LV2_PATCH__writable);
    LilvNode* range = lilv_new_uri (s.world, "http://www.w3.org/2000/01/rdf-schema#range");
    LilvNode* pathType = lilv_new_uri (s.world, LV2_ATOM__Path);
    std::vector<std::string> pathParameters;
    LilvNodes* parameters = lilv_world_find_nodes (s.world, lilv_plugin_get_uri (s.plugin), writable, nullptr);
    LILV_FOREACH (nodes, it, parameters)
    {
        const LilvNode* parameter = lilv_nodes_get (parameters, it);
        if (lilv_world_ask (s.world, parameter, range, pathType))
            pathParameters.emplace_back (lilv_node_as_uri (parameter));
    }
    lilv_nodes_free (parameters);
    for (auto* node : { writable, range, pathType })
        lilv_node_free (node);
    // Sorting makes the choice independent of the order in which lilv returns the nodes. With none
    // found, fileParameter stays 0 and sendFile reports an error unless it is given a URI.
    std::sort (pathParameters.begin(), pathParameters.end());
    if (!pathParameters.empty())
        s.fileParameter = s.urid (pathParameters.front().c_str());

    // The array ends in null and is needed only during the call, but the features it points to are
    // members, so a plug-in may keep those pointers.
    const LV2_Feature* features[] = { &s.mapFeature,     &s.unmapFeature,   &s.scheduleFeature,
                                      &s.optionsFeature, &s.boundedFeature, nullptr };
    s.instance = lilv_plugin_instantiate (s.plugin, sampleRate, features);
    if (s.instance == nullptr)
    {
        error = "could not be instantiated";
        return false;
    }
    // Null for a plug-in without a worker, which serviceWorker checks for.
    s.worker =
        static_cast<const LV2_Worker_Interface*> (lilv_instance_get_extension_data (s.instance, LV2_WORKER__interface));

    for (uint32_t i = 0; i < count; ++i)
    {
        auto& p = s.ports[i];
        switch (p.kind)
        {
            case Port::audioIn:
            case Port::audioOut:
                lilv_instance_connect_port (s.instance, i, s.audio[i].data());
                break;
            case Port::controlIn:
            case Port::controlOut:
                // Connecting the value itself means that setControl takes effect at the next run
                // without connecting again.
                lilv_instance_connect_port (s.instance, i, &p.value);
                break;
            case Port::atomIn:
            case Port::atomOut:
                lilv_instance_connect_port (s.instance, i, s.atomBuffers[i].data());
                break;
            case Port::other:
                // A port of an unrecognised type is connected to null, which LV2 permits only
                // where the port is optional.
                lilv_instance_connect_port (s.instance, i, nullptr);
                break;
        }
    }
    lilv_instance_activate (s.instance);
    return true;
}

int PeerHost::numAudioInputs() const
{
    return static_cast<int> (std::count_if (state->ports.begin(), state->ports.end(),
                                            [] (const Port& p) { return p.kind == Port::audioIn; }));
}

int PeerHost::numAudioOutputs() const
{
    return static_cast<int> (std::count_if (state->ports.begin(), state->ports.end(),
                                            [] (const Port& p) { return p.kind == Port::audioOut; }));
}

// Matches input controls only and returns false for an unknown symbol. The value is stored as
// given, without clamping it to the port's range.
bool PeerHost::setControl (const std::string& symbol, float value)
{
    for (auto& p : state->ports)
        if (p.kind == Port::controlIn && p.symbol == symbol)
        {
            p.value = value;
            return true;
        }
    return false;
}

float PeerHost::control (const std::string& symbol) const
{
    for (const auto& p : state->ports)
        if ((p.kind == Port::controlIn || p.kind == Port::controlOut) && p.symbol == symbol)
            return p.value;
    // An unknown symbol also gives 0, so the result alone does not tell it apart from a control
    // that is at 0.
    return 0.0f;
}

// Only stores the path; the message goes out with the next run. A second call before that replaces
// the first path. A parameter URI given once remains the target for later calls that pass an empty
// one.
bool PeerHost::sendFile (const std::string& parameterUri, const std::string& path, std::string& error)
{
    if (!parameterUri.empty())
        state->fileParameter = state->urid (parameterUri.c_str());
    if (state->fileParameter == 0)
    {
        error = "the plug-in has no writable path parameter";
        return false;
    }
    state->pendingFile = path;
    return true;
}

// The arrays hold one pointer per audio port, in port order, so they need at least numAudioInputs
// and numAudioOutputs entries. Samples are copied through the connected buffers, which spares
// connecting ports for each block.
void PeerHost::run (const float* const* inputs, float* const* outputs, int n)
{
    auto& s = *state;
    int in = 0;
    for (size_t i = 0; i < s.ports.size(); ++i)
    {
        auto& p = s.ports[i];
        if (p.kind == Port::audioIn)
            std::memcpy (s.audio[i].data(), inputs[in++], static_cast<size_t> (n) * sizeof (float));
        else if (p.kind == Port::atomIn)
        {
            // The input sequence is rebuilt for every block, even when it is empty. Otherwise the
            // plug-in would read the events of the previous block again.
            LV2_Atom_Forge forge;
            lv2_atom_forge_init (&forge, &s.map);
            lv2_atom_forge_set_buffer (&forge, reinterpret_cast<uint8_t*> (s.atomBuffers[i].data()), atomCapacity);
            LV2_Atom_Forge_Frame sequence;
            lv2_atom_forge_sequence_head (&forge, &sequence, 0);
            if (!s.pendingFile.empty())
            {
                LV2_Atom_Forge_Frame object;
                // The event is stamped with frame 0, the start of the block. It is a patch:Set
                // object that names the parameter and carries the path as its value.
                lv2_atom_forge_frame_time (&forge, 0);
                lv2_atom_forge_object (&forge, &object, 0, s.urid (LV2_PATCH__Set));
                lv2_atom_forge_key (&forge, s.urid (LV2_PATCH__property));
                lv2_atom_forge_urid (&forge, s.fileParameter);
                lv2_atom_forge_key (&forge, s.urid (LV2_PATCH__value));
                lv2_atom_forge_path (&forge, s.pendingFile.c_str(), static_cast<uint32_t> (s.pendingFile.size()));
                lv2_atom_forge_pop (&forge, &object);
                // Clearing the path sends the message once, through the first atom input in port
                // order.
                s.pendingFile.clear();
            }
            lv2_atom_forge_pop (&forge, &sequence);
        }
        else if (p.kind == Port::atomOut)
        {
            auto* out = s.atomBuffers[i].data();
            // Tells the plug-in how much it may write: 131072 - 8 = 131064 bytes after the atom
            // header. This is set before each run because the plug-in overwrites the header with
            // its own output.
            out->atom.size = static_cast<uint32_t> (atomCapacity - sizeof (LV2_Atom));
            out->atom.type = s.urid (LV2_ATOM__Chunk);
        }
    }
    lilv_instance_run (s.instance, static_cast<uint32_t> (n));
    int out = 0;
    for (size_t i = 0; i < s.ports.size(); ++i)
        if (s.ports[i].kind == Port::audioOut)
            std::memcpy (outputs[out++], s.audio[i].data(), static_cast<size_t> (n) * sizeof (float));
}

// Does the queued jobs on the calling thread, then hands the replies to the plug-in. Call it
// between runs, not during one, since both use the same queues and the same instance.
void PeerHost::serviceWorker()
{
    auto& s = *state;
    if (s.worker == nullptr)
        return;
    auto* handle = lilv_instance_get_handle (s.instance);
    // The queue is moved out before the loop, so a job scheduled while these run lands in the
    // emptied queue and waits for the next call instead of changing the list being walked. The
    // replies below are handled the same way.
    auto work = std::move (s.pendingWork);
    s.pendingWork.clear();
    for (auto& job : work)
        s.worker->work (handle, &State::respond, &s, static_cast<uint32_t> (job.size()), job.data());
    auto replies = std::move (s.responses);
    s.responses.clear();
    for (auto& reply : replies)
        s.worker->work_response (handle, static_cast<uint32_t> (reply.size()), reply.data());
    // This callback is optional in the worker interface, so it may be null. It comes after all
    // replies have been delivered.
    if (s.worker->end_run != nullptr)
        s.worker->end_run (handle);
}
} // namespace cindral::bench
