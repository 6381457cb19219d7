#pragma once

#include <cairo.h>

#include <array>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "Palette.h"

// One member of the cast as written in content/characters/<name>.txt: how the figure is built
// (its rig and proportions, clothes, colours) and what its character file says.
struct Look {
    std::string name;
    std::string sheet;           // image key under images/, e.g. characters/BOYFRIEND
    std::string prefix;          // frame-name prefix of the default animation names
    std::string rig = "walker";  // walker, moth, twins, duo, ghost, speaker
    int facing = 1;              // +1 the face looks to the right of the sheet, -1 to the left
    bool flipX = false;
    bool pixel = false;   // drawn on a grid six times smaller, shown without smoothing
    double height = 420;  // figure height in world pixels
    double build = 1.0;   // width of shoulders, hips and limbs
    double head = 1.0;    // head size
    double legs = 1.0;    // leg length
    std::map<std::string, Rgba> colours;
    std::string hat = "none", hair = "none", outfit = "hoodie", hold = "none", eyes = "plain";
    bool wind = false, scarf = false, carry = false;
    std::vector<std::string> groups;                          // animation groups: idle, sing, miss, dance, ...
    std::map<std::string, std::string> prefixes;              // animation name -> frame prefix overrides
    std::vector<std::pair<std::string, std::string>> extras;  // frames only: pose name, prefix
    struct Member {
        std::string look;
        double dx, scale;
    };
    std::vector<Member> members;  // duo: the looks drawn side by side
    std::string icon;
    std::vector<std::string> iconAliases;  // the same faces under other names
    std::array<int, 3> bar{161, 161, 161};
    std::array<double, 2> camera{0, 0};
    double singDuration = 4;
    double headroom = 0;            // canvas height over figure height; 0: the rig's own
    double feet = 770;              // world y of the feet below the character's stage spot
    double centre = 210;            // world x of the figure's centre right of the spot
    std::string menuFile, menuTag;  // story-menu character: file name and sheet tag
    bool menuConfirm = false;

    Rgba colour(const std::string& part) const;
    static Look parse(const std::filesystem::path& file);
};

// Where the limbs and the body are in one frame. Arm angles are measured from hanging straight
// down, positive toward the right of the sheet; `bend` turns the forearm further.
struct Pose {
    double lean = 0, crouch = 0, stretch = 1, headTilt = 0, dx = 0, dy = 0;
    double armL = -0.18, bendL = 0.25, armR = 0.18, bendR = -0.25;
    double mouth = 0;  // 0 closed, 1 wide open
    int eyes = 0;      // 0 open, 1 squeezed, 2 wide, 3 crossed out
    double frown = 0;  // 0 smile .. 1 frown
    double tint = 0;   // miss tint toward the bruise colour
    double drain = 0;  // colour drained toward the ghost blue (death)
    double glow = 0;   // bright flash over the figure
    double wisp = -1;  // height of the soul wisp above the chest, <0 none
    double wispGlow = 0;
    double wing = 0;     // moth: wing lift (-1 folded .. 1 raised)
    double windy = 0;    // hair and wings streaming left
    double flash = 0;    // muzzle flash of the speaker's shots
    int aim = 0;         // speaker: -1 aims left, +1 aims right
    double lantern = 0;  // moth: the lantern's swing, the way of the song
    double alpha = 1;
};

namespace rig {

// Pose of frame `i` of `count` of the animation `anim` ("idle", "singLEFT", "firstDeath", ...).
Pose pose(const Look& look, const std::string& anim, int i, int count);
// Number of frames drawn for an animation.
int frameCount(const std::string& anim);
// The frame canvas of a look, in sheet pixels, and where the feet sit on it.
struct Canvas {
    int w, h;
    double feetX, feetY, unit;
};
Canvas canvasOf(const Look& look);
// Draws the whole figure with its feet at the current origin; `unit` scales world pixels.
void drawFigure(cairo_t* cr, const Look& look, const Pose& pose, const std::map<std::string, Look>& cast, double unit);
cairo_surface_t* frame(const Look& look, const std::string& anim, int i, int count,
                       const std::map<std::string, Look>& cast);
// A health-icon face, 150x150: `losing` gives the worried face.
cairo_surface_t* iconFace(const Look& look, bool losing, const std::map<std::string, Look>& cast);
// A frame for the story menu's character band (300x370).
cairo_surface_t* menuFrame(const Look& look, const std::string& anim, int i, int count,
                           const std::map<std::string, Look>& cast);

}  // namespace rig
