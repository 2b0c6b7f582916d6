/*
 * Appends nineteen rows, indices 48 to 66 when run in its place in the table: eleven for shoegaze
 * and dream pop, then eight for post-rock and ambient. Each row pairs a cabinet as the first
 * impulse response with a space or texture as the second, and the morph between them, from 25 to
 * 45, decides how far the guitar sinks into it. All rows but one also set a width and length for
 * the responses. The morph stays below the midpoint throughout, so the cabinet keeps the larger
 * share.
 */
#include "content/FactoryPresetRows.h"

namespace cindral::factory
{
// The rock rows follow at index 67, so a row added or removed here renumbers them and all that
// come after.
void addDreamRows (Rows& rows)
{
    const char* const shoegaze = category::shoegazeAndDreamPop;
    const char* const postRock = category::postRockAndAmbient;

    // Pattern for most rows here: drive, amp, two responses with their morph, then width and
    // length. The width of 170 is within the 150 to 190 used by this group, and a length of 100 is
    // its usual value. The gate's 200 ms release lets chords fade instead of being chopped.
    rows.push_back (Preset ("Velvet Static", shoegaze,
                            "A velvet-amp wall fed by a soft fuzz, a vintage 2x12 sinking into the glass cathedral.",
                            "Strummed walls of chords with the vibrato arm; humbuckers")
                        .withDrive (drive::fuzz, 65, 50, 45, 30, 100)
                        .withAmp (amp::velvet, 45, 1, 0, 0, 40, 50)
                        .withIrs (ir::vintage2x12, ir::glassCathedral, 40)
                        .withIrShape (170, 100)
                        .withGate (-62, 200)
                        .withOutput (-5.5f));

    // Has the highest pedal drive in the group, 80, and sets no gate, so hiss and feedback carry
    // on between chords as part of the sound. Adding a gate would change its character.
    rows.push_back (Preset ("Pink Noise", shoegaze,
                            "Hiss-laden fuzz wall: the fuzz pedal at high drive into the velvet amp, an open-back "
                            "cabinet half lost in the black star.",
                            "Loud, blurred chords and feedback; any pickup")
                        .withDrive (drive::fuzz, 80, 60, 50, 35, 100)
                        .withAmp (amp::velvet, 40, 0, -1, 1, 45, 50)
                        .withIrs (ir::openBack1x12, ir::blackStar, 45)
                        .withIrShape (190, 100)
                        .withOutput (-5));

    // A length of 90 instead of the usual 100 shortens the responses a little, which offsets a
    // morph of 45, the highest in the group, and keeps slow chord changes from smearing.
    rows.push_back (Preset ("Soft Collapse", shoegaze,
                            "Gentle tube-pedal blur into the velvet amp, the dark cabinet folding into the "
                            "underground reservoir.",
                            "Quiet verses and slow chord changes; neck pickup")
                        .withDrive (drive::tube, 45, 40, 40, 25, 100)
                        .withAmp (amp::velvet, 40, 1, -1, -1, 35, 50)
                        .withIrs (ir::darkCabinet, ir::undergroundReservoir, 45)
                        .withIrShape (160, 90)
                        .withOutput (-2.5f));

    // The only row here that asks for 4x oversampling. Running a nonlinear stage at a higher rate
    // pushes back the aliasing that heavy distortion creates, at a higher processing cost.
    rows.push_back (Preset ("Quiet Violence", shoegaze,
                            "An abyss-pedal roar softened by the velvet amp: a vintage 2x12 blooming into the glass "
                            "cathedral, loud and tender at once.",
                            "Noisy climaxes and sustained chords; humbuckers")
                        .withDrive (drive::abyss, 55, 60, 55, 30, 100)
                        .withOversampling4x()
                        .withAmp (amp::velvet, 45, 0, 0, 0, 40, 50)
                        .withIrs (ir::vintage2x12, ir::glassCathedral, 35)
                        .withIrShape (180, 100)
                        .withGate (-60, 200)
                        .withOutput (-4));

    // The second response is a drone rather than a room, so the morph of 30 sets how loud that
    // texture sits under the notes, not how distant they sound.
    rows.push_back (Preset ("Flowers in Static", shoegaze,
                            "Crackling broken-pedal texture over the glass amp, an open-back cabinet blended with the "
                            "frozen-signal drone.",
                            "Arpeggios and open-string drones; single-coil pickups")
                        .withDrive (drive::broken, 55, 55, 60, 20, 100)
                        .withAmp (amp::glass, 35, 0, 0, 1, 50, 50)
                        .withIrs (ir::openBack1x12, ir::frozenSignal, 30)
                        .withIrShape (170, 100)
                        .withOutput (-2.2f));

    // Drive and amp gain are both only 35 and the output is 0.2 dB, the one positive output in
    // this group. Raising either gain leaves less headroom than in the other rows.
    rows.push_back (Preset ("Slow Motion Hearts", shoegaze,
                            "Slow, swelling tube-pedal warmth into the velvet amp; a vintage 2x12 drawn into the "
                            "event horizon's backward bloom.",
                            "Slow ballads and held chords; neck humbucker")
                        .withDrive (drive::tube, 35, 30, 45, 20, 100)
                        .withAmp (amp::velvet, 35, 1, 0, -1, 35, 50)
                        .withIrs (ir::vintage2x12, ir::eventHorizon, 35)
                        .withIrShape (170, 100)
                        .withOutput (0.2f));

    // withValue sets a parameter by its ID where no setter fits: here the second response's level,
    // at -2. The ID is a plain string that the compiler cannot check, so a misspelling still
    // builds. Together with a length of 85, it holds back the shimmer that a morph of 45 would
    // otherwise bring forward.
    rows.push_back (Preset ("Blurred Morning", shoegaze,
                            "Hazy clean-pedal glow into the glass amp, an open-back cabinet almost half drowned in "
                            "glass-cathedral shimmer.",
                            "Soft strumming and dream-pop arpeggios; single-coil pickups")
                        .withDrive (drive::clean, 35, 25, 50, 15, 100)
                        .withAmp (amp::glass, 30, 0, 0, 1, 45, 70)
                        .withIrs (ir::openBack1x12, ir::glassCathedral, 45)
                        .withValue ("irBLevel", -2)
                        .withIrShape (180, 85)
                        .withOutput (-3.5f));

    // Uses the same cathedral response as the row before, but with a morph of 35 against 45, so it
    // needs no level trim and keeps the full length. The 1.5 dB lift at 6 kHz is the only
    // high-shelf setting in this group.
    rows.push_back (Preset ("Glass Flowers", shoegaze,
                            "Sparkling clean-pedal lift into the glass amp, the bright cabinet opening into the glass "
                            "cathedral.",
                            "Chiming arpeggios and harmonics; bridge and middle single-coils")
                        .withDrive (drive::clean, 25, 15, 65, 10, 100)
                        .withAmp (amp::glass, 40, -1, 0, 2, 55, 65)
                        .withIrs (ir::brightCabinet, ir::glassCathedral, 35)
                        .withIrShape (180, 100)
                        .withEqHigh (6000, 1.5f)
                        .withOutput (-3.3f));

    // Amp gain 50 carries the warmth, as the pedal's drive is only 30. Mid and treble at -1 each
    // leave room for the echoes.
    rows.push_back (Preset ("Blue Afterglow", shoegaze,
                            "Dusky tube-pedal warmth into the velvet amp, the dark cabinet trailing the lunar "
                            "chamber's slow echoes.",
                            "Slow melodies and late-night chords; neck pickup")
                        .withDrive (drive::tube, 30, 30, 40, 20, 100)
                        .withAmp (amp::velvet, 50, 1, -1, -1, 35, 50)
                        .withIrs (ir::darkCabinet, ir::lunarChamber, 35)
                        .withIrShape (170, 100)
                        .withOutput (-2.5f));

    // A mix of 60 leaves part of the direct signal beside the fuzz, which keeps the notes of a
    // chord distinguishable. The other rows here that use a pedal run it at 100.
    rows.push_back (Preset ("Dreaming Awake", shoegaze,
                            "The fuzz pedal blended at 60 % under the velvet amp for clarity inside the noise; a "
                            "vintage 2x12 melting into the black star.",
                            "Chord melodies that must stay legible in a wall of sound; humbuckers")
                        .withDrive (drive::fuzz, 55, 45, 50, 25, 60)
                        .withAmp (amp::velvet, 40, 0, 0, 0, 40, 50)
                        .withIrs (ir::vintage2x12, ir::blackStar, 40)
                        .withIrShape (190, 90)
                        .withOutput (-4.5f));

    // Drive 15 is the lowest pedal setting in this group. The amp master of 65 supplies the level
    // instead, which goes with an output of -5.4 dB.
    rows.push_back (Preset ("Moonlit Glass", shoegaze,
                            "A barely touched clean pedal into the glass amp, an open-back cabinet under the lunar "
                            "chamber's distant echoes.",
                            "Sparse arpeggios and harmonics; single-coil pickups")
                        .withDrive (drive::clean, 15, 10, 55, 10, 100)
                        .withAmp (amp::glass, 30, 0, -1, 1, 50, 65)
                        .withIrs (ir::openBack1x12, ir::lunarChamber, 40)
                        .withIrShape (180, 100)
                        .withOutput (-5.4f));

    // First row of the post-rock category. With no pedal and no gate, the repeats die away on
    // their own. The width of 150 is the narrowest in this group.
    rows.push_back (Preset ("Pale Horizon", postRock,
                            "Clean glass amp with no pedal, an open-back cabinet stretched down the endless "
                            "corridor's repeats.",
                            "Post-rock melodies and repeated figures; any pickup")
                        .withoutDrive()
                        .withAmp (amp::glass, 40, 0, 0, 1, 45, 50)
                        .withIrs (ir::openBack1x12, ir::endlessCorridor, 30)
                        .withIrShape (150, 100)
                        .withOutput (-0.6f));

    // Amp gain 60 and master 70 make a light pedal setting loud, so the output drops to -5 dB, a
    // factor of about 0.56.
    rows.push_back (Preset ("Distant Summer", postRock,
                            "Light tube-pedal warmth into the glass amp, a vintage 2x12 with the underground "
                            "reservoir's long wash.",
                            "Warm chord progressions and build-ups; any pickup")
                        .withDrive (drive::tube, 30, 25, 55, 15, 100)
                        .withAmp (amp::glass, 60, 0, 1, 1, 45, 70)
                        .withIrs (ir::vintage2x12, ir::undergroundReservoir, 30)
                        .withIrShape (160, 100)
                        .withOutput (-5));

    // The gate is the most patient of the group: the lowest threshold, -65 dB, with the longest
    // release, 250 ms. A crescendo can therefore start quietly without being cut.
    rows.push_back (Preset ("Lost in Bloom", postRock,
                            "The tube pedal into the velvet amp, blooming from a vintage 2x12 into the glass "
                            "cathedral for crescendos that stay musical.",
                            "Building chords and tremolo figures; humbuckers")
                        .withDrive (drive::tube, 45, 40, 50, 20, 100)
                        .withAmp (amp::velvet, 45, 1, 0, 0, 40, 50)
                        .withIrs (ir::vintage2x12, ir::glassCathedral, 45)
                        .withIrShape (180, 100)
                        .withGate (-65, 250)
                        .withOutput (-2));

    // The only row here without withIrShape, so width and length are not stored in it. The faded
    // tone comes from amp mid at -3, treble at -2 and the 7 kHz low-pass, which work together.
    rows.push_back (Preset ("Faded Polaroid", postRock,
                            "A faded, slightly broken clean: a gentle broken pedal into the glass amp, the small "
                            "combo and a lunar-chamber echo, with the top softened.",
                            "Nostalgic melodies and quiet interludes; neck pickup")
                        .withDrive (drive::broken, 30, 40, 40, 15, 100)
                        .withAmp (amp::glass, 30, 1, -3, -2, 35, 50)
                        .withIrs (ir::smallCombo, ir::lunarChamber, 30)
                        .withEqLowPass (7000)
                        .withOutput (-0.9f));

    // The only iron amp in this group, and the lowest output by a wide margin: -11 dB, a factor of
    // about 0.28. Copying its output to a velvet or glass row would leave that row far too quiet.
    rows.push_back (Preset ("Crescendo", postRock,
                            "The loud part: the crunch pedal into the iron amp, a modern 4x12 opening into the "
                            "underground reservoir.",
                            "Climaxes, big chords and tremolo-picked peaks; humbuckers")
                        .withDrive (drive::crunch, 60, 50, 55, 15, 100)
                        .withAmp (amp::iron, 50, 1, 1, 1, 50, 55)
                        .withIrs (ir::modern4x12, ir::undergroundReservoir, 35)
                        .withIrShape (170, 100)
                        .withGate (-60, 200)
                        .withOutput (-11));

    // The 150 ms release is the shortest gate release in this group, so the noise of a fuzz at
    // drive 70 closes down quickly once the picking stops.
    rows.push_back (Preset ("Tremolo Picking Wall", postRock,
                            "The fuzz pedal into the velvet amp for fast tremolo-picked walls, a modern 4x12 smeared "
                            "across the glass cathedral.",
                            "Fast tremolo picking on one or two strings; humbuckers")
                        .withDrive (drive::fuzz, 70, 50, 55, 25, 100)
                        .withAmp (amp::velvet, 45, 0, 0, 1, 45, 50)
                        .withIrs (ir::modern4x12, ir::glassCathedral, 40)
                        .withIrShape (180, 100)
                        .withGate (-60, 150)
                        .withOutput (-6.5f));

    // Amp gain 25 is the lowest here, which keeps the direct notes clean over the sustained chord.
    // The second response is held down twice, by a level of -4 and by a length of 80, so the pad
    // supports the notes instead of covering them.
    rows.push_back (Preset ("Ambient Swell", postRock,
                            "Clean tone blended with the frozen-signal chord: notes turn into a sustained pad.",
                            "Volume swells, ambient beds")
                        .withoutDrive()
                        .withAmp (amp::glass, 25, 0, -1, 0, 40, 50)
                        .withIrs (ir::openBack1x12, ir::frozenSignal, 35)
                        .withValue ("irBLevel", -4)
                        .withIrShape (170, 80)
                        .withOutput (-0.5f));

    // Amp gain 65 is the highest in this group, though the pedal in front is nearly clean at drive
    // 20. The morph of 25 is the lowest, which keeps the machinery's rhythm in the background.
    rows.push_back (Preset ("Night Bus", postRock,
                            "Dim, moody clean: the clean pedal into the velvet amp, the dark cabinet with the distant "
                            "machinery's rhythm passing by.",
                            "Late-night ambient loops and muted figures; neck pickup")
                        .withDrive (drive::clean, 20, 10, 45, 10, 100)
                        .withAmp (amp::velvet, 65, 1, 0, -2, 30, 50)
                        .withIrs (ir::darkCabinet, ir::distantMachinery, 25)
                        .withIrShape (150, 100)
                        .withOutput (-3));
}
} // namespace cindral::factory
