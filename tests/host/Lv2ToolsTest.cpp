/*
 * Runs the command-line tools lv2info and lv2_validate on the bundle and judges it by their text
 * output. runTool starts a tool and collects its output and exit code. The first test splits the
 * lv2info listing into ports and checks names, latency and audio ports. The second cuts the
 * validator's output into complaints, reduces each to a shape without run-dependent parts, and
 * fails on shapes that are not in the two lists of complaints known from JUCE's generated Turtle.
 */
#include "ExpectedParameters.h"
#include "HostedPlugin.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <regex>
#include <set>
#include <string>

namespace cindral::hosttest
{
namespace
{
    const juce::String pluginUri{ CINDRAL_LV2_URI };

    // The exit code stays 0 when the tool could not be started, so `started` has to be checked
    // before the other fields mean anything.
    struct ToolRun
    {
        bool started = false;
        juce::String output; // standard output and error together
        juce::uint32 exitCode = 0;
    };

    ToolRun runTool (const juce::StringArray& arguments)
    {
        ToolRun run;
        juce::ChildProcess process;
        run.started = process.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr);

        if (run.started)
        {
            // The output is read to its end before the exit code is asked for. The read returns
            // once the tool has closed its output, and emptying the pipe meanwhile keeps a
            // talkative tool from blocking on a full one.
            run.output = process.readAllProcessOutput();
            run.exitCode = process.getExitCode();
        }

        return run;
    }

    // One port of lv2info's listing: its block of lines, flattened.
    struct Lv2InfoPort
    {
        juce::String text;

        // A plain substring test on the port's lines, so the suffix has to be specific enough,
        // such as "lv2core#InputPort".
        bool is (const char* typeSuffix) const { return text.contains (typeSuffix); }

        juce::String symbol() const
        {
            // Takes what follows the key on the first matching line: "Symbol:  audio_in_1" gives
            // "audio_in_1". A port without such a line gives an empty string, which the set
            // comparison in the test would show.
            for (const auto& line : juce::StringArray::fromLines (text))
                if (line.trim().startsWith ("Symbol:"))
                    return line.fromFirstOccurrenceOf ("Symbol:", false, false).trim();

            return {};
        }
    };

    std::vector<Lv2InfoPort> portsOf (const juce::String& listing)
    {
        std::vector<Lv2InfoPort> ports;

        for (const auto& line : juce::StringArray::fromLines (listing))
        {
            // A line such as "Port 0:" opens a new port and the lines after it belong to that port
            // until the next heading. Lines ahead of the first heading describe the plug-in itself
            // and are dropped.
            if (line.trim().startsWith ("Port ") && line.trim().endsWithChar (':'))
                ports.emplace_back();
            else if (!ports.empty())
                ports.back().text << line << "\n";
        }

        return ports;
    }

    TEST (Lv2Tools, Lv2InfoListsThePluginWithItsAudioPorts)
    {
        // LV2_PATH holds only the build's folder, so an installed copy cannot answer.
        const auto run = runTool ({ "env", "LV2_PATH=" + lv2FolderPath(), CINDRAL_LV2INFO, pluginUri });
        ASSERT_TRUE (run.started) << "could not start " << CINDRAL_LV2INFO << " (Debian package lilv-utils)";
        ASSERT_EQ (run.exitCode, 0u) << run.output;

        const auto lines = juce::StringArray::fromLines (run.output);
        EXPECT_EQ (lines[0].trim(), pluginUri) << run.output;

        auto valueOf = [&lines] (const char* key)
        {
            // The first match wins, so the plug-in's own heading lines answer before a port's line
            // with the same key further down.
            for (const auto& line : lines)
                if (line.trim().startsWith (key))
                    return line.fromFirstOccurrenceOf (key, false, false).trim();

            // The type is spelled out because the lambda's return type is deduced and has to agree
            // with the return above.
            return juce::String();
        };

        EXPECT_EQ (valueOf ("Name:"), "Tarnlight Cindral");
        EXPECT_EQ (valueOf ("Author:"), "Tarnlight");
        // The tool prints the bundle as a URI, in which the space of the folder's name is written
        // %20.
        EXPECT_TRUE (valueOf ("Bundle:").contains ("Tarnlight%20Cindral.lv2")) << valueOf ("Bundle:");
        EXPECT_TRUE (valueOf ("Has latency:").startsWith ("yes")) << run.output;

        // Sets make the comparison independent of the order in which the ports are listed.
        std::set<juce::String> audioIn, audioOut;

        for (const auto& port : portsOf (run.output))
        {
            if (!port.is ("lv2core#AudioPort"))
                continue;

            if (port.is ("lv2core#InputPort"))
                audioIn.insert (port.symbol());
            else if (port.is ("lv2core#OutputPort"))
                audioOut.insert (port.symbol());
        }

        EXPECT_EQ (audioIn, (std::set<juce::String>{ "audio_in_1", "audio_in_2" })) << run.output;
        EXPECT_EQ (audioOut, (std::set<juce::String>{ "audio_out_1", "audio_out_2" })) << run.output;
    }

