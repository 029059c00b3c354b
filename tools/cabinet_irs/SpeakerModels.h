#pragma once

#include "BoxAlignment.h"
#include "MagnitudeShapes.h"

#include <array>
#include <vector>

namespace halvorin::irgen
{

inline constexpr double speedOfSoundMps = 343.0;

/** A microphone: its free-field curve, reconstructed from published descriptions
    (ranges, presence peaks, roll-offs) rather than digitised, and its first-order
    pattern A + B cos(phi) with A = 1 - B. */
struct MicrophoneModel
{
    const char* name = "";
    double gradientShare = 0.5;    // B: 0.5 cardioid, 0.63 supercardioid, 1 figure-8
    double diaphragmRadiusM = 0.02; // high-frequency directivity of the capsule
    double nearDistanceM = 0.04;    // the close row; the far row is the same for all
    std::vector<ShapeElement> freeField;
};

/** The six microphones in selection order 1 to 6. */
const std::array<MicrophoneModel, 6>& microphoneModels();

struct BafflePoint
{
    double x = 0.0; // lateral, metres
    double y = 0.0; // height above the floor, metres
};

/** A bass cabinet: its drivers on the baffle, its box alignment and the resonances
    of the enclosure itself. The miked cone is the first one, the top-left. */
struct CabinetModel
{
    const char* name = "";
    double coneDiameterInches = 10.0;
    double coneRadiusM = 0.105; // effective radiating radius
    bool vented = true;
    VentedBox ventedBox;
    double sealedResonanceHz = 0.0;
    double sealedTotalQ = 0.0;
    std::vector<BafflePoint> cones;
    BafflePoint port; // used only to tell which side is away from the cabinet's bulk
    std::vector<ShapeElement> enclosure;
};

/** The three cabinets in selection order 2 to 4. */
const std::array<CabinetModel, 3>& cabinetModels();

/** A room surface for first-order image sources. */
struct RoomSurface
{
    int axis = 1;                 // 0 lateral (x), 1 height (y), 2 depth (z)
    double coordinateM = 0.0;     // plane position on that axis
    double reflectionGain = 0.5;
    double lowPassHz = 3000.0;    // absorption rises with frequency
};

inline constexpr std::size_t roomSurfaceCount = 4;

const std::array<RoomSurface, roomSurfaceCount>& roomSurfaces();

/** Near-field tonal magnitude of a cone seen by a microphone at `edgeAmount` (0 at the
    dust cap, 0.5 halfway, 1 at the surround): pistonic below break-up, then a notch
    and break-up peaks that move down and soften towards the edge. `average` gives
    the typical cone the other drivers and the reflections stand for. */
double coneMagnitude (double hz, double coneDiameterInches, double edgeAmount, bool angled, bool average);

} // namespace halvorin::irgen
