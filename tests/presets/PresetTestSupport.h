/*
 * Shared helpers for the preset tests: a processor with a small parameter set, a temporary folder
 * that cleans up after itself, a lock that makes writes fail, and builders for preset text and for
 * what the reader should expect. The lock uses Linux file flags, so the header builds only there.
 * Objects that lock something inside a TempFolder must be gone before the folder is, because its
 * destructor has to delete the contents.
 */
#pragma once

#include "presets/PresetFile.h"
#include "presets/PresetManager.h"
#include "support/TempFolder.h"

#include "support/BareProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace presettest
{
// A small processor with the kinds of parameter presets deal with: plain, skewed, bool, choice, bypass.
class TestProcessor : public cindraltest::BareProcessor
{
public:
    TestProcessor()
        : parameters (*this, nullptr, "QRLState", createLayout())
    {
    }

    // Static because it runs in the constructor's initialiser list, before the parameters member
    // exists.
    static juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
    {
        juce::AudioProcessorValueTreeState::ParameterLayout layout;
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{ "drive", 1 }, "Drive",
                                                                 juce::NormalisableRange<float> (0.0f, 100.0f), 50.0f));
        layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID{ "level", 1 }, "Level",
                                                                 juce::NormalisableRange<float> (-24.0f, 24.0f), 0.0f));
        // The skew of 0.3 gives low values more of the normalised range: 1000 lies at (980 /
        // 19980) ^ 0.3, about 0.40, where a linear range would put it near 0.05.
        layout.add (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID{ "freq", 1 }, "Freq", juce::NormalisableRange<float> (20.0f, 20000.0f, 0.0f, 0.3f),
            1000.0f));
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID{ "tightOn", 1 }, "Tight", false));
        layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID{ "ampModel", 1 }, "Amp",
                                                                  juce::StringArray{ "A", "B", "C", "D", "E" }, 1));
        layout.add (std::make_unique<juce::AudioParameterBool> (juce::ParameterID{ "bypass", 1 }, "Bypass", false));
        return layout;
    }

    // The id must be one from createLayout. For an unknown id getParameter returns null, which is
    // dereferenced here.
    juce::RangedAudioParameter& parameter (const juce::String& id) { return *parameters.getParameter (id); }

    float real (const juce::String& id)
    {
        auto& p = parameter (id);
        return p.convertFrom0to1 (p.getValue());
    }

    // Takes the value in the parameter's own units and converts it, so level -6 is set as 18 / 48
    // = 0.375. Listeners are told, just as for a change made by the user.
    void setReal (const juce::String& id, float value)
    {
        auto& p = parameter (id);
        p.setValueNotifyingHost (p.convertTo0to1 (value));
    }

    juce::AudioProcessorValueTreeState parameters;
};

// A fresh folder under the temporary directory, removed afterwards.
struct TempFolder
{
    TempFolder()
        : folder (cindraltest::makeTempFolder ("qrl-presets-test"))
    {
        folder.createDirectory();
    }

    ~TempFolder() { folder.deleteRecursively(); }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    juce::File write (const juce::String& name, const juce::String& text) const
    {
        auto f = file (name);
        // Lets a name contain folders: "cab.wav/inside" first creates a folder called cab.wav.
        f.getParentDirectory().createDirectory();
        // UTF-8 without a byte order mark and with plain line feeds, so the file holds the text as
        // given.
        f.replaceWithText (text, false, false, "\n");
        return f;
    }

    // Every entry, hidden ones included, by file name.
    juce::StringArray allNames() const
    {
        juce::StringArray names;
        for (const auto& f : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            names.add (f.getFileName());
        // The order of a directory listing is not fixed, so sorting makes the result comparable.
        names.sort (false);
        return names;
    }

    juce::File folder;
};

// Makes a file or folder refuse changes, even for root (immutable flag), else by permissions.
class Unchangeable
{
public:
    explicit Unchangeable (const juce::File& target)
        : path (target.getFullPathName())
    {
        // The flag is tried first because root ignores permissions. Setting it needs a privilege
        // and a file system that supports it, otherwise read-only permissions take over.
        immutable = setImmutable (true);
        if (!immutable)
            target.setReadOnly (true, false);
    }

    ~Unchangeable()
    {
        // Undoes whichever of the two ways the constructor used.
        if (immutable)
            setImmutable (false);
        else
            juce::File (path).setReadOnly (false, false);
    }

    // A copy would lift the lock in its destructor while the first object still relies on it.
    Unchangeable (const Unchangeable&) = delete;
    Unchangeable& operator= (const Unchangeable&) = delete;

private:
    bool setImmutable (bool on)
    {
        // Opening read-only works for folders as well as files, and O_NONBLOCK keeps the open from
        // waiting on a pipe.
        const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK);
        if (fd < 0)
            return false;
        // The present flags are read first and only the immutable bit is changed, so the others
        // keep their values.
        int flags = 0;
        bool ok = ::ioctl (fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (ok)
        {
            flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
            ok = ::ioctl (fd, FS_IOC_SETFLAGS, &flags) == 0;
        }
        ::close (fd);
        return ok;
    }

    juce::String path;
    bool immutable = false;
};

// The parts are inserted as they are, without escaping, so a test can also build broken or
// unexpected XML.
inline juce::String presetText (const juce::String& rootAttributes, const juce::String& info, const juce::String& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<TarnlightPreset " + rootAttributes + ">\n" + info + "\n" +
           body + "\n</TarnlightPreset>\n";
}

inline const char* productId() { return "com.tarnlight.test"; }

// Spells out the same product id as productId(), so the two must change together.
inline juce::String validRoot()
{
    return "format=\"1\" product=\"com.tarnlight.test\" productName=\"Tarnlight Test\" pluginVersion=\"1.0.0\"";
}

// Refuses bypass and accepts any other id. The processor is held by pointer and must outlive the
// result.
inline qrl::presets::Expectation expectationFor (juce::AudioProcessor& processor)
{
    qrl::presets::Expectation e;
    e.product = productId();
    e.processor = &processor;
    e.acceptsParameter = [] (const juce::String& id) { return id != "bypass"; };
    return e;
}
} // namespace presettest
