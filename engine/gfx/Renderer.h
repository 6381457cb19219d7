#pragma once

#include <cstdint>
#include <vector>

#include "core/FlxColor.h"
#include "gfx/DrawList.h"
#include "gfx/PointSprites.h"

class Framebuffer;
class Texture;

// Draws DrawLists with GL. One instance per GL context, made after the window exists.
class Renderer {
public:
    static Renderer& instance();

    // Creates buffers and the default program and warms them up (see warmUp); false when GL is
    // unusable.
    bool init();
    bool initialized() const { return initialized_; }
    void shutdown();

    // Starts drawing into target (nullptr: the window) with a pixel viewport and an orthographic
    // view of viewW x viewH units (y down). transform, when given, is applied to positions before
    // the projection (a 2D affine a,b,c,d,tx,ty).
    void beginPass(Framebuffer* target, int viewportX, int viewportY, int viewportW, int viewportH, double viewW,
                   double viewH, const double* transform = nullptr);
    // Replaces the current pass's position transform (nullptr: identity).
    void setTransform(const double* transform);
    // Limits drawing and clearing to a rectangle in view units of the current pass.
    void setClip(double x, double y, double w, double h);
    void clearClip();
    // Clears the target (inside the clip rectangle when one is set).
    void clear(FlxColor color);
    // Clears only the viewport rectangle of the current pass.
    void clearViewport(FlxColor color);
    // Uploads list's vertices once and issues one draw per command.
    void draw(const DrawList& list);

    // Ends a frame: hands its commands to the GL now and waits until the frame before it has
    // been drawn, so at most two frames are ever in flight. Without it an offscreen surface
    // (whose swap does nothing) lets a software renderer gather frame after frame until
    // something, such as a text's texture upload, makes it draw them all in one long frame;
    // with it every frame pays for its own drawing.
    void endFrame();
    // Waits until everything handed to the GL has been drawn (benchmarks stop their clocks
    // after it, so no frame's drawing is left to run after the count).
    void finish();

    // A software GL compiles a drawing program again for each state it meets it in (blending,
    // texture filtering, whether a texture's sides are powers of two, the target's pixel format),
    // on the draw that first uses it: a frame that first shows a text could take longer than a
    // frame should. This draws one invisible sprite in each such state the
    // engine's own programs draw in, into a corner of target (nullptr: the window), so that the
    // frames find them ready. It leaves every pixel as it was and the pass must be begun again.
    void warmUp(Framebuffer* target);

    // Small plain sprites are drawn as points where the GL can (see PointSprites); off draws
    // every sprite as a quad, as a reference for what the points must look like.
    // Sprites ask pointSprites() whether to hand themselves over as sprite points.
    void setPointSprites(bool on) { pointSprites_ = on; }
    bool pointSprites() const { return pointSprites_ && maxPointSide_ > 0; }

    // A 1x1 opaque white texture for solid fills.
    Texture& whiteTexture();

    // Draw calls and quads since the last resetStats().
    struct Stats {
        uint32_t drawCalls = 0;
        uint32_t quads = 0;
        // Of the quads, those drawn as points.
        uint32_t points = 0;
    };
    const Stats& stats() const { return stats_; }
    void resetStats() { stats_ = Stats(); }

    // Reads the window's back buffer (straight 0xAARRGGBB, top row first).
    void readWindowPixels(int x, int y, int w, int h, std::vector<uint32_t>& out);
    // Drops every GL error queued so far, tracing the first (with where).
    static bool checkError(const char* where);

    // Blend modes the engine draws with a program of its own rather than fixed blending.
    static bool needsBlendProgram(BlendMode mode);

private:
    void applyBlend(BlendMode mode);
    // Copies the part of the current target that cmd's quads cover into the backdrop texture;
    // rect receives its origin and inverse size for the blend program. False: nothing covered.
    bool copyBackdrop(const DrawList& list, const DrawCommand& cmd, float rect[4]);
    unsigned backdrop_ = 0;
    int backdropW_ = 0, backdropH_ = 0;
    int blendModeLocation_ = -1, backdropLocation_ = -1, backdropRectLocation_ = -1;
    bool initialized_ = false;
    // Vertex buffers used in turn, one per draw, so that a draw never writes a buffer the
    // previous draws may still be reading and no buffer storage is allocated again each frame
    // (orphaning it would make a software renderer map fresh pages on every draw).
    static constexpr int VERTEX_BUFFERS = 8;
    unsigned vbos_[VERTEX_BUFFERS] = {};
    size_t vboCapacity_[VERTEX_BUFFERS] = {};
    int nextVbo_ = 0;
    unsigned ibo_ = 0;
    // The fence of the last frame handed over (a GLsync; null without one or without fences).
    void* frameFence_ = nullptr;
    bool fences_ = false;
    size_t indexQuads_ = 0;
    void updateProjection(const double* transform);
    float projection_[16] = {};
    int viewport_[4] = {};
    double viewW_ = 1, viewH_ = 1;
    bool offscreen_ = false;
    bool clipped_ = false;
    Texture* white_ = nullptr;
    Stats stats_;
    // Small plain sprites go as points (PointSprites); 0 when the GL cannot draw them.
    float maxPointSide_ = 0;
    bool pointSprites_ = true;
    // A piece of one command drawn as quads or as points, in the list's order.
    struct Run {
        uint32_t command;
        bool points;
        uint32_t first;  // first quad or first point
        uint32_t count;
    };
    std::vector<Run> runs_;
    std::vector<PointVertex> points_;
    // Quads of sprite points drawn as quads this draw (after the list's own).
    std::vector<DrawVertex> spareQuads_;
    bool pointEligible(const DrawCommand& cmd) const;
    void planRuns(const DrawList& list);
};
