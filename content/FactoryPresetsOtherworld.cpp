/*
 * Appends three presets to the caller's list in the order written here, leaving rows already in it
 * alone. Each row is one chained expression: the constructor takes the name, category and two
 * texts, then the with calls fill in the sound. No state is kept, so a second call would append
 * the same rows again.
 */
#include "content/FactoryPresetRows.h"

namespace cindral::factory
{
void addOtherworldRows (Rows& rows)
{
    // Shared by all three rows, so this one constant decides the category of the whole group.
    const char* const otherworld = category::experimental;

    rows.push_back (Preset ("Machine Heart", otherworld,
                            "Broken-pedal stutter into the void amp, the aggressive 4x12 beaten by the distant "
                            "machinery's pulse.",
                            "Industrial textures and rhythmic noise; any pickup")
                        .withDrive (drive::broken, 70, 80, 50, 40, 100)
                        .withAmp (amp::voidModel, 50, 2, 0, 0, 45, 50)
                        .withIrs (ir::modern4x12Aggressive, ir::distantMachinery, 40)
                        .withIrShape (160, 100)
                        .withGate (-55, 60)
                        .withOutput (-4));

    rows.push_back (Preset ("No Air", otherworld,
                            "Airless and claustrophobic: the abyss pedal into the void amp, the small combo collapsing "
                            "into the no-atmosphere space.",
                            "Harsh stabs and short noise bursts")
                        .withDrive (drive::abyss, 60, 70, 60, 40, 100)
                        .withAmp (amp::voidModel, 45, 0, 2, 6, 45, 50)
                        .withIrs (ir::smallCombo, ir::noAtmosphere, 60)
                        .withGate (-56, 80)
                        .withOutput (-2.6f));

    // The one row here with no withGate call, so its gate stays as the Preset constructor left it.
    // Its output value is also the only positive one of the three.
    rows.push_back (Preset ("Frozen Transmission", otherworld,
                            "A broken-pedal signal decaying into the frozen-signal drone through the glass amp and the "
                            "bright cabinet.",
                            "Open strings, harmonics and radio-like textures")
                        .withDrive (drive::broken, 50, 60, 65, 25, 100)
                        .withAmp (amp::glass, 40, 0, 0, 1, 50, 50)
                        .withIrs (ir::brightCabinet, ir::frozenSignal, 55)
                        .withIrShape (190, 100)
                        .withOutput (1.7f));
}
} // namespace cindral::factory
