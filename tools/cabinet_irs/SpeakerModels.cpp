#include "SpeakerModels.h"

#include <cmath>

namespace halvorin::irgen
{

namespace
{
using Kind = ShapeElement::Kind;

ShapeElement hp2 (double hz, double q) { return { Kind::highPass2, hz, q, 0.0 }; }
ShapeElement lp2 (double hz, double q) { return { Kind::lowPass2, hz, q, 0.0 }; }
ShapeElement lp1 (double hz) { return { Kind::lowPass1, hz, 0.0, 0.0 }; }
ShapeElement peak (double hz, double q, double gainDb) { return { Kind::bell, hz, q, gainDb }; }
ShapeElement shelf1 (double hz, double gainDb) { return { Kind::highShelf1, hz, 0.0, gainDb }; }
} // namespace

const std::array<MicrophoneModel, 6>& microphoneModels()
{
    static const std::array<MicrophoneModel, 6> models {
        // presence-peak cardioid: bass rolled off below 150-200 Hz, contoured rise at
        // 2-6 kHz with a dip near 7-8 kHz, meant to be worked close
        MicrophoneModel { "Dynamic 57", 0.5, 0.016, 0.03,
                          { hp2 (80.0, 0.55), peak (2800.0, 1.5, 1.5), peak (5200.0, 1.1, 5.5), peak (7600.0, 5.0, -3.0),
                            peak (9800.0, 4.0, 2.5), lp2 (12500.0, 0.9) } },
        // kick-drum dynamic: keeps the lows, scooped at 250-300 Hz, click at 3-4 kHz
        MicrophoneModel { "Dynamic 112", 0.5, 0.025, 0.05,
                          { hp2 (28.0, 0.7), peak (95.0, 1.0, 6.0), peak (420.0, 0.7, -5.0), peak (4000.0, 1.3, 8.0),
                            peak (9000.0, 2.0, 1.0), lp2 (11000.0, 0.7) } },
        // broadband large-diaphragm dynamic: 30 Hz-17 kHz with a slight rise on top
        MicrophoneModel { "Dynamic 421", 0.5, 0.020, 0.04,
                          { hp2 (45.0, 0.7), shelf1 (2500.0, 3.0), peak (5500.0, 1.5, 2.5), lp2 (16000.0, 0.8) } },
        // supercardioid studio dynamic, close to a condenser: 30 Hz-20 kHz
        MicrophoneModel { "Dynamic 441", 0.63, 0.018, 0.04,
                          { hp2 (40.0, 0.7), peak (6500.0, 1.2, 2.0), peak (12000.0, 2.0, 1.5), lp2 (19000.0, 0.7) } },
        // large-diaphragm cardioid condenser: a bump just below 10 kHz, falling above;
        // kept back at 15 cm as it would be in practice
        MicrophoneModel { "Condenser", 0.5, 0.020, 0.15,
                          { hp2 (22.0, 0.7), peak (9500.0, 1.6, 3.0), lp2 (17000.0, 0.9) } },
        // passive ribbon, figure-8: flat at a distance, dark on top, at 20 cm
        MicrophoneModel { "Ribbon", 1.0, 0.020, 0.20,
                          { hp2 (25.0, 0.7), peak (70.0, 0.8, 1.0), lp1 (9000.0), lp2 (16000.0, 0.7) } },
    };
    return models;
}

const std::array<CabinetModel, 3>& cabinetModels()
{
    static const std::array<CabinetModel, 3> models = [] {
        std::array<CabinetModel, 3> m;

        // one 12-inch driver in a small vented box; its standing waves colour the low mids
        m[0].name = "German (1 x 12)";
        m[0].coneDiameterInches = 12.0;
        m[0].coneRadiusM = 0.128;
        m[0].vented = true;
        m[0].ventedBox = VentedBox { 50.0, 0.40, 1.5, 1.05, 7.0 };
        m[0].cones = { { 0.0, 0.32 } };
        m[0].port = { 0.18, 0.10 };
        m[0].enclosure = { peak (240.0, 3.0, 1.2), peak (480.0, 4.0, -1.0) };

        // four 10-inch drivers in a 2 x 2 grid, vented lower than the 1 x 12; the port
        // pipe's own resonance shows near 780 Hz
        m[1].name = "California (4 x 10)";
        m[1].coneDiameterInches = 10.0;
        m[1].coneRadiusM = 0.105;
        m[1].vented = true;
        m[1].ventedBox = VentedBox { 40.0, 0.38, 1.6, 1.05, 7.0 };
        m[1].cones = { { -0.145, 0.49 }, { 0.145, 0.49 }, { -0.145, 0.20 }, { 0.145, 0.20 } };
        m[1].port = { 0.0, 0.05 };
        m[1].enclosure = { peak (190.0, 2.5, 0.8), peak (780.0, 8.0, 1.0) };

        // eight 10-inch drivers, two wide and four high, in a large sealed box: a gentler
        // 12 dB/octave roll-off and low-mid punch
        m[2].name = "Classic USA (8 x 10)";
        m[2].coneDiameterInches = 10.0;
        m[2].coneRadiusM = 0.105;
        m[2].vented = false;
        m[2].sealedResonanceHz = 65.0;
        m[2].sealedTotalQ = 0.80;
        for (double y : { 1.12, 0.83, 0.54, 0.25 })
            for (double x : { -0.145, 0.145 })
                m[2].cones.push_back ({ x, y });
        m[2].enclosure = { peak (160.0, 2.0, 1.5), peak (600.0, 2.0, -1.0) };
        return m;
    }();
    return models;
}

const std::array<RoomSurface, roomSurfaceCount>& roomSurfaces()
{
    static const std::array<RoomSurface, roomSurfaceCount> surfaces { {
        { 1, 0.0, 0.75, 3000.0 },  // floor, under the cabinet
        { 2, 2.0, 0.50, 2500.0 },  // wall behind the microphone
        { 0, -1.2, 0.50, 2500.0 }, // side wall
        { 1, 2.7, 0.60, 3000.0 },  // ceiling
    } };
    return surfaces;
}

double coneMagnitude (double hz, double coneDiameterInches, double edgeAmount, bool angled, bool average)
{
    // Break-up frequencies scale roughly inversely with the cone diameter; the values
    // are those of a 10-inch cone.
    const double scale = 10.0 / coneDiameterInches;
    const double x = edgeAmount;
    const double breakUpGain = average ? 0.5 : (angled ? 0.7 : 1.0);
    const double pistonHz = scale * 4600.0 * std::pow (0.5, x) * (angled ? 0.9 : 1.0);

    double m = lowPass2 (hz, pistonHz, 0.75) * lowPass2 (hz, 1.6 * pistonHz, 0.55);
    m *= bell (hz, scale * 6500.0, 3.0, breakUpGain * 4.0 * (1.0 - x) * (1.0 - x));          // dust cap
    m *= bell (hz, scale * 1150.0 * (1.0 - 0.04 * x), 4.0, breakUpGain * (1.5 + x));          // first bending mode
    m *= bell (hz, scale * 2400.0 * (1.0 - 0.05 * x), 3.5, breakUpGain * 5.0 * (1.0 - 0.7 * x)); // break-up
    m *= bell (hz, scale * 3500.0 * (1.0 - 0.05 * x), 5.0, breakUpGain * 4.0 * (1.0 - 0.7 * x));
    m *= bell (hz, scale * 1350.0, 3.0, -(1.0 + 4.0 * x));                                    // surround dip
    m *= highShelf1 (hz, scale * 900.0, -2.0);                                                // mass and inductance
    if (angled)
        m *= highShelf1 (hz, scale * 2500.0, -3.0); // the cone seen obliquely
    return m;
}

} // namespace halvorin::irgen
