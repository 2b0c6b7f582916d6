/*
 * Adds twenty more metal presets, under a category of their own, to the list the caller passes in.
 * Each row is built and appended in one expression: a Preset with its texts, a chain of setting
 * calls, then push_back. The chains go into more detail than pedal, amp and cabinet: every row
 * also sets its impulse response cuts, and many shape the gate and equaliser. Rows share just the
 * category pointer, so each can be tuned alone. Each description ends in a list of style tags and
 * often quotes settings, so text and numbers must change together.
 */
#include "content/FactoryPresetRows.h"

namespace cindral::factory
{
// Adds to the end of rows and keeps what is there, so the order of the blocks below is the order
// in the list. It must run once per list, because a second call would append the same twenty
// presets again.
void addMetalExpansionRows (Rows& rows)
{
    // All rows below take their category from this pointer, so changing it moves the whole group
    // at once. The tags do not come from here: they are plain words inside each description and
    // must be edited row by row.
    const char* const expansion = category::metalExpansion;

    // The final 0 in withGateShape is used by rows whose text says nothing of a post-amp gate;
    // compare the 1 in Midnight Assault. Mids get just the -1 in withAmp and no equaliser band,
    // which keeps them present for galloping riffs, while withInputHpf and withTight trim the
    // lows.
    rows.push_back (Preset ("Iron Throne", expansion,
                            "Classic heavy-metal rhythm: the crunch pedal as a tight boost into the iron amp through "
                            "the vintage metal 4x12, mids left intact for galloping riffs. Tags: Heavy Metal, Rhythm, "
                            "High Gain.",
                            "Galloping eighth-note riffs and power chords. E or E-flat standard; passive bridge "
                            "humbucker.")
                        .withDrive (drive::crunch, 30, 35, 60, 15, 100)
                        .withInputHpf (100)
                        .withTight (110)
                        .withOversampling4x()
                        .withAmp (amp::iron, 65, 1, -1, 2, 55, 50)
                        .withSingleIr (ir::vintageMetal4x12)
                        .withIrCuts (80, 8000)
                        .withGate (-52, 80)
                        .withGateShape (1, 20, 4, 0)
                        .withPickDynamics (30)
                        .withOutput (-7));

    // Built for long notes: the mids rise by 2, the boost adds to the tube pedal, and the gate
    // pairs a low -55 with 150. The gate shape of 2, 40 and 6 is also much slower than the 0.3, 5
    // and 4 of the tight rhythm row Razorwire, since a quick gate would chop the end of a
    // sustained bend.
    rows.push_back (Preset ("Steel Cathedral", expansion,
                            "Epic metal lead: the tube pedal and the boost into the iron amp, the vintage metal 4x12 "
                            "with a glass-cathedral tail for long notes. Tags: Power Metal, Lead, High Gain.",
                            "Melodic solos, harmony leads and sustained bends. E standard; bridge humbucker.")
                        .withDrive (drive::tube, 45, 45, 55, 20, 100)
                        .withBoost (15, 3)
                        .withOversampling4x()
                        .withAmp (amp::iron, 70, 0, 2, 1, 50, 50)
                        .withIrs (ir::vintageMetal4x12, ir::glassCathedral, 18)
                        .withIrCuts (80, 9000)
                        .withGate (-55, 150)
                        .withGateShape (2, 40, 6, 0)
                        .withOutput (-9.5f));

    // The mid scoop is the sum of two calls, -3 in withAmp and -2 at 700 in withEqMid. The quick
    // post-amp gate also takes two: 50 in withGate, and the final 1 in withGateShape. Undo one
    // half and the description is no longer quite true.
    rows.push_back (Preset ("Midnight Assault", expansion,
                            "Fast thrash attack: the crunch pedal into the iron amp, the tight modern 4x12, a mid "
                            "scoop and a quick post-amp gate. Tags: Thrash Metal, Rhythm, High Gain.",
                            "Fast down-picked riffs and palm-muted gallops. E standard or D standard; passive "
                            "humbuckers.")
                        .withDrive (drive::crunch, 35, 40, 65, 15, 100)
                        .withInputHpf (120)
                        .withTight (125)
                        .withOversampling4x()
                        .withAmp (amp::iron, 60, 0, -3, 2, 60, 50)
                        .withSingleIr (ir::modern4x12Tight)
                        .withIrCuts (90, 8000)
                        .withEqMid (700, -2, 1)
                        .withGate (-50, 50)
                        .withGateShape (0.5f, 10, 4, 1)
                        .withPickDynamics (50)
                        .withOutput (-5));

    // The amp lifts lows, mids and highs by 1 each, so nothing is scooped and the mids stay warm.
    // Its last number, 55, is the one place in this function where that value leaves 50. The
    // output of -10.5 is the lowest here, so copying this row's output to another would make that
    // one quieter.
    rows.push_back (Preset ("Black Leather", expansion,
                            "Eighties heavy metal: the tube pedal into the iron amp and the vintage metal 4x12, warm "
                            "mids and a smooth top. Tags: Heavy Metal, Speed Metal, Rhythm, Medium Gain.",
                            "Power chords, pedal-tone riffs and short fills. E standard; passive bridge humbucker.")
                        .withDrive (drive::tube, 45, 40, 55, 15, 100)
                        .withTight (100)
                        .withOversampling4x()
                        .withAmp (amp::iron, 60, 1, 1, 1, 50, 55)
                        .withSingleIr (ir::vintageMetal4x12)
                        .withIrCuts (70, 9000)
                        .withGate (-55, 100)
                        .withGateShape (1, 30, 5, 0)
                        .withOutput (-10.5f));

    // The 3 kHz bite in the text is withEqMid2 at 3000 with a lift of 1.5, so a new frequency
    // means a new description. The second mid band is used here without the first, which shows
    // that a row can set either one alone.
    rows.push_back (Preset ("Razorwire", expansion,
                            "Razor-edged metalcore rhythm: the crunch pedal into the titan amp through the aggressive "
                            "4x12, a 3 kHz bite and a fast post-amp gate. Tags: Metalcore, Rhythm, High Gain.",
                            "Chugs, breakdowns and open-string riffs. Drop C or drop B; active bridge humbucker.")
                        .withDrive (drive::crunch, 40, 45, 70, 10, 100)
                        .withInputHpf (110)
                        .withTight (140)
                        .withOversampling4x()
                        .withAmp (amp::titan, 60, 1, -2, 2, 60, 50)
                        .withSingleIr (ir::modern4x12Aggressive)
                        .withIrCuts (80, 8500)
                        .withEqMid2 (3000, 1.5f, 1.2f)
                        .withGate (-48, 40)
                        .withGateShape (0.3f, 5, 4, 1)
                        .withPickDynamics (45)
                        .withOutput (-6.5f));

    // Lows are trimmed ahead of the amp and rebuilt later: withInputHpf at 110 and withTight at
    // 130 keep the distortion tight, then the +2 in withAmp and withEqLow at 100 with +2 bring the
    // weight back. Raising the early lows instead would make the hot amp, at 70, muddier.
    rows.push_back (
        Preset ("No Mercy", expansion,
                "Merciless modern death metal: the crunch pedal into a hot titan amp, the dark modern 4x12, "
                "heavy lows and a tight post-amp gate. Tags: Death Metal, Rhythm, Extreme Gain.",
                "Blast-beat riffing, tremolo picking and low chugs. B standard or drop A; active "
                "humbuckers.")
            .withDrive (drive::crunch, 50, 55, 65, 15, 100)
            .withInputHpf (110)
            .withTight (130)
            .withOversampling4x()
            .withAmp (amp::titan, 70, 2, -3, 1, 55, 50)
            .withSingleIr (ir::modern4x12Dark)
            .withIrCuts (70, 7500)
            .withEqLow (100, 2)
            .withGate (-46, 40)
            .withGateShape (0.3f, 5, 6, 1)
            .withPickDynamics (40)
            .withOutput (-5.5f));

    // Kept loose on purpose of the rough sound in the text: no withInputHpf, the modest withTight
    // value of 100, flat mids and highs in withAmp, and a gate of 90 without the post-amp setting.
    // The upper cut of 7500 holds back the top end of the fuzz.
    rows.push_back (Preset ("Rusted Steel", expansion,
                            "Gritty groove sludge: the fuzz pedal into the iron amp and the vintage metal 4x12, rough "
                            "edges left in. Tags: Sludge Metal, Groove Metal, Rhythm, High Gain.",
                            "Slow grooving riffs, bends and pinch harmonics. Drop C or C standard; passive "
                            "humbuckers.")
                        .withDrive (drive::fuzz, 55, 45, 45, 25, 100)
                        .withTight (100)
                        .withOversampling4x()
                        .withAmp (amp::iron, 60, 2, 0, 0, 45, 50)
                        .withSingleIr (ir::vintageMetal4x12)
                        .withIrCuts (60, 7500)
                        .withGate (-50, 90)
                        .withGateShape (1, 25, 5, 0)
                        .withOutput (-9.5f));

    // withoutDrive states outright that no pedal is used, so the push comes from withBoost alone.
    // Its second number is 6, against 3 in the lead rows where a pedal does part of the work. Low
    // end is shaped by contrast: +2 at 80, then -3 at 400 to clear the low mids. The 0 in
    // withGateShape appears in each row whose text calls the gate instant.
    rows.push_back (Preset ("Concrete Breakdown", expansion,
                            "Breakdown weight: a clean boost into the titan amp, the tight modern 4x12, deep lows, "
                            "carved low mids and an instant post-amp gate. Tags: Metalcore, Deathcore, Rhythm, High "
                            "Gain.",
                            "Half-time breakdowns, open-string chugs and dead stops. Drop A or drop G; active bridge "
                            "humbucker.")
                        .withoutDrive()
                        .withBoost (10, 6)
                        .withTight (150)
                        .withInputHpf (110)
                        .withOversampling4x()
                        .withAmp (amp::titan, 65, 3, -3, 1, 55, 50)
                        .withSingleIr (ir::modern4x12Tight)
                        .withIrCuts (60, 8000)
                        .withEqLow (80, 2)
                        .withEqMid (400, -3, 1)
                        .withGate (-45, 30)
                        .withGateShape (0.2f, 0, 4, 1)
                        .withPickDynamics (50)
                        .withOutput (-4));

    // The hollow character has two sources: the -4 in withAmp, the deepest scoop in this function,
    // and the metal chamber at 8. The chamber number is small because the text promises a hint; a
    // larger one would turn the colour into an audible space and blur the syncopated riffs.
    rows.push_back (Preset ("Hollow Violence", expansion,
                            "Hollow, scooped low-tuned riffing: the crunch pedal into the titan amp, the dark modern "
                            "4x12 with a hint of hollow metal chamber. Tags: Nu Metal, Groove Metal, Rhythm, High "
                            "Gain.",
                            "Bouncy syncopated riffs on the low strings. Drop B or 7-string A standard; active "
                            "humbuckers.")
                        .withDrive (drive::crunch, 45, 50, 55, 15, 100)
                        .withTight (120)
                        .withOversampling4x()
                        .withAmp (amp::titan, 60, 3, -4, 0, 45, 50)
                        .withIrs (ir::modern4x12Dark, ir::hollowMetalChamber, 8)
                        .withIrCuts (70, 8000)
                        .withGate (-48, 50)
                        .withGateShape (0.5f, 10, 5, 1)
                        .withPickDynamics (40)
                        .withOutput (-5.5f));

    // Uses the same gate and gate shape as Razorwire, -48 with 40 and then 0.3, 5, 4 and 1, so
    // that stops close quickly. The tunnel stays at 8 for the same reason: more ambience would
    // fill the gaps the riffs depend on. Mids lose just 1, which keeps dissonant chords readable.
    rows.push_back (Preset ("Fractured Spine", expansion,
                            "Angular technical metal: the crunch pedal into the iron amp, the tight modern 4x12 with a "
                            "sliver of fractured tunnel and a fast post-amp gate for stop-start riffs. Tags: "
                            "Technical Death Metal, Mathcore, Rhythm, High Gain.",
                            "Dissonant chords, odd-metre stops and fast alternate picking. D standard or drop C; "
                            "active humbuckers.")
                        .withDrive (drive::crunch, 40, 45, 65, 15, 100)
                        .withInputHpf (110)
                        .withTight (140)
                        .withOversampling4x()
                        .withAmp (amp::iron, 65, 0, -1, 2, 55, 50)
                        .withIrs (ir::modern4x12Tight, ir::fracturedTunnel, 8)
                        .withIrCuts (80, 8500)
                        .withGate (-48, 40)
                        .withGateShape (0.3f, 5, 4, 1)
                        .withPickDynamics (50)
                        .withOutput (-6));

    // A close relative of Steel Cathedral, with the same amp tone numbers, response cuts, gate and
    // gate shape. It differs in the titan amp, the 2x12 cabinet, the corridor repeats and a
    // withTight call at 110. If the lead gate is retuned in one row, compare the other.
    rows.push_back (Preset ("Burning Halo", expansion,
                            "Melodic metal lead: the tube pedal and the boost into the titan amp, the focused 2x12 "
                            "with endless-corridor repeats for singing harmonies. Tags: Melodic Death Metal, Lead, "
                            "High Gain.",
                            "Harmony leads, melodic solos and sustained bends. D standard or C standard; bridge "
                            "humbucker.")
                        .withDrive (drive::tube, 50, 45, 60, 15, 100)
                        .withBoost (20, 3)
                        .withTight (110)
                        .withOversampling4x()
                        .withAmp (amp::titan, 60, 0, 2, 1, 50, 50)
                        .withIrs (ir::focused2x12, ir::endlessCorridor, 15)
                        .withIrCuts (80, 9000)
                        .withGate (-55, 150)
                        .withGateShape (2, 40, 6, 0)
                        .withOutput (-9));

    // The text quotes the chain closely: 1.8 kHz is withEqMid2 at 1800 with +2, and the very high
    // tight setting is 160, the highest in this function. Lows removed before the amp return after
    // distortion through withEqLow at 80 with +3, and -4 at 300 makes room between them. A first
    // number of 0 in withBoost does not mean no boost, since the 6 still supplies it. The 20 in
    // withGate is the shortest here.
    rows.push_back (Preset ("Periphery Shift", expansion,
                            "Modern djent rhythm: a clean boost and a very high tight setting into the titan amp, "
                            "tight 4x12, post-distortion low end, a 1.8 kHz articulation lift and a very fast "
                            "post-amp gate. Tags: Djent, Progressive Metal, Rhythm, High Gain, Extended Range.",
                            "Syncopated palm-muted riffs on the low string, staccato stops. 7-string (B standard / "
                            "drop A) or drop C; active or high-output bridge humbucker.")
                        .withoutDrive()
                        .withBoost (0, 6)
                        .withTight (160)
                        .withInputHpf (110)
                        .withOversampling4x()
                        .withAmp (amp::titan, 55, 2, -1, 0, 45, 50)
                        .withSingleIr (ir::modern4x12Tight)
                        .withIrCuts (60, 8500)
                        .withEqLow (80, 3)
                        .withEqMid (300, -4, 1)
                        .withEqMid2 (1800, 2, 1.2f)
                        .withEqLowPass (9000)
                        .withGate (-46, 20)
                        .withGateShape (0.2f, 0, 4, 1)
                        .withPickDynamics (50)
                        .withOutput (-6));

    // Other instant-gate rows drop the pedal or use crunch; this one keeps the broken pedal,
    // because the grit in the text is its sound. The machinery at 12 is meant to be heard behind
    // the riff, so it is set higher than the 8 of Fractured Spine yet below the 30 of Funeral
    // Mass.
    rows.push_back (
        Preset ("Mechanical Pulse", expansion,
                "Industrial precision: broken-pedal grit into the titan amp, the tight modern 4x12 with the "
                "distant machinery clanking behind and an instant post-amp gate. Tags: Industrial Metal, "
                "Rhythm, High Gain.",
                "Machine-like sixteenth-note chugs locked to a click. Drop C or drop B; active "
                "humbuckers.")
            .withDrive (drive::broken, 45, 55, 60, 20, 100)
            .withTight (140)
            .withInputHpf (110)
            .withOversampling4x()
            .withAmp (amp::titan, 55, 1, -2, 1, 50, 50)
            .withIrs (ir::modern4x12Tight, ir::distantMachinery, 12)
            .withIrCuts (70, 8000)
            .withGate (-46, 30)
            .withGateShape (0.2f, 0, 4, 1)
            .withPickDynamics (40)
            .withOutput (-6.5f));

    // The moderate amp is the 50 in withAmp, the lowest titan setting in this function, chosen by
    // a row that needs separate notes in extended chords. Its mid and high settings stay at 0, so
    // the carving is left to the equaliser: -3 at 500 and +2 at 2000, which puts the upper mids 5
    // above the low mids.
    rows.push_back (Preset ("Polyrhythm", expansion,
                            "Progressive djent clarity: a clean boost into a moderate titan amp through the focused "
                            "2x12, mids carved for note definition in odd-metre riffs. Tags: Djent, Progressive Metal, "
                            "Rhythm, High Gain.",
                            "Polymetric palm-muted riffs and extended chords. 7- or 8-string, B standard or drop A; "
                            "active humbuckers.")
                        .withoutDrive()
                        .withBoost (5, 6)
                        .withTight (150)
                        .withInputHpf (110)
                        .withOversampling4x()
                        .withAmp (amp::titan, 50, 1, 0, 0, 50, 50)
                        .withSingleIr (ir::focused2x12)
                        .withIrCuts (60, 9000)
                        .withEqMid (500, -3, 1)
                        .withEqMid2 (2000, 2, 1.2f)
                        .withGate (-46, 25)
                        .withGateShape (0.2f, 0, 4, 1)
                        .withPickDynamics (50)
                        .withOutput (-6));

    // The lower response cut of 40 is the lowest in this function and sits just under the lowest
    // string: F-sharp is about 46 Hz and drop E about 41 Hz. A cut at 80, as in Razorwire, would
    // thin both notes. withInputHpf also drops to 90 from the 110 of the other pedal-free rows,
    // while -3 at 250 removes the mud that such low tuning brings.
    rows.push_back (Preset ("Eight Strings Down", expansion,
                            "Extended-range rhythm: a clean boost and a high tight setting into the titan amp, the "
                            "extended-range cabinet keeping the lowest string defined, low-mid mud carved out. Tags: "
                            "Djent, Extended Range, Rhythm, High Gain.",
                            "Low-string riffs and palm mutes on an 8-string. F-sharp standard or drop E; active "
                            "humbuckers.")
                        .withoutDrive()
                        .withBoost (0, 6)
                        .withTight (150)
                        .withInputHpf (90)
                        .withOversampling4x()
                        .withAmp (amp::titan, 55, 1, -1, 0, 45, 50)
                        .withSingleIr (ir::extendedRange)
                        .withIrCuts (40, 8000)
                        .withEqLow (70, 2)
                        .withEqMid (250, -3, 1)
                        .withEqMid2 (1600, 2, 1.2f)
                        .withGate (-46, 25)
                        .withGateShape (0.2f, 0, 4, 1)
                        .withPickDynamics (45)
                        .withOutput (-6.5f));

    // There is no withAmp call: the amp is switched off by name, with "ampOn" set to 0. That name
    // is a string, so a misspelling would still compile. With the amp out, tone is shaped by the
    // pedal and the equaliser: +2 at 100, the mid push of +3 at 1000, and -2 at 5000 against
    // harshness. The output of -3.5 is the highest in this function and belongs to this amp-free
    // chain, so turning the amp on means setting it again.
    rows.push_back (Preset ("Bone Crusher", expansion,
                            "Old-school death metal buzzsaw: no amp, the crunch pedal flat out through the aggressive "
                            "4x12 with a mid push. Abrasive, saturated, still separated by a tight gate. Tags: Death "
                            "Metal, Rhythm, High Gain.",
                            "Old-school death metal riffing, tremolo picking, d-beat. D standard or C standard; "
                            "passive bridge humbucker.")
                        .withDrive (drive::crunch, 65, 70, 75, 10, 100)
                        .withInputHpf (100)
                        .withOversampling4x()
                        .withValue ("ampOn", 0)
                        .withSingleIr (ir::modern4x12Aggressive)
                        .withIrCuts (80, 7000)
                        .withEqLow (100, 2)
                        .withEqMid (1000, 3, 0.8f)
                        .withEqMid2 (5000, -2, 1.5f)
                        .withGate (-50, 40)
                        .withGateShape (0.5f, 10, 6, 1)
                        .withPickDynamics (40)
                        .withOutput (-3.5f));

    // The cold, thin low end is made in three steps: withInputHpf at 120, -2 in withAmp and a
    // lower response cut of 100, the highest in this function. Restoring one of them will not make
    // the sound full. The amp numbers match Northern Static, and withPickDynamics at 20 is the
    // lowest value set here.
    rows.push_back (Preset ("Blackened Earth", expansion,
                            "Raw, cold black metal: the crunch pedal into the iron amp with thin lows and a bright "
                            "top, the vintage metal 4x12 bleeding into the black star. Tags: Black Metal, Atmospheric "
                            "Black Metal, Rhythm, High Gain.",
                            "Tremolo-picked chords and blast-beat riffing. E standard or D standard; passive "
                            "humbuckers.")
                        .withDrive (drive::crunch, 55, 55, 75, 10, 100)
                        .withInputHpf (120)
                        .withOversampling4x()
                        .withAmp (amp::iron, 55, -2, 1, 3, 60, 50)
                        .withIrs (ir::vintageMetal4x12, ir::blackStar, 18)
                        .withIrCuts (100, 8000)
                        .withGate (-52, 100)
                        .withGateShape (1, 20, 5, 0)
                        .withPickDynamics (20)
                        .withOutput (-8));

    // Precision comes from holding back: the first drive number is 30, the lowest in this
    // function, and the amp stays at 55, so fast notes remain distinct. The 2.2 kHz lift in the
    // text is withEqMid2 at 2200 with +2. The gate at -45 and 25 with the instant shape closes the
    // stops, and would clip notes that are meant to fade.
    rows.push_back (Preset ("Surgical Violence", expansion,
                            "Surgical tech-death rhythm: the crunch pedal into the titan amp, the tight modern 4x12, "
                            "a 2.2 kHz articulation lift and an instant post-amp gate. Tags: Technical Death Metal, "
                            "Brutal Death Metal, Rhythm, High Gain.",
                            "Fast alternate-picked riffs, sweeps and stops. Drop B or B standard; active "
                            "humbuckers.")
                        .withDrive (drive::crunch, 30, 35, 65, 15, 100)
                        .withInputHpf (120)
                        .withTight (150)
                        .withOversampling4x()
                        .withAmp (amp::titan, 55, 0, -1, 1, 50, 50)
                        .withSingleIr (ir::modern4x12Tight)
                        .withIrCuts (80, 8000)
                        .withEqMid2 (2200, 2, 1.5f)
                        .withGate (-45, 25)
                        .withGateShape (0.2f, 0, 4, 1)
                        .withPickDynamics (50)
                        .withOutput (-7));

    // The slow gate is the 300 in withGate together with 5, 100 and 8 in withGateShape, each the
    // highest in its position in this function; shortening just one could still cut a chord that
    // should ring for bars. The low bloom needs room, so withInputHpf is down at 60 and the upper
    // response cut at 6500. The black star at 30 is the largest second-response number here, and
    // withIrShape is set along with it.
    rows.push_back (Preset ("Funeral Mass", expansion,
                            "Crushing funeral doom: the fuzz pedal into the iron amp, the dark modern 4x12 dissolving "
                            "into the black star's low bloom, with a slow gate that lets chords ring out. Tags: "
                            "Funeral Doom, Doom Metal, Rhythm, High Gain.",
                            "Slow, sustained chords left to ring for bars. C standard or lower; passive humbuckers.")
                        .withDrive (drive::fuzz, 70, 50, 35, 35, 100)
                        .withInputHpf (60)
                        .withOversampling4x()
                        .withAmp (amp::iron, 55, 3, 0, -2, 35, 50)
                        .withIrs (ir::modern4x12Dark, ir::blackStar, 30)
                        .withIrShape (170, 100)
                        .withIrCuts (50, 6500)
                        .withGate (-55, 300)
                        .withGateShape (5, 100, 8, 0)
                        .withOutput (-8.5f));

    // The wall of fuzz rests on the pedal, with a first drive number of 85, the highest here, into
    // the velvet amp, which no other row in this function uses. There is no withInputHpf or
    // withTight call, so the row asks for no extra trimming of the lows. It is also the one row
    // here without withGateShape; the 200 in withGate alone provides for the long sustain.
    rows.push_back (Preset ("Drowned in Fuzz", expansion,
                            "Stoner-doom fuzz wall: the fuzz pedal flat out into the velvet amp through the dark "
                            "modern 4x12, thick and sustaining. Tags: Stoner Metal, Doom Metal, Rhythm, High Gain.",
                            "Slow fuzz riffs and wide bends. C standard or drop B; humbuckers or P-90s.")
                        .withDrive (drive::fuzz, 85, 55, 45, 30, 100)
                        .withOversampling4x()
                        .withAmp (amp::velvet, 50, 2, 0, 0, 40, 50)
                        .withSingleIr (ir::modern4x12Dark)
                        .withIrCuts (50, 7000)
                        .withGate (-55, 200)
                        .withOutput (-4.5f));
}
} // namespace cindral::factory
