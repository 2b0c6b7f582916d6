/*
 * Appends the twelve rows of the clean category, indices 21 to 32 when run in its place in the
 * table. Five rows leave the pedal out and shape the tone with the amp, cabinet and EQ; the other
 * seven add a drive mode, mostly at low settings. No row sets a gate, and all but one use a single
 * impulse response. The output level closes each chain and has to be judged against the gain and
 * master set before it.
 */
#include "content/FactoryPresetRows.h"

namespace cindral::factory
{
// Adding or removing a row here shifts the index of every later group, starting with the blues
// rows at 33.
void addCleanRows (Rows& rows)
{
    const char* const clean = category::cleanAndEdge;

    // withoutDrive() takes the place of withDrive, so there is no mode or mix to choose. The four
    // rows with the amp master at 70 have the lowest outputs of this group, from -4.6 to -5.4 dB;
    // lowering the master means raising the output again.
    rows.push_back (Preset ("Crystal Clean", clean,
                            "Pristine clean: no pedal, the glass amp at low gain through the open-back cabinet with "
                            "a lifted top.",
                            "Clean chords, arpeggios and chord melodies; single-coil pickups")
                        .withoutDrive()
                        .withAmp (amp::glass, 20, 0, -1, 2, 55, 70)
                        .withSingleIr (ir::openBack1x12)
                        .withEqHigh (6000, 1.5f)
                        .withOutput (-5.3f));

    // Two separate stages limit the band: the input high-pass at 80 Hz, and the response cuts,
    // which keep 70 Hz to 12 kHz. The EQ then takes 5 dB off at 150 Hz and 1.5 dB at 400 Hz, where
    // a guitar tends to crowd a vocal.
    rows.push_back (Preset ("Studio Clean", clean,
                            "Balanced studio clean: no pedal, the glass amp through a vintage 2x12 with a little "
                            "low-mid clean-up so it sits in a mix.",
                            "Clean rhythm parts under vocals; any pickup")
                        .withoutDrive()
                        .withInputHpf (80)
                        .withAmp (amp::glass, 30, 0, 0, 1, 45, 70)
                        .withSingleIr (ir::vintage2x12)
                        .withIrCuts (70, 12000)
                        .withEqLow (150, -5)
                        .withEqMid (400, -1.5f, 0.8f)
                        .withOutput (-4.6f));

    // Amp treble at -4, presence at 20 and the 6 kHz low-pass all darken the tone. The gain of 60
    // is the highest in this group, yet there is no pedal in front of it.
    rows.push_back (Preset ("Warm Jazz Box", clean,
                            "Round, warm jazz tone: no pedal, the velvet amp with the treble down through the dark "
                            "cabinet.",
                            "Jazz comping and walking lines; neck humbucker, tone knob rolled off")
                        .withoutDrive()
                        .withAmp (amp::velvet, 60, 2, 1, -4, 20, 50)
                        .withSingleIr (ir::darkCabinet)
                        .withEqLowPass (6000)
                        .withOutput (-2.2f));

    // Uses the second mid band for its 1.5 dB lift at 2.5 kHz, which leaves the first mid band
    // unset in this row.
    rows.push_back (Preset ("Chime", clean,
                            "Bell-like chime: a touch of the clean pedal into the glass amp and the bright cabinet, "
                            "with an upper-mid sparkle.",
                            "Jangly open chords and ringing arpeggios; bridge and middle single-coils")
                        .withDrive (drive::clean, 20, 10, 65, 15, 100)
                        .withAmp (amp::glass, 35, -1, 1, 3, 60, 70)
                        .withSingleIr (ir::brightCabinet)
                        .withEqMid2 (2500, 1.5f, 1)
                        .withOutput (-5.4f));

    // The peak adds 8 dB at 1.1 kHz, with a Q of 3 that makes it about 370 Hz wide (1100 / 3).
    // High-passes at 110 Hz on the input and 120 Hz in the EQ combine into a steeper low cut than
    // either gives alone. This is the only row of the group with an output above 0 dB.
    rows.push_back (Preset ("Quack Funk", clean,
                            "A cocked-wah funk tone: clean glass amp, a narrow 1.1 kHz peak and a tight low end give "
                            "the quack.",
                            "Funk rhythm, muted sixteenths, single-coil")
                        .withoutDrive()
                        .withInputHpf (110)
                        .withAmp (amp::glass, 30, -2, 0, 2, 55, 50)
                        .withSingleIr (ir::brightCabinet)
                        .withEqMid (1100, 8, 3)
                        .withEqHighPass (120)
                        .withOutput (0.5f));

    // Amp mid is raised to 4 while the EQ takes 2 dB out at 350 Hz, so the two work on different
    // parts of the midrange: body is trimmed without losing the snap.
    rows.push_back (Preset ("Country Snap", clean,
                            "Snappy country clean: the clean pedal as a squeeze into the glass amp, the bright "
                            "cabinet, scooped low mids and a lifted top.",
                            "Chicken picking, double-stops and hybrid picking; bridge single-coil")
                        .withDrive (drive::clean, 25, 15, 70, 10, 100)
                        .withInputHpf (90)
                        .withAmp (amp::glass, 40, -1, 4, 3, 65, 70)
                        .withSingleIr (ir::brightCabinet)
                        .withEqMid (350, -2, 1)
                        .withEqHigh (4500, 2)
                        .withOutput (-5.3f));

    // The amp gain of 55 does more here than the pedal's drive of 30, and that balance is what
    // lets picking strength decide how much breakup is heard. The pick-dynamics setting of 20 is
    // the only one in this group.
    rows.push_back (Preset ("Edge of Glass", clean,
                            "The glass amp at the edge of breakup, nudged by a light tube pedal through the open-back "
                            "cabinet: clean when played softly, hairy when dug in.",
                            "Dynamic rhythm and fills, volume-knob control; single-coil pickups")
                        .withDrive (drive::tube, 30, 25, 55, 15, 100)
                        .withAmp (amp::glass, 55, 0, 1, 1, 50, 55)
                        .withSingleIr (ir::openBack1x12)
                        .withPickDynamics (20)
                        .withOutput (-1.2f));

    // Sets no EQ, filter or pick dynamics; the tone rests on the pedal, amp and cabinet alone, so
    // any change to those three is fully audible.
    rows.push_back (Preset ("Edge of Velvet", clean,
                            "The velvet amp right at the edge, pushed by a soft tube pedal into a vintage 2x12: warm, "
                            "touch-sensitive breakup.",
                            "Pop and soul rhythm, soft leads; humbuckers or P-90s")
                        .withDrive (drive::tube, 25, 30, 45, 20, 100)
                        .withAmp (amp::velvet, 50, 1, 1, 0, 40, 55)
                        .withSingleIr (ir::vintage2x12)
                        .withOutput (-3));

    // The one row here with two responses. A morph of 7 keeps the room to a hint behind the
    // cabinet. withIrShape takes width, then length, so 120 widens the result and 100 is the
    // length.
    rows.push_back (Preset ("Small Room Combo", clean,
                            "A small combo in a small room: no pedal, the glass amp through the small combo cabinet "
                            "with a short, boxy no-atmosphere reflection.",
                            "Practice-room clean chords and riffs; any pickup")
                        .withoutDrive()
                        .withAmp (amp::glass, 40, 0, 2, 0, 45, 50)
                        .withIrs (ir::smallCombo, ir::noAtmosphere, 7)
                        .withIrShape (120, 100)
                        .withOutput (-0.2f));

    // Pedal drive 45 and boost drive 20 add up ahead of an amp gain of only 40. Raising the amp
    // gain as well would push the tone out of the clean range.
    rows.push_back (Preset ("Sparkle Push", clean,
                            "The clean pedal and the boost stacked into the glass amp: a bright, pushed clean with "
                            "sparkle from the bright cabinet.",
                            "Strummed pop chords and funky rhythm; single-coil pickups")
                        .withDrive (drive::clean, 45, 20, 70, 10, 100)
                        .withBoost (20, 3)
                        .withAmp (amp::glass, 40, -1, 0, 2, 60, 50)
                        .withSingleIr (ir::brightCabinet)
                        .withEqHigh (5000, 2)
                        .withOutput (-2.5f));

    // Evenness comes from clipping and sag, not from a dedicated compressor setting, so the
    // pedal's drive of 50 and the amp gain of 55 must stay up for the effect to remain.
    rows.push_back (Preset ("Squeezed Clean", clean,
                            "Compressed clean: the clean pedal's soft clipping and the velvet amp's sag even out "
                            "every note through the focused 2x12.",
                            "Clean arpeggios and funk lines that need an even level; any pickup")
                        .withDrive (drive::clean, 50, 30, 50, 30, 100)
                        .withAmp (amp::velvet, 55, 0, 2, 0, 40, 60)
                        .withSingleIr (ir::focused2x12)
                        .withEqMid (800, 1.5f, 0.7f)
                        .withOutput (-3.8f));

    // The last withDrive argument is the mix, and this is the only row here below 100. At 40 the
    // direct signal stays dominant; at 100 the fuzz would replace the clean tone instead of
    // sitting on top of it.
    rows.push_back (Preset ("Octave Sparkle", clean,
                            "Octave shimmer on a clean tone: the fuzz pedal at low drive and high texture, blended in "
                            "at 40 % over the glass amp and the open-back cabinet.",
                            "Single-note lines and double-stops above the 12th fret; neck pickup")
                        .withDrive (drive::fuzz, 20, 80, 70, 10, 40)
                        .withAmp (amp::glass, 30, -1, 0, 2, 55, 50)
                        .withSingleIr (ir::openBack1x12)
                        .withEqHigh (5000, 1)
                        .withOutput (-3));
}
} // namespace cindral::factory
