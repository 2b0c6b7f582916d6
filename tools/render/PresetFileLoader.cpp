/*
 * Reads a preset file, unpacks any embedded files, then sets the parameters and user impulse
 * responses from it. The steps that report failure come before the first change, so an error
 * leaves the processor as it was. The unpacked files stay in a temporary folder until the function
 * returns.
 */
#include "tools/render/PresetFileLoader.h"

#include "tools/render/ParameterText.h"

#include "presets/PresetManager.h"

namespace cindral::render
{
namespace
{
    float defaultRealValue (const juce::RangedAudioParameter& parameter)
    {
        // The parameter reports its default as a 0 to 1 value; the conversion gives the real value
        // that setRealValue takes.
        return parameter.convertFrom0to1 (juce::jlimit (0.0f, 1.0f, parameter.getDefaultValue()));
    }

    // Files that came embedded in an exported preset are unpacked here for the
    // moment the user slots read them, then removed with the folder.
    class ScopedResourceFolder
    {
    public:
        // This only picks an unused name; the folder itself is not created here.
        ScopedResourceFolder()
            : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                          .getNonexistentChildFile ("cindral-render-resources", {}, false))
        {
        }

        ~ScopedResourceFolder() { folder.deleteRecursively(); }

        ScopedResourceFolder (const ScopedResourceFolder&) = delete;
        ScopedResourceFolder& operator= (const ScopedResourceFolder&) = delete;

        const juce::File folder;
    };
} // namespace

bool applyPresetFile (CindralProcessor& processor, const juce::File& file, juce::StringArray& notes,
                      juce::String& error)
{
    auto* manager = processor.presetManager();
    if (manager == nullptr)
    {
        error = "The preset manager is not available";
        return false;
    }

    const auto expectation = manager->expectation();
    qrl::presets::PresetData data;
    if (!qrl::presets::readPresetFile (file, expectation, data, error))
        return false;

    // Lives until the function returns, so the folder is still there when applyExtras hands the
    // user slots their files.
    const ScopedResourceFolder resources;
    if (data.resources.getNumChildren() > 0 && !qrl::presets::extractResources (data, resources.folder, error))
        return false;

    for (auto* parameter : processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr)
            continue;
        const auto id = ranged->getParameterID();
        // When acceptsParameter is not set, every ranged parameter goes through; one that it
        // refuses keeps its current value.
        if (expectation.acceptsParameter && !expectation.acceptsParameter (id))
            continue;
        const auto found = data.values.find (id);
        setRealValue (*ranged, found != data.values.end() ? found->second : defaultRealValue (*ranged));
    }

    auto& library = processor.getLibrary();
    library.applyExtras (data.extras, processor.parameters.state);
    notes.addArray (library.loadNotes());
    return true;
}
} // namespace cindral::render