    // A complaint of sord_validate reduced to its shape: the message and the
    // statement it is about, with the plug-in's IRI, blank nodes and integer
    // literals replaced by placeholders.
    juce::String shapeOf (const juce::StringArray& block)
    {
        juce::StringArray parts;

        for (auto part : block)
        {
            // The IRI is replaced anywhere in the line, so "<IRI>:Program" becomes
            // "<plugin>:Program". The two patterns below have to match the whole line: "b12"
            // becomes "<blank>" and "7" becomes "<int>", while a longer text that merely contains
            // digits is left alone.
            part = part.trim().replace (pluginUri, "<plugin>");

            if (std::regex_match (part.toStdString(), std::regex ("b[0-9]+")))
                part = "<blank>";
            else if (std::regex_match (part.toStdString(), std::regex ("-?[0-9]+")))
                part = "<int>";

            if (part.isNotEmpty())
                parts.add (part);
        }

        // An undefined-property complaint about the lines "b12", "<IRI>:Program" and "7" ends as
        // "Use of undefined property | <blank> | <plugin>:Program | <int>", the form in which the
        // known complaints below are written.
        return parts.joinIntoString (" | ");
    }

    // What JUCE 7.0.5's generated Turtle draws even for an empty plug-in with an
    // editor: the maintainer and release records, two UI entries, and the program
    // state property of each generated preset.
    const juce::StringArray emptyPluginComplaints{
        "Subject not in domain <http://usefulinc.com/ns/doap#Project> | <plugin> | "
        "http://usefulinc.com/ns/doap#maintainer | <blank>",
        "Subject not in domain <http://usefulinc.com/ns/doap#Project> | <plugin> | "
        "http://usefulinc.com/ns/doap#release | <blank>",
        "Object not in range <http://lv2plug.in/ns/lv2core#ExtensionData> | <plugin>:UI | "
        "http://lv2plug.in/ns/lv2core#extensionData | http://lv2plug.in/ns/extensions/ui#noUserResize",
        "Object not in range <http://lv2plug.in/ns/lv2core#Feature> | <plugin>:UI | "
        "http://lv2plug.in/ns/lv2core#optionalFeature | http://lv2plug.in/ns/ext/options#interface",
        "Use of undefined property | <blank> | <plugin>:Program | <int>",
        "Property <<plugin>:Program> has no label | <blank> | <plugin>:Program | <int>",
    };

    // JUCE 7.0.5 also marks on/off and choice parameters with lv2:portProperty,
    // which the LV2 schema keeps for ports: one complaint per property, and only
    // for the parameters of those kinds.
    juce::StringArray parameterKindComplaints()
    {
        juce::StringArray shapes;
        const juce::String prefix ("Subject not in domain <http://lv2plug.in/ns/lv2core#Port> | <plugin>:");
        const juce::String property (" | http://lv2plug.in/ns/lv2core#portProperty | http://lv2plug.in/ns/lv2core#");

        for (const auto& parameter : expectedParameters)
        {
            if (parameter.kind == Kind::continuous)
                continue;

            // A choice parameter yields this one shape; a toggle is marked as an enumeration too
            // and yields a second one for "toggled".
            shapes.add (prefix + parameter.id + property + "enumeration");

            if (parameter.kind == Kind::toggle)
                shapes.add (prefix + parameter.id + property + "toggled");
        }

        return shapes;
    }

