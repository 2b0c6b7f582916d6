/*
 * Turns the program's arguments into one Options value, or into an error message when they do not
 * make a usable command. parseCommandLine() walks the arguments once: options that take a value go
 * through the valueOptions table, switches are handled in place, and the rest are kept as
 * positional arguments. Rules that span several options are checked after the walk, because
 * options may come in any order. The positionals are read last, since their meaning depends on the
 * final mode. A false return leaves the options partly filled, so callers must not use them then.
 */
#include "tools/render/CommandLine.h"

#include "tools/render/AudioSource.h"
#include "tools/render/Render.h"

#include "ir/Catalogue.h"

namespace cindral::render
{
namespace
{
    // Digits alone are accepted, so a sign, a space or a decimal point is refused. The limit of
    // six characters keeps the number at or below 999999, which fits an int before the range is
    // checked. Leading zeros count towards the limit: "000512" gives 512, "0000512" is refused. A
    // number out of range is still stored in blockSize, so the result must be checked.
    bool readBlockSize (const juce::String& text, int& blockSize)
    {
        if (text.isEmpty() || !text.containsOnly ("0123456789") || text.length() > 6)
            return false;
        blockSize = text.getIntValue();
        return blockSize >= 1 && blockSize <= maximumBlockSize;
    }

    // Follows the same digit rules as readBlockSize(), with both bounds inclusive. The value is
    // written before the range check, so it holds something usable just when the function returns
    // true.
    bool readWholeNumber (const juce::String& text, int lowest, int highest, int& value)
    {
        if (text.isEmpty() || !text.containsOnly ("0123456789") || text.length() > 6)
            return false;
        value = text.getIntValue();
        return value >= lowest && value <= highest;
    }

    // Accepts "auto" or plain seconds: "2.5", ".5" and "5." pass, while "1e3", "-1" and "1.2.3" do
    // not. With no sign allowed, the number cannot be negative, so the upper limit is enough.
    bool readTail (const juce::String& text, Options& options)
    {
        if (text == "auto")
        {
            options.tailAutomatic = true;
            return true;
        }
        if (text.isEmpty() || !text.containsOnly ("0123456789.") ||
            text.indexOfChar ('.') != text.lastIndexOfChar ('.') || text == ".")
            return false;
        // Clearing the flag lets the last --tail win: "--tail auto --tail 2" ends as a fixed tail
        // of two seconds.
        options.tailAutomatic = false;
        options.tailSeconds = text.getDoubleValue();
        return options.tailSeconds <= maximumTailSeconds;
    }

    // Checks the form of the number, with at most one decimal point. Whether the rate can be used
    // is decided by the --rate entry through isSupportedSampleRate().
    bool readRate (const juce::String& text, double& rate)
    {
        if (text.isEmpty() || !text.containsOnly ("0123456789.") ||
            text.indexOfChar ('.') != text.lastIndexOfChar ('.'))
            return false;
        rate = text.getDoubleValue();
        return true;
    }

    // Every option that takes a value, once: the parser learns from this list both that an
    // option takes a value and what to do with it.
    struct ValueOption
    {
        // Compared whole and with its dashes, so the value has to be a separate argument:
        // "--block=64" matches no entry and is reported as an unknown option.
        const char* name;
        // Stores the value and returns true, or sets error and returns false. The entries are
        // lambdas without captures, which is what lets them convert to this plain function
        // pointer; whatever they change must come in through the parameters. An entry that selects
        // a mode also has to raise modeCount, or the check for conflicting modes will miss it.
        bool (*apply) (const juce::String& value, Options& options, int& modeCount, juce::String& error);
    };

