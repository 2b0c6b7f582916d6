/*
 * Packs files that a preset refers to into the preset, and unpacks them again on another machine.
 * Nodes in the extras that carry a resource ID are the link: embedResources reads the file at each
 * node's path and stores its bytes as Base64 under that ID, and extractResources writes the bytes
 * to a folder and points the nodes with the same ID at the new files. Names and paths from a
 * preset are cut to their last part before they are used for a file.
 */
#include "presets/AtomicFile.h"
#include "presets/Base64.h"
#include "presets/PresetFile.h"
#include "presets/RegularFile.h"
#include "presets/StateNames.h"

#include <map>

namespace qrl::presets
{
namespace
{
    namespace file = state::presetFile;

    // Paths written on another machine may use either separator and either absolute form.
    juce::String lastPathPart (const juce::String& path)
    {
        // lastIndexOfChar gives -1 when there is no separator, so the cut starts at 0 and the
        // whole text is returned. "C:\Samples\kick.wav" gives "kick.wav" on any system.
        const int cut = std::max (path.lastIndexOfChar ('\\'), path.lastIndexOfChar ('/'));
        return path.substring (cut + 1);
    }

    bool looksAbsolute (const juce::String& path)
    {
        return path.startsWithChar ('\\') || path.startsWithChar ('/') || (path.length() >= 2 && path[1] == ':');
    }

    // Only a path this machine can resolve on its own can name a file here.
    juce::File localFileFor (const juce::String& path)
    {
        // juce::File expects an absolute path. A Windows path on a Mac looks absolute to
        // looksAbsolute but gives an empty File here.
        return juce::File::isAbsolutePath (path) ? juce::File (path) : juce::File();
    }

    void collectResourceNodes (const juce::ValueTree& node, juce::Array<juce::ValueTree>& found)
    {
        // Goes on into the children even after a match, so nested resources are found too. The
        // trees in found share their data with the original, so setting a property on one changes
        // the preset's extras.
        if (node.hasProperty (state::resource::id))
            found.add (node);
        for (const auto& child : node)
            collectResourceNodes (child, found);
    }

    bool sameBytes (const juce::File& file, const juce::MemoryBlock& bytes)
    {
        // Comparing sizes first avoids loading a file that can't match.
        if (file.getSize() != static_cast<juce::int64> (bytes.getSize()))
            return false;

        juce::MemoryBlock existing;
        return file.loadFileAsData (existing) && existing == bytes;
    }

    juce::String safeResourceName (const juce::String& fileName)
    {
        const auto name = juce::File::createLegalFileName (lastPathPart (fileName));
        // A leading dot would give a hidden file, or "..", which names the parent folder; such
        // names and empty ones become "resource.bin".
        return name.isEmpty() || name.startsWithChar ('.') ? juce::String ("resource.bin") : name;
    }

    // The first free name, or an existing file holding exactly these bytes.
    juce::File extractionTarget (const juce::File& folder, const juce::String& name, const juce::MemoryBlock& bytes)
    {
        const int dot = name.lastIndexOfChar ('.');
        const auto stem = dot >= 0 ? name.substring (0, dot) : name;
        const auto extension = dot >= 0 ? name.substring (dot) : juce::String();

        auto target = folder.getChildFile (name);
        // If "kick.wav" holds other bytes, "kick (2).wav" is tried next. A file with the same
        // bytes ends the search, so importing a preset twice adds no second copy.
        for (int n = 2; target.exists(); ++n)
        {
            if (target.existsAsFile() && sameBytes (target, bytes))
                break;
            target = folder.getChildFile (stem + " (" + juce::String (n) + ")" + extension);
        }
        return target;
    }
} // namespace

juce::Array<juce::ValueTree> resourceNodes (const juce::ValueTree& tree)
{
    juce::Array<juce::ValueTree> found;
    if (tree.isValid())
        collectResourceNodes (tree, found);
    return found;
}

juce::StringArray embedResources (PresetData& data)
{
    // Starts from an empty section, so resources already in data aren't written twice.
    data.resources = juce::ValueTree (file::resources);
    juce::StringArray notIncluded;

    for (const auto& node : resourceNodes (data.extras))
    {
        const auto path = node.getProperty (state::resource::path).toString();
        const auto file = looksAbsolute (path) ? localFileFor (path) : juce::File();

        juce::MemoryBlock bytes;
        if (file != juce::File() && readRegularFile (file, maxResourceBytes, bytes) == RegularFileRead::ok)
        {
            // The local variable file doesn't get in the way of the namespace alias: a name in
            // front of :: is looked up among namespaces and types only.
            juce::ValueTree resource (file::resource);
            resource.setProperty (file::resourceId, node.getProperty (state::resource::id), nullptr);
            resource.setProperty (file::resourceFileName, lastPathPart (path), nullptr);
            resource.setProperty (file::resourceData, bytes.toBase64Encoding(), nullptr);
            data.resources.appendChild (resource, nullptr);
        }
        else if (path.isNotEmpty())
        {
            notIncluded.add (lastPathPart (path));
        }
    }
    return notIncluded;
}

bool extractResources (PresetData& data, const juce::File& folder, juce::String& error)
{
    std::map<juce::String, juce::String> written;

    for (const auto& resource : data.resources)
    {
        const auto id = resource.getProperty (file::resourceId).toString();
        if (id.isEmpty())
            continue;

        juce::MemoryBlock bytes;
        // A resource that can't be decoded is skipped without failing the import; its nodes end up
        // with an empty path below.
        if (!decodeBase64Block (resource.getProperty (file::resourceData).toString(), bytes, maxPresetFileBytes) ||
            bytes.isEmpty())
            continue;

        const auto target =
            extractionTarget (folder, safeResourceName (resource.getProperty (file::resourceFileName)), bytes);
        if (target.getParentDirectory() != folder)
            continue;

        // An existing target already holds these bytes, so it is used as it is. A failed write
        // returns before the extras or resources in data have changed.
        if (!target.existsAsFile() && !writeBinaryFileAtomically (target, bytes, error))
            return false;

        written[id] = target.getFullPathName();
    }

    for (auto node : resourceNodes (data.extras))
    {
        const auto found = written.find (node.getProperty (state::resource::id).toString());
        // Each resource node gets a new path, an empty one if nothing was extracted for its ID, so
        // no path from the sender's machine stays behind.
        node.setProperty (state::resource::path, found != written.end() ? found->second : juce::String(), nullptr);
    }

    // The bytes now live in their own files, so the preset saved afterwards doesn't carry them a
    // second time.
    data.resources = juce::ValueTree (file::resources);
    return true;
}
} // namespace qrl::presets