    TEST (Lv2Tools, Lv2ValidateFindsNothingBeyondJucesOwnComplaints)
    {
        // lv2_validate passes its arguments on unquoted, and the bundle's name has
        // a space, so the Turtle is validated from a copy in a plain folder.
        const juce::TemporaryFile scratch;
        // The temporary file supplies just an unused path, which is then created as a folder.
        const auto folder = scratch.getFile();
        ASSERT_FALSE (folder.getFullPathName().containsAnyOf (" \t")) << folder.getFullPathName();
        ASSERT_TRUE (folder.createDirectory());
        const auto bundle = juce::File (lv2BundlePath());
        juce::StringArray arguments{ CINDRAL_LV2_VALIDATE };

        for (const auto& file : bundle.findChildFiles (juce::File::findFiles, false, "*.ttl"))
        {
            const auto copy = folder.getChildFile (file.getFileName());
            ASSERT_TRUE (file.copyFileTo (copy)) << copy.getFullPathName();
            arguments.add (copy.getFullPathName());
        }

        // The first argument is the tool itself, so three arguments mean at least two Turtle files
        // were copied.
        ASSERT_GE (arguments.size(), 3) << "no Turtle in " << bundle.getFullPathName();
        const auto run = runTool (arguments);
        // Removed ahead of the assertions on the run, so a failed validation leaves no copies
        // behind.
        folder.deleteRecursively();
        ASSERT_TRUE (run.started) << "could not start " << CINDRAL_LV2_VALIDATE << " (Debian packages lv2-dev, sordi)";

        // A skipped file of ours would produce no complaints and look like a pass. Skipped files
        // outside the scratch folder are tolerated.
        for (const auto& line : juce::StringArray::fromLines (run.output))
            ASSERT_FALSE (line.startsWith ("Skipping file") && line.contains (folder.getFullPathName()))
                << "the validator did not read our Turtle:\n"
                << run.output;

        // The summary goes to standard output, the complaints to standard error.
        const std::regex summaryPattern ("Found ([0-9]+) errors? among [0-9]+ files[^\\n]*");
        std::smatch summary;
        // The match results point into this string, so it has to be a named variable that outlives
        // them.
        const auto text = run.output.toStdString();
        ASSERT_TRUE (std::regex_search (text, summary, summaryPattern)) << "the validator did not finish:\n"
                                                                        << run.output;
        // For "Found 12 errors among 30 files" the captured group is 12. It is used below to
        // verify the parsing.
        const auto reported = std::stoi (summary[1].str());
        // The two streams share one pipe, so the summary may land between complaints. It is cut
        // out, and the newline keeps the text before it from running into the text after it.
        const auto complaints = juce::String (std::string (summary.prefix()) + "\n" + std::string (summary.suffix()));

        std::vector<juce::StringArray> blocks;
        bool inBlock = false;

        // A line starting with "error: " opens a block, indented or empty lines continue it, and
        // any other line ends it. Text outside a block is ignored.
        for (const auto& line : juce::StringArray::fromLines (complaints))
        {
            if (line.startsWith ("error: "))
            {
                blocks.push_back ({ line.fromFirstOccurrenceOf ("error: ", false, false) });
                inBlock = true;
            }
            else if (inBlock && (line.isEmpty() || juce::CharacterFunctions::isWhitespace (line[0])))
            {
                blocks.back().add (line);
            }
            else
            {
                inBlock = false;
            }
        }

        // If the tool's wording changed and blocks were missed, the count would differ from the
        // tool's own, so a complaint cannot be lost unnoticed.
        EXPECT_EQ (static_cast<int> (blocks.size()), reported) << run.output;

        const auto kindComplaints = parameterKindComplaints();
        juce::StringArray unexpected;

        for (const auto& block : blocks)
        {
            const auto shape = shapeOf (block);

            // The lists are a ceiling: a known complaint that no longer appears does not fail the
            // test.
            if (!emptyPluginComplaints.contains (shape) && !kindComplaints.contains (shape))
                unexpected.add (shape);
        }

        EXPECT_TRUE (unexpected.isEmpty()) << unexpected.size() << " complaints beyond JUCE's own:\n"
                                           << unexpected.joinIntoString ("\n");
    }
} // namespace
} // namespace cindral::hosttest