    // An entry here is enough for the parser to accept a new option that takes a value, but
    // helpText() is written separately and needs its own line. Names and paths are stored as
    // given; files are not opened while parsing.
    const ValueOption valueOptions[] = {
        { "--preset",
          [] (const juce::String& value, Options& options, int&, juce::String&)
          {
              options.presetName = value;
              return true;
          } },
        { "--preset-file",
          [] (const juce::String& value, Options& options, int&, juce::String&)
          {
              options.presetFile = value;
              return true;
          } },
        { "--state",
          [] (const juce::String& value, Options& options, int&, juce::String&)
          {
              options.stateFile = value;
              return true;
          } },
        { "--set",
          [] (const juce::String& value, Options& options, int&, juce::String& error)
          {
              const int equals = value.indexOfChar ('=');
              // Refuses both a missing "=" (-1) and an empty id ("=" at index 0).
              if (equals <= 0)
              {
                  error = "Expected id=value after --set: " + value;
                  return false;
              }
              // The split is at the first "=", so "a=b=c" gives the id "a" and the value "b=c".
              // Spaces are trimmed from the id but kept in the value. Assignments add up in the
              // order given instead of replacing one another.
              options.assignments.emplace_back (value.substring (0, equals).trim(), value.substring (equals + 1));
              return true;
          } },
        { "--ir-a",
          [] (const juce::String& value, Options& options, int&, juce::String&)
          {
              options.irFileA = value;
              return true;
          } },
        { "--ir-b",
          [] (const juce::String& value, Options& options, int&, juce::String&)
          {
              options.irFileB = value;
              return true;
          } },
        { "--capture",
          [] (const juce::String& value, Options& options, int&, juce::String&)
          {
              options.captureFile = value;
              return true;
          } },
        { "--block",
          [] (const juce::String& value, Options& options, int&, juce::String& error)
          {
              if (readBlockSize (value, options.blockSize))
                  return true;
              error =
                  "The block size must be a whole number from 1 to " + juce::String (maximumBlockSize) + ": " + value;
              return false;
          } },
        { "--rate",
          [] (const juce::String& value, Options& options, int&, juce::String& error)
          {
              if (!readRate (value, options.sampleRate))
              {
                  error = "The rate must be a number of Hz: " + value;
                  return false;
              }
              // The form is checked first, so that text which is no number gets its own message
              // and not the one about unsupported rates.
              if (!isSupportedSampleRate (options.sampleRate))
              {
                  error = unsupportedRateMessage (options.sampleRate);
                  return false;
              }
              // The default rate is a valid rate too, so this flag is what tells a rate the user
              // asked for from the default. It is needed to say that --rate has no effect on a
              // file input.
              options.sampleRateGiven = true;
              return true;
          } },
        { "--export-ir",
          [] (const juce::String& value, Options& options, int& modeCount, juce::String&)
          {
              // Sets the mode and keeps the name in one step; the output file is still expected as
              // a positional argument, which checkPositionals() enforces.
              options.mode = Mode::exportIr;
              options.exportIrName = value;
              ++modeCount;
              return true;
          } },
        { "--info",
          [] (const juce::String& value, Options& options, int& modeCount, juce::String&)
          {
              options.mode = Mode::info;
              options.infoFile = value;
              ++modeCount;
              return true;
          } },
        { "--tail",
          [] (const juce::String& value, Options& options, int&, juce::String& error)
          {
              if (readTail (value, options))
                  return true;
              error = "The tail must be a number of seconds from 0 to " +
                      juce::String (static_cast<int> (maximumTailSeconds)) + ", or auto: " + value;
              return false;
          } },
        { "--out-dir",
          [] (const juce::String& value, Options& options, int&, juce::String& error)
          {
              // An empty folder must be refused here, because parseCommandLine() takes a non-empty
              // outDir as the sign that --out-dir was given. Otherwise the command would go on as
              // an ordinary single render.
              if (value.isEmpty())
              {
                  error = "Expected a folder after --out-dir";
                  return false;
              }
              options.outDir = value;
              return true;
          } },
        { "--jobs",
          [] (const juce::String& value, Options& options, int&, juce::String& error)
          {
              // The lowest value is 1 because 0 in options.jobs means that --jobs was not given.
              if (readWholeNumber (value, 1, maximumJobs, options.jobs))
                  return true;
              error =
                  "The number of jobs must be a whole number from 1 to " + juce::String (maximumJobs) + ": " + value;
              return false;
          } },
    };

    // Returns null for switches and unknown options, which the caller then tells apart. The
    // pointer refers to the static table and stays valid.
    const ValueOption* findValueOption (const juce::String& argument)
    {
        for (const auto& option : valueOptions)
            if (argument == option.name)
                return &option;
        return nullptr;
    }

