/*
 * Appends fourteen presets to the caller's list, seven grunge rows followed by seven hard-rock
 * rows. Each row chains settings onto a fresh Preset, and a with call that is left out leaves that
 * part as the constructor set it. The descriptive texts quote or paraphrase the numbers beside
 * them, so text and values have to be changed together. Nothing is stored between calls, and the
 * order of the push_back calls is the order of the rows.
 */
#include "content/FactoryPresetRows.h"

namespace cindral::factory
{
void addRockRows (Rows& rows)
{
    // The first amp number separates the two groups: it runs from 40 to 55 in the grunge rows and
    // from 60 to 70 in the hard-rock rows.
    const char* const grunge = category::grungeAndFuzz;
    const char* const hardRock = category::hardRock;

    // Output values go with the amp. The velvet rows use -3 to -5, the glass rows -5.3 to -8 and
    // the iron rows -8.5 to -11, so a row that changes its amp needs its output value chosen
    // again.
    rows.push_back (Preset ("Sludge Pedal", grunge,
                            "Thick, sluggish fuzz into the velvet amp and the dark modern 4x12: low, slow and heavy.",
                            "Sludge and stoner riffs; drop C or lower, humbuckers")
                        .withDrive (drive::fuzz, 85, 40, 30, 40, 100)
                        .withAmp (amp::velvet, 40, 3, -1, -1, 35, 50)
                        .withSingleIr (ir::modern4x12Dark)
                        .withGate (-55, 150)
                        .withOutput (-3));

    // The scooped mids of the text are the 1, -2, 1 in the amp call: the middle value sits three
    // below its neighbours on both sides.
    rows.push_back (Preset ("Flannel Crunch", grunge,
                            "Nineties grunge crunch: the crunch pedal into a pushed velvet amp and the modern 4x12, "
                            "the mids slightly scooped.",
                            "Quiet-loud grunge riffs and power chords; drop D, humbuckers")
                        .withDrive (drive::crunch, 60, 50, 50, 20, 100)
                        .withAmp (amp::velvet, 55, 1, -2, 1, 45, 55)
                        .withSingleIr (ir::modern4x12)
                        .withGate (-58, 130)
                        .withOutput (-5));

    // The last withIrs number sets how much the second response is heard. It stays between 10 and
    // 20 in this file, so the pipe is a rumble behind the 2x12 and not a space of its own.
    rows.push_back (Preset ("Wool Wall", grunge,
                            "Woolly, saturated fuzz into the velvet amp: a vintage 2x12 with a rumble of giant "
                            "concrete pipe.",
                            "Thick fuzz chords and slow riffs; humbuckers")
                        .withDrive (drive::fuzz, 75, 60, 40, 30, 100)
                        .withAmp (amp::velvet, 45, 2, 0, -1, 40, 50)
                        .withIrs (ir::vintage2x12, ir::giantConcretePipe, 15)
                        .withGate (-56, 150)
                        .withOutput (-5));

    // The 90 % texture named in the text is the second number after the pedal, 90. It is the
    // highest in the file, the other fuzz rows having 35 to 60, and lowering it means rewriting
    // the text, because the upper octave is described as belonging to that setting.
    rows.push_back (Preset ("Octave Fuzz", grunge,
                            "Octave-up fuzz: at 90 % texture the fuzz pedal adds a rectified upper octave, into the "
                            "glass amp and a vintage 2x12.",
                            "Single-note riffs and leads above the 12th fret; neck pickup")
                        .withDrive (drive::fuzz, 70, 90, 70, 15, 100)
                        .withAmp (amp::glass, 40, 0, 1, 1, 50, 50)
                        .withSingleIr (ir::vintage2x12)
                        .withGate (-56, 120)
                        .withOutput (-8));

    // Two settings carry the sputter. The fourth drive number, 45, is the highest in the file, and
    // the gate pair -48 and 40 has the highest first value and the lowest second value of all
    // fourteen rows, which gives the chopped decay.
    rows.push_back (Preset ("Gated Fuzz", grunge,
                            "Starved, sputtering fuzz: a high bias chokes the fuzz pedal and a hard gate chops the "
                            "decay; glass amp and small combo.",
                            "Stabbing riffs and staccato chords; any pickup")
                        .withDrive (drive::fuzz, 85, 45, 55, 45, 100)
                        .withAmp (amp::glass, 40, 0, 0, 1, 45, 50)
                        .withSingleIr (ir::smallCombo)
                        .withGate (-48, 40)
                        .withOutput (-7.5f));

    // The only grunge row on the iron amp, and its output of -8.5 follows the other iron rows, not
    // its grunge neighbours. The reservoir's 20 is the largest second-response amount in this
    // file.
    rows.push_back (Preset ("Rainy Distortion", grunge,
                            "Melancholy distortion: the crunch pedal into the iron amp, a modern 4x12 with the "
                            "underground reservoir's damp tail.",
                            "Minor-key riffs and sad choruses; humbuckers")
                        .withDrive (drive::crunch, 65, 55, 45, 20, 100)
                        .withAmp (amp::iron, 45, 1, -1, -1, 40, 50)
                        .withIrs (ir::modern4x12, ir::undergroundReservoir, 20)
                        .withGate (-58, 150)
                        .withOutput (-8.5f));

    // The darkness comes from the amp call as well as the cabinet: the -2 in its tone values 2, 1,
    // -2 is the lowest last tone value in the file.
    rows.push_back (Preset ("Dirt Floor", grunge,
                            "Dark, raw fuzz into the glass amp and the dark cabinet: unpolished garage-grunge dirt.",
                            "Garage riffs and rough rhythm; any pickup")
                        .withDrive (drive::fuzz, 60, 35, 35, 25, 100)
                        .withAmp (amp::glass, 45, 2, 1, -2, 35, 50)
                        .withSingleIr (ir::darkCabinet)
                        .withGate (-58, 140)
                        .withOutput (-5.3f));

    rows.push_back (Preset ("Arena Riff", hardRock,
                            "Arena-sized rhythm: a tube pedal into the iron amp and the vintage metal 4x12, big and "
                            "open.",
                            "Anthemic riffs and open power chords; bridge humbucker")
                        .withDrive (drive::tube, 45, 40, 55, 15, 100)
                        .withAmp (amp::iron, 60, 2, 1, 1, 50, 55)
                        .withSingleIr (ir::vintageMetal4x12)
                        .withGate (-60, 120)
                        .withOutput (-10.5f));

    // The gate pair -62 and 200 is the most lenient in the file, with the lowest first value and
    // the highest second one, so that held bends and the corridor's trails are not cut short. This
    // is also the only row with withBoost, and its -11 is the lowest output value here.
    rows.push_back (Preset ("Stadium Lead", hardRock,
                            "Soaring stadium lead: the tube pedal and the boost into the iron amp, a modern 4x12 with "
                            "endless-corridor delay trails.",
                            "Big melodic solos and held bends; neck or bridge humbucker")
                        .withDrive (drive::tube, 60, 45, 60, 20, 100)
                        .withBoost (20, 3)
                        .withAmp (amp::iron, 60, 0, 3, 1, 55, 55)
                        .withIrs (ir::modern4x12, ir::endlessCorridor, 15)
                        .withGate (-62, 200)
                        .withOutput (-11));

    // The first drive number, 35, is the lowest in the file while the amp's 70 is the highest.
    // That is how the pedal acts as a boost and leaves the gain to the amp. No other row calls
    // withTight.
    rows.push_back (Preset ("Hot Rod Stack", hardRock,
                            "Modded-stack heat: the crunch pedal as a tight boost into the iron amp at high gain, "
                            "through the modern 4x12.",
                            "Eighties hard-rock riffs and fast fills; bridge humbucker")
                        .withDrive (drive::crunch, 35, 40, 60, 15, 100)
                        .withTight (100)
                        .withAmp (amp::iron, 70, 1, 0, 2, 55, 55)
                        .withSingleIr (ir::modern4x12)
                        .withGate (-58, 100)
                        .withOutput (-10));

    // The lows are kept tight by withEqHighPass, which no other row uses. It matters here because
    // the amp call also raises its first tone value to 2.
    rows.push_back (Preset ("Rock Hammer", hardRock,
                            "Hammering hard-rock crunch: the crunch pedal into the iron amp through the aggressive "
                            "4x12, lows tight and punchy.",
                            "Palm-muted riffs and driving eighths; bridge humbucker")
                        .withDrive (drive::crunch, 70, 60, 55, 15, 100)
                        .withAmp (amp::iron, 65, 2, -1, 2, 55, 50)
                        .withSingleIr (ir::modern4x12Aggressive)
                        .withGate (-56, 100)
                        .withEqHighPass (70)
                        .withOutput (-8.5f));

    // Pushed hard means the 60 at the head of the amp call, the highest of the four velvet rows;
    // the others have 40, 45 and 55.
    rows.push_back (Preset ("Leather & Smoke", hardRock,
                            "Smoky, dark hard rock: the tube pedal into the velvet amp pushed hard through the vintage "
                            "metal 4x12.",
                            "Bluesy hard-rock riffs and slow leads; humbuckers")
                        .withDrive (drive::tube, 50, 45, 45, 25, 100)
                        .withAmp (amp::velvet, 60, 1, 2, -1, 40, 55)
                        .withSingleIr (ir::vintageMetal4x12)
                        .withGate (-60, 150)
                        .withOutput (-5));

    // Full tilt is the amp's 65, against 40 to 45 in the three grunge rows that use the same glass
    // amp.
    rows.push_back (Preset ("Highway Burn", hardRock,
                            "Driving highway rock: the crunch pedal into the glass amp at full tilt, through a vintage "
                            "2x12.",
                            "Up-tempo rock rhythm and double-stop riffs; any pickup")
                        .withDrive (drive::crunch, 55, 50, 60, 15, 100)
                        .withAmp (amp::glass, 65, 0, 2, 2, 55, 55)
                        .withSingleIr (ir::vintage2x12)
                        .withGate (-60, 130)
                        .withOutput (-7.5f));

    // A close relative of Arena Riff: same pedal, amp, tone values and output, with the amp at 65
    // in place of 60. The pipe's 10 is the smallest second-response amount in the file, hence a
    // whisper.
    rows.push_back (
        Preset ("Thunder Road", hardRock,
                "Thundering chords: the tube pedal into the iron amp and the modern 4x12, with a whisper of "
                "giant concrete pipe.",
                "Big open chords and heavy rock rhythm; humbuckers")
            .withDrive (drive::tube, 55, 45, 55, 20, 100)
            .withAmp (amp::iron, 65, 2, 1, 1, 50, 55)
            .withIrs (ir::modern4x12, ir::giantConcretePipe, 10)
            .withGate (-58, 130)
            .withOutput (-10.5f));
}
} // namespace cindral::factory
