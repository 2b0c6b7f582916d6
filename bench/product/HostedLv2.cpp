/*
 * Finds, creates and adjusts LV2 plug-ins through JUCE for the benchmarks. HostedLv2 makes the
 * instance at the bench rate and block size; the free functions then work on that instance, and
 * prepareHosted must run before it processes audio. setPortValue and portText share one lookup and
 * one rule for the bypass parameter, so a value written by one reads back in the same sense from
 * the other.
 */
#include "bench/product/HostedLv2.h"

#include "bench/product/BenchSettings.h"

#include <cmath>

namespace cindral::bench
{
namespace
{
    // The first match in the plug-in's own order wins, whichever of the tests it passed. A
    // parameter that is not a HostedParameter has an empty ID here and is normally found by its
    // name.
    juce::AudioProcessorParameter* portParameter (juce::AudioPluginInstance& plugin, const juce::String& symbol)
    {
        for (auto* parameter : plugin.getParameters())
        {
            const auto* hosted = dynamic_cast<juce::AudioPluginInstance::HostedParameter*> (parameter);
            const auto id = hosted != nullptr ? hosted->getParameterID() : juce::String();
            // Control ports are named by their symbol, patch parameters by a URI ending in it.
            if (id == symbol || id.endsWith (":" + symbol) || id.endsWith ("#" + symbol) ||
                parameter->getName (256) == symbol)
                return parameter;
        }
        return nullptr;
    }
} // namespace

HostedLv2::HostedLv2 (const juce::File& extraBundleFolder)
{
    // Called for its effect on the format; the list it returns is dropped. The search is neither
    // recursive nor asynchronous.
    if (extraBundleFolder.isDirectory())
        format.searchPathsForPlugins (juce::FileSearchPath (extraBundleFolder.getFullPathName()), false, false);
}

std::unique_ptr<juce::AudioPluginInstance> HostedLv2::create (const juce::String& uri, juce::String& error)
{
    juce::OwnedArray<juce::PluginDescription> types;
    format.findAllTypesForFile (types, uri);
    if (types.isEmpty())
    {
        error = "not installed";
        return nullptr;
    }

    auto instance = format.createInstanceFromDescription (*types.getFirst(), benchRate, benchBlock, error);
    // JUCE's own reason is kept when it gives one, so a null result comes with some text.
    if (instance == nullptr && error.isEmpty())
        error = "JUCE's LV2 hosting could not instantiate it";
    return instance;
}

// Labels must match exactly, and the first of several equal ones is taken.
bool selectProgram (juce::AudioPluginInstance& plugin, const juce::String& label)
{
    for (int program = 0; program < plugin.getNumPrograms(); ++program)
        if (plugin.getProgramName (program) == label)
        {
            plugin.setCurrentProgram (program);
            return true;
        }
    return false;
}

bool setPortValue (juce::AudioPluginInstance& plugin, const juce::String& symbol, float value)
{
    auto* parameter = portParameter (plugin, symbol);
    if (parameter == nullptr)
        return false;
    // JUCE shows a port designated lv2:enabled as the host's bypass, which is its
    // inverse; any other parameter maps its text in port units onto its range.
    const float normalised = parameter == plugin.getBypassParameter()
                                 ? (value > 0.5f ? 0.0f : 1.0f)
                                 : parameter->getValueForText (juce::String (value));
    // Reads the value back, since a parameter may refuse or round it; a difference of 1.0e-6 or
    // more on the 0 to 1 range counts as failure.
    parameter->setValueNotifyingHost (normalised);
    return std::abs (parameter->getValue() - normalised) < 1.0e-6f;
}

juce::String portText (juce::AudioPluginInstance& plugin, const juce::String& symbol)
{
    auto* parameter = portParameter (plugin, symbol);
    if (parameter == nullptr)
        return {};
    // Undoes the inversion in setPortValue: bypass at 0 reads as "1", the port being active.
    if (parameter == plugin.getBypassParameter())
        return parameter->getValue() < 0.5f ? "1" : "0";
    return parameter->getCurrentValueAsText();
}

void prepareHosted (juce::AudioPluginInstance& plugin)
{
    // prepareToPlay does not store these figures itself, so they are set first for code that asks
    // the processor for its rate or block size.
    plugin.setRateAndBufferSizeDetails (benchRate, benchBlock);
    plugin.prepareToPlay (benchRate, benchBlock);
}
} // namespace cindral::bench
