/*
 * Fills the metal part of the factory preset list: one function appends seventeen presets to the
 * caller's rows, in the order written here. Each preset is a single expression that starts from a
 * Preset with its name, category, description and playing advice, runs through a chain of calls
 * that add the settings, and ends in push_back. Every chain picks a pedal, 4x oversampling, an
 * amp, one or two impulse responses, a gate and an output value, and adds further calls where the
 * sound needs them. The descriptions repeat choices made in the chain, so the two have to be
 * edited together.
 */
#include "content/FactoryPresetRows.h"

namespace cindral::factory
{
// Appends without clearing or reading rows: what the caller already holds stays in front, and a
// second call on the same list would add all seventeen again. Nothing here checks for repeated
// names.
void addMetalRows (Rows& rows)
{
    // One place decides the category of the whole group. The second const stops the pointer from
    // being re-aimed between two rows.
    const char* const metal = category::metalAndHighGain;

    // The compiler joins adjacent string literals with nothing in between, so each wrapped
    // fragment but the last needs its trailing space. Without it, "vintage " followed by "metal
    // 4x12" would read "vintagemetal 4x12".
    rows.push_back (
        Preset ("Rusted Blade", metal,
                "Old-school metal edge: the crunch pedal as a tight boost into the iron amp and the vintage "
                "metal 4x12, raw and a little rusty.",
                "Classic heavy-metal riffs and gallops; E or E-flat standard, passive humbuckers")
            .withDrive (drive::crunch, 35, 40, 60, 15, 100)
            .withTight (120)
            .withOversampling4x()
            .withAmp (amp::iron, 75, 1, -2, 2, 55, 50)
            .withSingleIr (ir::vintageMetal4x12)
            .withGate (-52, 80)
            .withOutput (-9));

    // withIrs takes the cabinet first, the ambient response second and then a number for the pair:
    // 20 here, against 10 for the faint ring in Hollow Teeth and 40 for the wall of sound in
    // Cathedral Collapse. The gate keeps the -52 of Rusted Blade but goes from 80 to 120, which
    // suits chords that ring.
    rows.push_back (Preset ("Iron Cathedral", metal,
                            "Cathedral-sized metal: the crunch pedal into the iron amp, a modern 4x12 ringing out into "
                            "the glass cathedral.",
                            "Epic chords and slow, ringing riffs; humbuckers")
                        .withDrive (drive::crunch, 40, 40, 55, 15, 100)
                        .withTight (110)
                        .withOversampling4x()
                        .withAmp (amp::iron, 70, 2, -1, 1, 50, 50)
                        .withIrs (ir::modern4x12, ir::glassCathedral, 20)
                        .withGate (-52, 120)
                        .withOutput (-8.5f));

    // The mid scoop is made in two places, -2 in withAmp and -2 at 750 in withEqMid, so changing
    // one leaves half of it. The highs are also held by two calls, the 7500 in withIrCuts and the
    // low-pass at 10000.
    rows.push_back (Preset ("Cold Steel", metal,
                            "Tight, fast thrash rhythm with a slight mid scoop and controlled highs.",
                            "Thrash rhythm, fast down-picking, palm mutes")
                        .withDrive (drive::crunch, 30, 35, 62, 15, 100)
                        .withInputHpf (120)
                        .withTight (120)
                        .withOversampling4x()
                        .withAmp (amp::iron, 50, 0, -2, 2, 55, 50)
                        .withSingleIr (ir::modern4x12)
                        .withIrCuts (90, 7500)
                        .withEqMid (750, -2, 1)
                        .withGate (-50, 60)
                        .withGateShape (0.5f, 15, 4, 1)
                        .withEqLowPass (10000)
                        .withPickDynamics (50)
                        .withOutput (-4));

    // The fast post-amp gate of the text needs both gate calls. The final 1 in withGateShape goes
    // with the words "post-amp", so change it and the description together.
    rows.push_back (Preset ("Concrete Violence", metal,
                            "Brutal, hard-hitting rhythm: the crunch pedal into the titan amp and the aggressive 4x12, "
                            "scooped mids and a fast post-amp gate.",
                            "Groove and hardcore riffs, breakdowns; drop C or drop B, active humbuckers")
                        .withDrive (drive::crunch, 40, 45, 65, 15, 100)
                        .withInputHpf (110)
                        .withTight (130)
                        .withOversampling4x()
                        .withAmp (amp::titan, 60, 1, -3, 2, 55, 50)
                        .withSingleIr (ir::modern4x12Aggressive)
                        .withIrCuts (80, 8000)
                        .withGate (-48, 50)
                        .withGateShape (0.3f, 10, 5, 1)
                        .withPickDynamics (40)
                        .withOutput (-5));

    // Milder in the mids than Concrete Violence, -2 instead of -3 on the same amp. There is no
    // withGateShape call, so the text makes no promise about where the gate sits.
    rows.push_back (Preset ("No Saints", metal,
                            "Modern high-gain rhythm: the crunch pedal into the titan amp and the tight modern 4x12, "
                            "dense but clear.",
                            "Modern metal riffs and palm mutes; drop D or D standard, active humbuckers")
                        .withDrive (drive::crunch, 45, 50, 60, 15, 100)
                        .withTight (120)
                        .withOversampling4x()
                        .withAmp (amp::titan, 65, 1, -2, 1, 50, 50)
                        .withSingleIr (ir::modern4x12Tight)
                        .withGate (-50, 70)
                        .withOutput (-8.5f));

    // The brightness comes from the +2 in withAmp, while the drone stays at 15 so that it edges
    // the cabinet sound instead of covering it.
    rows.push_back (Preset ("Frozen Wound", metal,
                            "Icy, bright metal: the crunch pedal into the iron amp, a modern 4x12 edged with the "
                            "frozen-signal drone.",
                            "Melodic riffs and ringing open-string chords; E standard, humbuckers")
                        .withDrive (drive::crunch, 35, 40, 65, 15, 100)
                        .withTight (130)
                        .withOversampling4x()
                        .withAmp (amp::iron, 70, 0, -1, 2, 55, 50)
                        .withIrs (ir::modern4x12, ir::frozenSignal, 15)
                        .withGate (-50, 100)
                        .withOutput (-8.5f));

    // The sputter depends on drive::broken, which no other row in this function uses. Swapping the
    // pedal would make the description false even with all the numbers kept.
    rows.push_back (Preset ("Dead Frequency", metal,
                            "Glitching high gain: the broken pedal sputters into the titan amp through the dark modern "
                            "4x12.",
                            "Dissonant riffs and noisy stops; drop C, active humbuckers")
                        .withDrive (drive::broken, 60, 60, 55, 25, 100)
                        .withTight (120)
                        .withOversampling4x()
                        .withAmp (amp::titan, 60, 1, -2, 1, 50, 50)
                        .withSingleIr (ir::modern4x12Dark)
                        .withGate (-50, 70)
                        .withOutput (-9));

    // The machine-tight feel rests on withTight at 140, the highest in this function, and a second
    // gate number of 50, the lowest here and shared with Concrete Violence.
    rows.push_back (Preset ("Iron Pulse", metal,
                            "Percussive, machine-tight rhythm: the crunch pedal into the iron amp and the tight modern "
                            "4x12.",
                            "Chugging sixteenths locked to the kick drum; drop D, humbuckers")
                        .withDrive (drive::crunch, 30, 40, 60, 15, 100)
                        .withTight (140)
                        .withOversampling4x()
                        .withAmp (amp::iron, 65, 1, -2, 2, 55, 50)
                        .withSingleIr (ir::modern4x12Tight)
                        .withGate (-50, 50)
                        .withOutput (-8.5f));

    // The -4 in withAmp is the deepest mid scoop in this function. The chamber is kept at 10, the
    // smallest second-response number here, so it adds a ring and not a room.
    rows.push_back (Preset ("Hollow Teeth", metal,
                            "Scooped, biting high gain: the crunch pedal into the titan amp, the aggressive 4x12 with "
                            "a hollow-metal-chamber ring.",
                            "Scooped rhythm riffs and pinch harmonics; drop C, active humbuckers")
                        .withDrive (drive::crunch, 45, 50, 70, 15, 100)
                        .withTight (120)
                        .withOversampling4x()
                        .withAmp (amp::titan, 60, 0, -4, 2, 55, 50)
                        .withIrs (ir::modern4x12Aggressive, ir::hollowMetalChamber, 10)
                        .withGate (-50, 70)
                        .withOutput (-7.5f));

    // A lead sound, so it turns the rhythm recipe round: mids go up by 2 instead of down,
    // withBoost is added to the pedal and there is no withTight call. The gate's -55 is the lowest
    // in this function, and together with 150 it leaves room for held notes to fade.
    rows.push_back (Preset ("Shattered Crown", metal,
                            "Searing metal lead: the tube pedal and the boost into the iron amp, a modern 4x12 with "
                            "endless-corridor repeats.",
                            "Shred and melodic metal solos; bridge humbucker")
                        .withDrive (drive::tube, 50, 50, 55, 20, 100)
                        .withBoost (20, 3)
                        .withOversampling4x()
                        .withAmp (amp::iron, 70, 0, 2, 1, 50, 50)
                        .withIrs (ir::modern4x12, ir::endlessCorridor, 15)
                        .withGate (-55, 150)
                        .withOutput (-9.5f));

    // Darkness is built up in several steps: 35 as the third drive number, -1 for the highs in
    // withAmp, the dark cabinet and a low-pass at 8000. Brightening just one of them changes the
    // sound less than expected.
    rows.push_back (Preset ("Ashes Below", metal,
                            "Doom-heavy: the fuzz pedal into the titan amp through the dark modern 4x12, low and "
                            "smouldering.",
                            "Doom and sludge riffs; B or C standard, humbuckers")
                        .withDrive (drive::fuzz, 60, 40, 35, 30, 100)
                        .withTight (100)
                        .withOversampling4x()
                        .withAmp (amp::titan, 55, 2, -1, -1, 40, 50)
                        .withSingleIr (ir::modern4x12Dark)
                        .withGate (-52, 120)
                        .withEqLowPass (8000)
                        .withOutput (-7));

    // Shares its pedal, cabinet, response number of 20 and gate with Nightfall Ritual; the amp and
    // the second response set the two apart. The 150 in withGate supports chords left to ring.
    rows.push_back (Preset ("Funeral Voltage", metal,
                            "Funeral doom: the abyss pedal into the iron amp, the dark modern 4x12 sinking into the "
                            "black star.",
                            "Slow, crushing chords left to ring; C standard or lower, humbuckers")
                        .withDrive (drive::abyss, 55, 60, 50, 30, 100)
                        .withTight (110)
                        .withOversampling4x()
                        .withAmp (amp::iron, 55, 1, -1, 0, 45, 50)
                        .withIrs (ir::modern4x12Dark, ir::blackStar, 20)
                        .withGate (-52, 150)
                        .withOutput (-9));

    // Thin lows come from both the -2 in withAmp and the high-pass at 100. The trebly side comes
    // from the +3 in withAmp and the 75 in withDrive, each the highest in its position in this
    // function.
    rows.push_back (Preset ("Northern Static", metal,
                            "Cold, trebly black-metal buzz: the crunch pedal into the iron amp with thin lows, the "
                            "vintage metal 4x12 and a trace of glass cathedral.",
                            "Tremolo-picked chords and blast-beat riffs; E standard, passive humbuckers")
                        .withDrive (drive::crunch, 50, 55, 75, 10, 100)
                        .withOversampling4x()
                        .withAmp (amp::iron, 55, -2, 1, 3, 60, 50)
                        .withIrs (ir::vintageMetal4x12, ir::glassCathedral, 15)
                        .withGate (-52, 100)
                        .withEqHighPass (100)
                        .withOutput (-9.5f));

    // A fuller relative of Northern Static: the lows drop by 1 instead of 2, the mids stay at 0
    // and no high-pass is set. The gate goes from 100 to 120 for the open chords.
    rows.push_back (Preset ("Blackened Sky", metal,
                            "Atmospheric black metal: the crunch pedal into the titan amp, a modern 4x12 opening into "
                            "the black star.",
                            "Open tremolo-picked chords and slow atmospheric passages; humbuckers")
                        .withDrive (drive::crunch, 55, 55, 70, 10, 100)
                        .withOversampling4x()
                        .withAmp (amp::titan, 55, -1, 0, 2, 55, 50)
                        .withIrs (ir::modern4x12, ir::blackStar, 20)
                        .withGate (-52, 120)
                        .withOutput (-8.5f));

    // The tail needs the long gate as well as the second response: with a short setting such as
    // the 50 of Iron Pulse, drones would be cut sooner.
    rows.push_back (Preset ("Nightfall Ritual", metal,
                            "Ritual heaviness: the abyss pedal into the titan amp, the dark modern 4x12 with an "
                            "underground-reservoir tail.",
                            "Slow, hypnotic riffs and drones; drop B or lower, humbuckers")
                        .withDrive (drive::abyss, 50, 55, 55, 30, 100)
                        .withTight (110)
                        .withOversampling4x()
                        .withAmp (amp::titan, 55, 1, -1, 0, 45, 50)
                        .withIrs (ir::modern4x12Dark, ir::undergroundReservoir, 20)
                        .withGate (-52, 150)
                        .withOutput (-8));

    // Uses the amp numbers, cabinet and output of No Saints, so the swell comes from the added
    // response at 15 and the gate going from 70 to 100. Retuning one row is a reason to listen to
    // the other.
    rows.push_back (Preset ("Black Horizon", metal,
                            "Crushing post-metal: the crunch pedal into the titan amp, the tight modern 4x12 with an "
                            "event-horizon swell behind every chord.",
                            "Post-metal chords and slow builds; drop C, humbuckers")
                        .withDrive (drive::crunch, 45, 45, 60, 15, 100)
                        .withTight (120)
                        .withOversampling4x()
                        .withAmp (amp::titan, 65, 1, -2, 1, 50, 50)
                        .withIrs (ir::modern4x12Tight, ir::eventHorizon, 15)
                        .withGate (-50, 100)
                        .withOutput (-8.5f));

    // Holds the extremes of this function: the highest first drive number, 75, the largest
    // second-response number, 40, the longest gate, 200, and the lowest output, -10.5. They work
    // as a set, so a change to the pedal or the responses calls for a new look at the output.
    // withIrShape appears here because so much of the second response is heard.
    rows.push_back (Preset ("Cathedral Collapse", metal,
                            "The fuzz pedal into the iron amp, a modern 4x12 collapsing into the glass cathedral: high "
                            "gain as a wall of sound.",
                            "Massive sustained chords and climaxes; humbuckers")
                        .withDrive (drive::fuzz, 75, 55, 45, 35, 100)
                        .withOversampling4x()
                        .withAmp (amp::iron, 60, 2, -1, 0, 45, 50)
                        .withIrs (ir::modern4x12, ir::glassCathedral, 40)
                        .withIrShape (180, 100)
                        .withGate (-52, 200)
                        .withOutput (-10.5f));
}
} // namespace cindral::factory