    // Needs the final mode, so the step from render to batch must come before this call. It moves
    // the positional arguments into the fields that the mode uses and refuses a missing or surplus
    // one.
    bool checkPositionals (const juce::StringArray& positionals, Options& options, juce::String& error)
    {
        const auto expectOutputOnly = [&] (const char* what)
        {
            if (positionals.size() == 1)
            {
                options.output = positionals[0];
                return true;
            }
            // With two or more arguments, the first is taken as the output, so the second is the
            // one to name as unexpected.
            error = positionals.isEmpty() ? juce::String ("Expected an output file after ") + what
                                          : "Unexpected argument: " + positionals[1];
            return false;
        };

        switch (options.mode)
        {
            case Mode::render:
                // A third file usually means that several inputs were intended, hence the hint
                // about --out-dir in place of a plain complaint.
                if (positionals.size() != 2)
                {
                    error = positionals.size() > 2
                                ? "Several inputs need --out-dir DIR (unexpected argument: " + positionals[2] + ")"
                                : juce::String ("Expected an input and an output file (see --help)");
                    return false;
                }
                options.input = positionals[0];
                options.output = positionals[1];
                return true;
            case Mode::batch:
                if (positionals.isEmpty())
                {
                    error = "Expected input files before --out-dir";
                    return false;
                }
                options.inputs = positionals;
                return true;
            case Mode::demo:
                return expectOutputOnly ("--demo");
            case Mode::exportIr:
                return expectOutputOnly ("--export-ir NAME");
            case Mode::listPresets:
            case Mode::listIrs:
            case Mode::info:
            case Mode::help:
                if (!positionals.isEmpty())
                {
                    error = "Unexpected argument: " + positionals[0];
                    return false;
                }
                return true;
        }
        return true;
    }
} // namespace

bool parseCommandLine (const juce::StringArray& arguments, Options& options, juce::String& error)
{
    // Starts from the defaults, so nothing from an earlier use of the same object remains.
    options = Options{};
    // An empty list counts as a request for help and succeeds here. runCommandLine() deals with
    // that case before calling, because it wants another exit status.
    if (arguments.isEmpty())
    {
        options.mode = Mode::help;
        return true;
    }

    juce::StringArray positionals;
    int modeCount = 0;
    for (int i = 0; i < arguments.size(); ++i)
    {
        const auto& argument = arguments[i];
        // Help wins at once: later arguments are not looked at and the checks after the loop are
        // skipped, so "--demo --help" shows the help. An error in an earlier argument has already
        // returned by then.
        if (argument == "--help" || argument == "-h")
        {
            options.mode = Mode::help;
            return true;
        }
        // A lone "-" counts as a positional argument. A file whose name starts with a dash has to
        // be written with a path, such as "./-take.wav".
        if (!argument.startsWith ("-") || argument == "-")
        {
            positionals.add (argument);
            continue;
        }
        if (const auto* option = findValueOption (argument))
        {
            if (i + 1 >= arguments.size())
            {
                error = "Missing value after " + argument;
                return false;
            }
            // The next argument is taken as the value whatever it looks like, which is what allows
            // values with a leading dash. It also means that "--preset --demo" asks for a preset
            // named "--demo". The increment keeps the loop from reading the value again.
            if (!option->apply (arguments[++i], options, modeCount, error))
                return false;
        }
        else if (argument == "--demo")
        {
            options.mode = Mode::demo;
            ++modeCount;
        }
        else if (argument == "--list-presets")
        {
            options.mode = Mode::listPresets;
            ++modeCount;
        }
        else if (argument == "--list-irs")
        {
            options.mode = Mode::listIrs;
            ++modeCount;
        }
        else if (argument == "--loudness")
            options.loudness = true;
        else if (argument == "--quiet" || argument == "-q")
            options.quiet = true;
        else
        {
            error = "Unknown option: " + argument + " (see --help)";
            return false;
        }
    }

    // Counts uses, not different modes, so "--demo --demo" is refused as well.
    if (modeCount > 1)
    {
        error = "Use only one of --demo, --list-presets, --list-irs, --export-ir and --info";
        return false;
    }
    // Each non-empty source adds 1, so a preset together with a state gives 2 and is refused.
    // Repeating one of the options does not add to the sum; its last value is kept.
    const int sources = int (options.presetName.isNotEmpty()) + int (options.presetFile.isNotEmpty()) +
                        int (options.stateFile.isNotEmpty());
    if (sources > 1)
    {
        error = "Use only one of --preset, --preset-file and --state";
        return false;
    }
    if (options.outDir.isNotEmpty())
    {
        // Batch is not counted in modeCount. It can only grow out of the default render mode, so a
        // mode such as --demo together with --out-dir is refused here.
        if (options.mode != Mode::render)
        {
            error = "--out-dir goes with input files: cindral-render IN... --out-dir DIR";
            return false;
        }
        options.mode = Mode::batch;
    }
    else if (options.jobs > 0)
    {
        error = "--jobs goes with --out-dir";
        return false;
    }
    return checkPositionals (positionals, options, error);
}

// The text is a raw string, so its line breaks and indentation are printed exactly as typed. The
// number of impulse-response choices is inserted from the catalogue, but limits and defaults such
// as "1 to 65536 (default 512)" are typed by hand and must be changed together with
// maximumBlockSize, maximumJobs and the defaults in Options.
juce::String helpText()
{
    return R"(cindral-render: renders audio offline through the Tarnlight Cindral processor.

Usage:
  cindral-render IN OUT [options]        render a WAV, AIFF or FLAC file (mono or stereo in, stereo out)
  cindral-render IN... --out-dir DIR [--jobs N] [options]
                                         render many files with the same settings into DIR, each as
                                         DIR/NAME.wav (NAME.flac for a FLAC input), N at a time
  cindral-render --demo OUT [options]    render a built-in guitar phrase (7 s, mono, 48000 Hz)
  cindral-render --list-presets          list the factory and user presets (index, name, category)
  cindral-render --list-irs              list the )" +
           juce::String (ir::numChoices) + R"( impulse-response choices of IR A and IR B
  cindral-render --export-ir NAME [--rate R] OUT
                                         write a factory impulse response (name or index) as the
                                         processor plays it, shaped by irLength and irNormalise
  cindral-render --info FILE.tlpreset    show a preset file's name, category, author, description and values

Sound:
  --preset NAME          load the factory or user preset of that name
  --preset-file FILE     load a .tlpreset file from anywhere (it is not added to your presets)
  --state FILE           load a plug-in state saved by the standalone app ("Save current state...")
  --set ID=VALUE         set a parameter in its own units (dB, Hz, ms, %, choice index), after the
                         preset; choices also take their names and switches on/off; repeatable
  --ir-a FILE            load a user impulse response (WAV, AIFF or FLAC) into IR A and select it
  --ir-b FILE            the same for IR B
  --capture FILE         play a capture file (.nam) in place of the amp model and switch Capture on

Processing and output:
  --block N              block size in samples, 1 to 65536 (default 512)
  --rate R               processing rate in Hz for --demo and --export-ir (default 48000); a file
                         input is always processed at its own rate
  --tail SECONDS|auto    keep rendering after the input ends, silence in, so reverbs and long spaces
                         ring out (0 to 600 s); auto takes the processor's tail, at most 10 s
  --loudness             print the output's integrated loudness (LUFS), loudness range (LU) and true
                         peak (dBTP), also with --quiet
  --jobs N               with --out-dir: files rendered at once, 1 to 256 (default: one per core)
  --quiet, -q            print nothing but errors (no progress bar)
  --help, -h             show this text

The output lines up with the input sample for sample (the processor's latency is compensated) and
has the input's length, plus the tail when --tail is given. OUT ending in .wav is written as 24-bit
WAV, .flac as 24-bit FLAC; --export-ir writes 32-bit float WAV (or 24-bit FLAC). An existing OUT is replaced only when the
whole file has been written. Parameter IDs are those of the plug-in (inGain ... output, bypass).
In a batch a file that fails is reported by name and the others go on.
Exit status: 0 on success, 1 when the work fails (in a batch: any file), 2 for a command line that
cannot be used.
)";
}
} // namespace cindral::render
