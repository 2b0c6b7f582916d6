/*
 * Appends fifteen preset rows, indices 33 to 47 when run in its place in the table: six under the
 * blues category, then nine under the indie one. Each row is a temporary builder that picks a
 * drive mode, an amp model and one or two impulse responses, adds optional gate, EQ or boost
 * settings, and ends with an output level. No audio is touched here; the values are data that the
 * finished row carries into the vector.
 */
#include "content/FactoryPresetRows.h"

namespace cindral::factory
{
// Appends only, so rows already in the vector keep their places. A row added or removed here moves
// index 48 and everything after it.
void addBluesAndIndieRows (Rows& rows)
{
    // Local names for the shared category constants. The browser's category order is built from
    // the same ones, so a row cannot drift from the listed spelling.
    const char* const blues = category::bluesAndClassicRock;
    const char* const indie = category::indieAndAlternative;

    // The setters return a reference to the temporary, so the whole chain works on one object, and
    // the conversion operator copies its record out before the temporary dies at the semicolon.
    // Arguments are bare numbers in the header's order: withDrive here means drive 40, texture 35,
    // tone 45, bias 20, mix 100. Swapping two of them still compiles.
    rows.push_back (Preset ("Smoky Bar", blues,
                            "Late-night blues: a warm tube pedal into the velvet amp through the small combo, the "
                            "top end softened.",
                            "Slow blues, shuffles and turnarounds; neck humbucker")
                        .withDrive (drive::tube, 40, 35, 45, 20, 100)
                        .withAmp (amp::velvet, 45, 1, 2, -1, 35, 50)
                        .withSingleIr (ir::smallCombo)
                        .withEqLowPass (8000)
                        .withOutput (-3));

    // withAmp reads as gain 45, bass 0, mid 2, treble 1, presence 45, master 50: the three tone
    // controls are small signed numbers around zero, while the other three sit on a much larger
    // scale.
    rows.push_back (Preset ("Dusty Road", blues,
                            "Gritty roadhouse crunch: the crunch pedal at low drive into the glass amp and the "
                            "open-back cabinet, quick to follow the pick.",
                            "Roots rock, slide and country blues; single-coil or P-90")
                        .withDrive (drive::crunch, 35, 35, 50, 15, 100)
                        .withAmp (amp::glass, 45, 0, 2, 1, 45, 50)
                        .withSingleIr (ir::openBack1x12)
                        .withPickDynamics (25)
                        .withOutput (-3.5f));

    // The output of -10.5 dB, a factor of about 0.3, is the lowest in this group. The iron amp
    // rows here all sit at -7.5 dB or below, so changing the amp model calls for a new output
    // level too.
    rows.push_back (Preset ("Stack Fever", blues,
                            "Classic stack roar: a light tube pedal into the iron amp and the vintage metal 4x12, big "
                            "mids and plenty of bite.",
                            "Classic-rock riffs and power chords; bridge humbucker")
                        .withDrive (drive::tube, 30, 30, 55, 15, 100)
                        .withAmp (amp::iron, 50, 1, 2, 1, 50, 55)
                        .withSingleIr (ir::vintageMetal4x12)
                        .withGate (-65, 150)
                        .withOutput (-10.5f));

    // Shares its gate with the row above: a threshold of -65 dB, the lowest used in this group,
    // and a 150 ms release, so quiet playing still gets through.
    rows.push_back (Preset ("Seventies Crunch", blues,
                            "Loose seventies crunch: the crunch pedal into the velvet amp, pushed hard through a "
                            "vintage 2x12.",
                            "Open-chord riffs and rock'n'roll rhythm; humbuckers or P-90s")
                        .withDrive (drive::crunch, 40, 40, 50, 15, 100)
                        .withAmp (amp::velvet, 55, 1, 3, 0, 45, 55)
                        .withSingleIr (ir::vintage2x12)
                        .withGate (-65, 150)
                        .withOutput (-6));

    // The third argument of withIrs is the morph from the first response to the second. At 12 the
    // cabinet dominates and the corridor stays a trace. The 200 ms gate release is the longest in
    // this group, which suits held notes.
    rows.push_back (Preset ("Singing Lead", blues,
                            "Sustaining lead: the tube pedal and the boost into the velvet amp, a vintage 2x12 with a "
                            "breath of endless-corridor echo.",
                            "Melodic solos and long bends; neck humbucker")
                        .withDrive (drive::tube, 60, 45, 55, 20, 100)
                        .withBoost (15, 3)
                        .withAmp (amp::velvet, 60, 0, 3, 0, 45, 55)
                        .withIrs (ir::vintage2x12, ir::endlessCorridor, 12)
                        .withGate (-62, 200)
                        .withOutput (-7));

    // The input high-pass at 85 Hz sits just above the open low E of standard tuning, about 82 Hz,
    // so it thins only the very bottom. The mid band adds 1.5 dB at 900 Hz with a Q of 1.
    rows.push_back (Preset ("Shuffle Grit", blues,
                            "Punchy shuffle grit: the crunch pedal into the glass amp through the small combo, mids "
                            "forward and quick on the attack.",
                            "Shuffles, boogie rhythm and double-stop fills; bridge single-coil or P-90")
                        .withDrive (drive::crunch, 45, 40, 55, 15, 100)
                        .withInputHpf (85)
                        .withAmp (amp::glass, 50, -1, 2, 1, 50, 50)
                        .withSingleIr (ir::smallCombo)
                        .withEqMid (900, 1.5f, 1)
                        .withPickDynamics (30)
                        .withOutput (-4.6f));

    // First row of the indie category. Brightness is built up in three places, pedal tone 65, amp
    // treble 3 and a 1.5 dB lift at 5 kHz, so adjust them together.
    rows.push_back (Preset ("Jangle Pop", indie,
                            "Bright jangle: the clean pedal into the glass amp, the bright cabinet with a trace of "
                            "glass cathedral.",
                            "Strummed open chords and ringing arpeggios; bridge single-coil")
                        .withDrive (drive::clean, 25, 15, 65, 10, 100)
                        .withAmp (amp::glass, 55, -2, 0, 3, 60, 60)
                        .withIrs (ir::brightCabinet, ir::glassCathedral, 10)
                        .withEqHigh (5000, 1.5f)
                        .withOutput (-2.1f));

    // Fuzz into a louder master needs a lower output: -8.5 dB, against -2.1 dB for the clean-pedal
    // row before it.
    rows.push_back (Preset ("Garage Days", indie,
                            "Rough garage fuzz into the glass amp and the small combo: loud, trashy and raw.",
                            "Garage-rock riffs and bar chords; any pickup")
                        .withDrive (drive::fuzz, 50, 30, 55, 20, 100)
                        .withAmp (amp::glass, 45, 0, 2, 1, 50, 55)
                        .withSingleIr (ir::smallCombo)
                        .withGate (-60, 120)
                        .withOutput (-8.5f));

    // Low end is reduced twice, by the 100 Hz input high-pass and by amp bass at -2. The 100 ms
    // gate release is the shortest in this group and keeps the gaps between staccato chords clear.
    rows.push_back (Preset ("Angular Riff", indie,
                            "Wiry, angular crunch: the crunch pedal into the iron amp with the lows trimmed, the "
                            "bright cabinet and an upper-mid edge for jagged riffs.",
                            "Post-punk riffs, staccato chords and single-note hooks; bridge pickup")
                        .withDrive (drive::crunch, 55, 45, 70, 10, 100)
                        .withInputHpf (100)
                        .withAmp (amp::iron, 40, -2, 3, 2, 60, 50)
                        .withSingleIr (ir::brightCabinet)
                        .withEqMid (1500, 2, 1.2f)
                        .withGate (-60, 100)
                        .withOutput (-7.5f));

    // The two EQ cuts leave a band from 100 Hz to 5 kHz, a ratio of 50 or a little over five and a
    // half octaves. Amp treble at -3 darkens the tone further.
    rows.push_back (Preset ("Lo-Fi Bedroom", indie,
                            "Dusty lo-fi: a gentle broken pedal into the glass amp and the small combo, band-limited "
                            "like a cassette four-track.",
                            "Bedroom pop and demo-style rhythm; any pickup")
                        .withDrive (drive::broken, 55, 50, 35, 20, 100)
                        .withAmp (amp::glass, 50, 1, 1, -3, 30, 50)
                        .withSingleIr (ir::smallCombo)
                        .withEqHighPass (100)
                        .withEqLowPass (5000)
                        .withOutput (-2.8f));

    // Reaches its drive level with the pedal at 50 and the amp gain at 45, so neither stage does
    // all the work; shifting the balance changes the character as well as the level.
    rows.push_back (Preset ("College Radio", indie,
                            "Nineties college-rock drive: the tube pedal into the velvet amp through the focused "
                            "2x12, warm but cutting.",
                            "Alternative rhythm and chorus riffs; humbuckers")
                        .withDrive (drive::tube, 50, 40, 60, 15, 100)
                        .withAmp (amp::velvet, 45, 0, 2, 1, 50, 50)
                        .withSingleIr (ir::focused2x12)
                        .withGate (-62, 150)
                        .withOutput (-2.5f));

    // The gate threshold of -58 dB is the highest used in this group, so the gate shuts sooner on
    // the noise a fuzz brings up, at the cost of trimming quiet tails.
    rows.push_back (Preset ("Indie Fuzz", indie,
                            "Buzzy fuzz into the glass amp and a vintage 2x12, with a little hollow-metal-chamber "
                            "ring.",
                            "Fuzzed-out choruses and simple riffs; any pickup")
                        .withDrive (drive::fuzz, 60, 40, 60, 25, 100)
                        .withAmp (amp::glass, 35, 0, 1, 1, 45, 50)
                        .withIrs (ir::vintage2x12, ir::hollowMetalChamber, 10)
                        .withGate (-58, 120)
                        .withOutput (-8.5f));

    // withBoost takes drive, then level: 10 and 2 here, against 15 and 3 in the other boosted row
    // of this group. The morph of 15 keeps the repeats behind the cabinet.
    rows.push_back (Preset ("Wiry Lead", indie,
                            "Thin, cutting lead: the crunch pedal and the boost into the iron amp, the bright cabinet "
                            "and a trail of endless-corridor repeats.",
                            "Angular single-note leads and hooks; bridge single-coil")
                        .withDrive (drive::crunch, 60, 45, 70, 10, 100)
                        .withBoost (10, 2)
                        .withAmp (amp::iron, 45, -1, 2, 2, 55, 55)
                        .withIrs (ir::brightCabinet, ir::endlessCorridor, 15)
                        .withGate (-60, 150)
                        .withOutput (-8));

    // With the same amp model and master as the vintage 4x12 row in the blues half, it lands at
    // nearly the same output, -10 dB.
    rows.push_back (Preset ("Half Stack Alt", indie,
                            "Big alternative-rock rhythm: the tube pedal into the iron amp and the modern 4x12, full "
                            "and loud.",
                            "Loud choruses and power chords; humbuckers")
                        .withDrive (drive::tube, 40, 35, 50, 15, 100)
                        .withAmp (amp::iron, 55, 1, 0, 1, 50, 55)
                        .withSingleIr (ir::modern4x12)
                        .withGate (-60, 130)
                        .withOutput (-10));

    // The enumerator is voidModel because void is a reserved word in C++. The morph of 20 is the
    // highest in this group, so the echoes are more exposed here than in the other two-response
    // rows.
    rows.push_back (Preset ("Bent Notes", indie,
                            "Warped, unstable drive: the broken pedal into the void amp's moving filter, a vintage "
                            "2x12 with fractured-tunnel echoes.",
                            "Bends, vibrato-arm dives and noisy leads; any pickup")
                        .withDrive (drive::broken, 55, 65, 55, 25, 100)
                        .withAmp (amp::voidModel, 40, 1, 1, 0, 45, 50)
                        .withIrs (ir::vintage2x12, ir::fracturedTunnel, 20)
                        .withGate (-58, 150)
                        .withOutput (-3.5f));
}
} // namespace cindral::factory
