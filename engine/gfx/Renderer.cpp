/*
 * Turns draw lists into GL calls: a pass picks a target, viewport and projection, and the draws
 * that follow batch their sprites into quads or points. Each draw first plans runs from the list,
 * using the pass's projection, then uploads the vertices and walks the runs, switching GL state
 * only where a run or command needs it. init must succeed before anything is drawn, and beginPass
 * must come before setClip, setTransform and draw, since all three work from the viewport or view
 * size it stores. Colours are premultiplied by alpha throughout.
 */
#include "gfx/Renderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "core/Log.h"
#include "gfx/FlxShader.h"
#include "gfx/Framebuffer.h"
#include "gfx/PointSprites.h"
#include "gfx/ShaderProgram.h"
#include "gfx/Texture.h"

namespace {

constexpr int MAX_ATTRIBS = 16;

// Mirrors which vertex arrays are switched on, so that disableAllArrays touches just those. It
// stays true only while arrays are switched through the helpers below.
struct AttribState {
    bool enabled[MAX_ATTRIBS] = {};
};

AttribState& attribState() {
    static AttribState s;
    return s;
}

// A location of -1 means the program lacks the attribute, and the call does nothing. GL records
// the buffer bound to GL_ARRAY_BUFFER at this moment, so the vertex buffer must be bound first.
void enableArray(int loc, int components, GLenum type, bool normalized, size_t offset,
                 size_t stride = sizeof(DrawVertex)) {
    if (loc < 0 || loc >= MAX_ATTRIBS) return;
    glEnableVertexAttribArray(GLuint(loc));
    glVertexAttribPointer(GLuint(loc), components, type, normalized ? GL_TRUE : GL_FALSE, GLsizei(stride),
                          reinterpret_cast<const void*>(offset));
    attribState().enabled[loc] = true;
}

// Gives every vertex the same value: with its array off, GL feeds the attribute from this
// constant.
void constantAttrib(int loc, float x, float y, float z, float w) {
    if (loc < 0 || loc >= MAX_ATTRIBS) return;
    glDisableVertexAttribArray(GLuint(loc));
    attribState().enabled[loc] = false;
    glVertexAttrib4f(GLuint(loc), x, y, z, w);
}

void disableAllArrays() {
    for (int i = 0; i < MAX_ATTRIBS; ++i) {
        if (attribState().enabled[i]) {
            glDisableVertexAttribArray(GLuint(i));
            attribState().enabled[i] = false;
        }
    }
}

// Points the program's attributes at the vertex layout (see ShaderProgram for the aliasing rule).
void bindAttributes(const ShaderProgram::Attributes& a) {
    // Arrays left on by the previous program could still point at another buffer or stride, so
    // binding starts from none.
    disableAllArrays();
    enableArray(a.position, 2, GL_FLOAT, false, offsetof(DrawVertex, x));
    enableArray(a.texCoord, 2, GL_FLOAT, false, offsetof(DrawVertex, u));
    enableArray(a.premultiplied, 4, GL_UNSIGNED_BYTE, true, offsetof(DrawVertex, premultiplied));
    enableArray(a.colorSwap, 4, GL_SHORT, false, offsetof(DrawVertex, colorSwap));
    // One attribute may read x, y, u and v as a single vec4, which works only while the four
    // floats lie side by side.
    static_assert(offsetof(DrawVertex, u) == offsetof(DrawVertex, x) + 2 * sizeof(float));
    enableArray(a.positionTexCoord, 4, GL_FLOAT, false, offsetof(DrawVertex, x));
    // When the program has the alias, the vertex data goes there and the usual attribute is held
    // at a neutral value: 1 for the multiplier and alpha, 0 for the offset.
    if (a.aliasColorMultiplier >= 0) {
        enableArray(a.aliasColorMultiplier, 4, GL_UNSIGNED_BYTE, true, offsetof(DrawVertex, colorMultiplier));
        constantAttrib(a.colorMultiplier, 1, 1, 1, 1);
    } else {
        enableArray(a.colorMultiplier, 4, GL_UNSIGNED_BYTE, true, offsetof(DrawVertex, colorMultiplier));
    }
    if (a.aliasColorOffset >= 0) {
        enableArray(a.aliasColorOffset, 4, GL_SHORT, false, offsetof(DrawVertex, colorOffset));
        constantAttrib(a.colorOffset, 0, 0, 0, 0);
    } else {
        enableArray(a.colorOffset, 4, GL_SHORT, false, offsetof(DrawVertex, colorOffset));
    }
    if (a.aliasAlpha >= 0) {
        enableArray(a.aliasAlpha, 1, GL_FLOAT, false, offsetof(DrawVertex, alpha));
        constantAttrib(a.alpha, 1, 0, 0, 1);
    } else {
        enableArray(a.alpha, 1, GL_FLOAT, false, offsetof(DrawVertex, alpha));
    }
}

// Points the point program's attributes at the point layout.
void bindPointAttributes(const ShaderProgram::Attributes& a) {
    disableAllArrays();
    constexpr size_t stride = sizeof(PointVertex);
    // Three floats from centreX on take in centreX, centreY and side, which the struct keeps
    // adjacent.
    enableArray(a.pointCentre, 3, GL_FLOAT, false, offsetof(PointVertex, centreX), stride);
    enableArray(a.pointInverse, 4, GL_FLOAT, false, offsetof(PointVertex, inverse), stride);
    enableArray(a.pointTexOrigin, 4, GL_FLOAT, false, offsetof(PointVertex, texOrigin), stride);
    enableArray(a.pointTexDown, 2, GL_FLOAT, false, offsetof(PointVertex, texDown), stride);
    enableArray(a.premultiplied, 4, GL_UNSIGNED_BYTE, true, offsetof(PointVertex, premultiplied), stride);
}

}  // namespace

Renderer& Renderer::instance() {
    static Renderer r;
    return r;
}

// Needs a current GL context. A second call returns true at once; a failed one returns before any
// buffer exists and leaves initialized_ false, so draw does nothing.
bool Renderer::init() {
    if (initialized_) return true;
    ShaderProgram* program = ShaderProgram::defaultProgram();
    ShaderProgram* plain = ShaderProgram::plainProgram();
    if (program == nullptr || !program->valid() || plain == nullptr || !plain->valid()) {
        trace("Renderer: the default sprite program did not build");
        return false;
    }
    glGenBuffers(VERTEX_BUFFERS, vbos_);
    glGenBuffers(1, &ibo_);
    white_ = new Texture();
    const uint8_t white[4] = {255, 255, 255, 255};
    white_->uploadPremultipliedRgba(white, 1, 1);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // epoxy gives the version as ten times the major number plus the minor, so 32 is GL 3.2, where
    // sync objects became core.
    fences_ = epoxy_gl_version() >= 32 || epoxy_has_gl_extension("GL_ARB_sync");
    ShaderProgram* points = ShaderProgram::pointProgram();
    // With a limit of 0 no sprite passes as a point, since a point's side is at least 1.
    maxPointSide_ = 0;
    if (points != nullptr && points->valid()) {
        glEnable(GL_PROGRAM_POINT_SIZE);
        // Compatibility contexts give gl_PointCoord only with point sprites on; core ones
        // always do and refuse the switch (the error is dropped below).
        glEnable(GL_POINT_SPRITE);
        glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_UPPER_LEFT);
        float range[2] = {1, 1};
        glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, range);
        // Empties the whole error queue, so that a later checkError does not report what was
        // raised here.
        while (glGetError() != GL_NO_ERROR) {}
        // The smaller of the two limits wins: a GL that allows 64 pixels gives 24, one that allows
        // 10 gives 10.
        maxPointSide_ = std::min(PointSprites::MAX_SIDE, range[1]);
    }
    // Must be set before the warm-up, because warmUp and draw return at once while it is false.
    initialized_ = true;
    // Frames draw into the window or into offscreen targets (cameras' own pictures, a kept
    // picture), whose pixel formats differ.
    GLint viewport[4] = {};
    // The warm-up passes set a viewport of one pixel; the caller's is kept here and put back at
    // the end.
    glGetIntegerv(GL_VIEWPORT, viewport);
    warmUp(nullptr);
    {
        // The block ends the temporary target's life before the window's framebuffer is bound
        // again.
        Framebuffer offscreen;
        if (offscreen.ensureSize(1, 1)) warmUp(&offscreen);
    }
    Framebuffer::bindDefault();
    glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    return true;
}

// Needs the GL context still current. The capacities and indexQuads_ go back to 0 with the
// buffers, so a later init and draw allocate and fill new ones.
void Renderer::shutdown() {
    if (!initialized_) return;
    if (frameFence_ != nullptr) glDeleteSync(static_cast<GLsync>(frameFence_));
    frameFence_ = nullptr;
    glDeleteBuffers(VERTEX_BUFFERS, vbos_);
    glDeleteBuffers(1, &ibo_);
    for (int i = 0; i < VERTEX_BUFFERS; ++i) {
        vbos_[i] = 0;
        vboCapacity_[i] = 0;
    }
    ibo_ = 0;
    if (backdrop_ != 0) glDeleteTextures(1, &backdrop_);
    backdrop_ = 0;
    backdropW_ = backdropH_ = 0;
    delete white_;
    white_ = nullptr;
    indexQuads_ = 0;
    initialized_ = false;
}

// Valid only between init and shutdown; outside them white_ is null.
Texture& Renderer::whiteTexture() { return *white_; }

void Renderer::finish() {
    if (initialized_) glFinish();
}

// Lets the CPU run at most about one frame ahead of the GL: each call places a fence for this
// frame and then waits for the one before. Without fences it only flushes.
void Renderer::endFrame() {
    if (!initialized_) return;
    if (!fences_) {
        glFlush();
        return;
    }
    // The old fence is taken out before the new one replaces it. Its wait needs no flush flag,
    // since the flush at the end of its own frame already sent it.
    GLsync previous = static_cast<GLsync>(frameFence_);
    frameFence_ = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    glFlush();
    if (previous != nullptr) {
        // Bounded: a GL that never signals costs one second a frame, not a hang.
        glClientWaitSync(previous, 0, GLuint64(1000000000));
        glDeleteSync(previous);
    }
}

// Starts a pass; a null target means the window. t is an optional transform of six numbers in the
// order a, b, c, d, tx, ty, applied before the projection.
void Renderer::beginPass(Framebuffer* target, int vx, int vy, int vw, int vh, double viewW, double viewH,
                         const double* t) {
    if (target != nullptr) target->bind();
    else Framebuffer::bindDefault();
    glViewport(vx, vy, vw, vh);
    viewport_[0] = vx;
    viewport_[1] = vy;
    viewport_[2] = vw;
    viewport_[3] = vh;
    // The view size is a divisor in updateProjection and setClip, so zero or less becomes 1.
    viewW_ = viewW > 0 ? viewW : 1;
    viewH_ = viewH > 0 ? viewH : 1;
    // Offscreen targets are drawn upside down so that their textures, like uploaded images, hold
    // the top row at v = 0.
    offscreen_ = target != nullptr;
    // The scissor is global GL state, so a clip from the last pass would otherwise cut this one.
    clearClip();
    updateProjection(t);
}

// Holds for the draws that follow. The clip stays where it was, because setClip works in view
// units without this transform.
void Renderer::setTransform(const double* t) { updateProjection(t); }

void Renderer::updateProjection(const double* t) {
    // Orthographic with y down on screen (see offscreen_ above).
    double sx = 2.0 / viewW_, sy = offscreen_ ? 2.0 / viewH_ : -2.0 / viewH_;
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;
    if (t != nullptr) {
        a = t[0];
        b = t[1];
        c = t[2];
        d = t[3];
        tx = t[4];
        ty = t[5];
    }
    // Column-major mat4 of P * A.
    float* m = projection_;
    for (int i = 0; i < 16; ++i) m[i] = 0;
    m[0] = float(sx * a);
    m[1] = float(sy * b);
    m[4] = float(sx * c);
    m[5] = float(sy * d);
    m[10] = 1;
    // With a view 200 wide and no transform sx is 0.01, so x = 0 lands on -1 and x = 200 on 1.
    m[12] = float(sx * tx - 1);
    // With a view 100 high, y = 0 lands on 1 in the window and on -1 offscreen, and y = 100 on the
    // opposite edge.
    m[13] = float(sy * ty + (offscreen_ ? -1 : 1));
    m[15] = 1;
}

// Takes a rectangle in view units with y down and converts it to scissor pixels, which count from
// the bottom left. For a window viewport of 400x200 at the origin and a view of 200x100, the clip
// (10, 20, 50, 30) becomes glScissor(20, 100, 100, 60); offscreen it is (20, 40, 100, 60).
void Renderer::setClip(double x, double y, double w, double h) {
    double kx = viewport_[2] / viewW_, ky = viewport_[3] / viewH_;
    double left = viewport_[0] + x * kx, right = viewport_[0] + (x + w) * kx;
    double bottom, top;
    if (offscreen_) {
        bottom = viewport_[1] + y * ky;
        top = viewport_[1] + (y + h) * ky;
    } else {
        top = viewport_[1] + viewport_[3] - y * ky;
        bottom = viewport_[1] + viewport_[3] - (y + h) * ky;
    }
    // The edges are rounded rather than the size, so two clips that share an edge meet without a
    // gap or overlap.
    int gx = int(std::lround(left)), gy = int(std::lround(bottom));
    // glScissor rejects negative sizes; 0 is accepted and lets nothing through.
    int gw = std::max(0, int(std::lround(right)) - gx), gh = std::max(0, int(std::lround(top)) - gy);
    glEnable(GL_SCISSOR_TEST);
    glScissor(gx, gy, gw, gh);
    clipped_ = true;
}

void Renderer::clearClip() {
    glDisable(GL_SCISSOR_TEST);
    clipped_ = false;
}

// Clears the whole target, or just the clip when one is set, since glClear obeys the scissor but
// not the viewport. The colour is premultiplied: red at alpha 0.5 is written as (0.5, 0, 0, 0.5).
void Renderer::clear(FlxColor color) {
    float a = float(color.alphaFloat());
    glClearColor(float(color.redFloat()) * a, float(color.greenFloat()) * a, float(color.blueFloat()) * a, a);
    glClear(GL_COLOR_BUFFER_BIT);
}

// Uses the scissor to keep the clear inside the viewport. It ends with clipping off, so a clip set
// earlier has to be set again.
void Renderer::clearViewport(FlxColor color) {
    glEnable(GL_SCISSOR_TEST);
    glScissor(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
    float a = float(color.alphaFloat());
    glClearColor(float(color.redFloat()) * a, float(color.greenFloat()) * a, float(color.blueFloat()) * a, a);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    clipped_ = false;
}

// Sets the blend state for premultiplied sources. The defaults are normal drawing, source + target
// * (1 - source alpha), and each case changes only what differs.
void Renderer::applyBlend(BlendMode mode) {
    GLenum eq = GL_FUNC_ADD, src = GL_ONE, dst = GL_ONE_MINUS_SRC_ALPHA;
    // Coverage adds up as with normal drawing, so a camera's picture never gets holes from a
    // blend meant for colour; only ERASE and ALPHA are about coverage.
    GLenum srcAlpha = GL_ONE, dstAlpha = GL_ONE_MINUS_SRC_ALPHA;
    switch (mode) {
        case BlendMode::ADD:
            dst = GL_ONE;
            break;
        case BlendMode::MULTIPLY:
            // Together with the default target factor this is source * target + target * (1 -
            // alpha), so transparent parts leave the target alone; an opaque 0.5 over 0.8 gives
            // 0.4.
            src = GL_DST_COLOR;
            break;
        case BlendMode::SCREEN:
            dst = GL_ONE_MINUS_SRC_COLOR;
            break;
        case BlendMode::SUBTRACT:
            // Reverse subtract is target minus source; the plain equation would subtract the
            // target from the sprite.
            eq = GL_FUNC_REVERSE_SUBTRACT;
            dst = GL_ONE;
            break;
        case BlendMode::DARKEN:
            // GL_MIN and GL_MAX ignore the blend factors and compare the two colours as they are.
            eq = GL_MIN;
            dst = GL_ONE;
            break;
        case BlendMode::LIGHTEN:
            eq = GL_MAX;
            dst = GL_ONE;
            break;
        case BlendMode::ERASE:
            // Nothing of the sprite is added; colour and coverage both shrink by (1 - source
            // alpha).
            src = srcAlpha = GL_ZERO;
            break;
        case BlendMode::ALPHA:
            // The reverse of ERASE: the target is multiplied by the sprite's alpha, so it survives
            // only where the sprite is opaque.
            src = srcAlpha = GL_ZERO;
            dst = dstAlpha = GL_SRC_ALPHA;
            break;
        case BlendMode::INVERT:
            // An opaque white sprite over 0.3 gives 1 - 0.3 = 0.7.
            src = GL_ONE_MINUS_DST_COLOR;
            break;
        case BlendMode::DIFFERENCE:
        case BlendMode::HARDLIGHT:
        case BlendMode::OVERLAY:
            // The blend program composes with the backdrop itself.
            src = srcAlpha = GL_ONE;
            dst = dstAlpha = GL_ZERO;
            break;
        default:
            break;
    }
    // The alpha equation stays additive in every mode, so SUBTRACT, DARKEN and LIGHTEN change
    // colour without subtracting or comparing coverage.
    glBlendEquationSeparate(eq, GL_FUNC_ADD);
    glBlendFuncSeparate(src, dst, srcAlpha, dstAlpha);
}

namespace {

// The blend program's mode number, or -1 for modes drawn by the usual programs.
int blendProgramMode(BlendMode mode) {
    // These numbers go to the program's engine_BlendMode uniform, so they must agree with it.
    // Their order matters too: draw copies the backdrop for 2 and above.
    switch (mode) {
        case BlendMode::DARKEN:
            return 0;
        case BlendMode::INVERT:
            return 1;
        case BlendMode::DIFFERENCE:
            return 2;
        case BlendMode::HARDLIGHT:
            return 3;
        case BlendMode::OVERLAY:
            return 4;
        default:
            return -1;
    }
}

}  // namespace

// Copies the part of the target under a command into a texture, so that the blend program can read
// what it draws over. Returns false when the command covers no pixel of the viewport, and rect is
// then left as it was.
bool Renderer::copyBackdrop(const DrawList& list, const DrawCommand& cmd, float rect[4]) {
    // The command's quads' bounding box in target pixels.
    const auto& verts = list.vertices();
    const float* m = projection_;
    double minX = 1e30, minY = 1e30, maxX = -1e30, maxY = -1e30;
    size_t first = size_t(cmd.firstQuad) * 4, last = first + size_t(cmd.quadCount) * 4;
    for (size_t i = first; i < last && i < verts.size(); ++i) {
        // The projection is affine, so the result is already in device coordinates and needs no
        // divide by w.
        double nx = m[0] * verts[i].x + m[4] * verts[i].y + m[12];
        double ny = m[1] * verts[i].x + m[5] * verts[i].y + m[13];
        double px = viewport_[0] + (nx + 1) * 0.5 * viewport_[2];
        double py = viewport_[1] + (ny + 1) * 0.5 * viewport_[3];
        minX = std::min(minX, px);
        maxX = std::max(maxX, px);
        minY = std::min(minY, py);
        maxY = std::max(maxY, py);
    }
    // Rounds outward and then clamps to the viewport: a span from 10.3 to 20.1 becomes pixels 10
    // to 21, so partly covered edge pixels have a backdrop too.
    int x0 = std::max(viewport_[0], int(std::floor(minX)));
    int y0 = std::max(viewport_[1], int(std::floor(minY)));
    int x1 = std::min(viewport_[0] + viewport_[2], int(std::ceil(maxX)));
    int y1 = std::min(viewport_[1] + viewport_[3], int(std::ceil(maxY)));
    if (x1 <= x0 || y1 <= y0) return false;
    int w = x1 - x0, h = y1 - y0;
    // Works on unit 1, because unit 0 holds the sprite's texture.
    glActiveTexture(GL_TEXTURE1);
    if (backdrop_ == 0) {
        glGenTextures(1, &backdrop_);
        glBindTexture(GL_TEXTURE_2D, backdrop_);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    } else {
        glBindTexture(GL_TEXTURE_2D, backdrop_);
    }
    // The texture only grows, each side on its own, so small commands after a large one reuse it
    // without a new allocation.
    if (w > backdropW_ || h > backdropH_) {
        backdropW_ = std::max(w, backdropW_);
        backdropH_ = std::max(h, backdropH_);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, backdropW_, backdropH_, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    }
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, x0, y0, w, h);
    glActiveTexture(GL_TEXTURE0);
    // The copy's origin and one over the texture's full size, not the copied size, turn a target
    // pixel into a backdrop coordinate. With x0 = 40 and a texture 128 wide, pixel 72 lies at (72
    // - 40) / 128 = 0.25.
    rect[0] = float(x0);
    rect[1] = float(y0);
    rect[2] = 1.0f / float(backdropW_);
    rect[3] = 1.0f / float(backdropH_);
    return true;
}

bool Renderer::needsBlendProgram(BlendMode mode) { return blendProgramMode(mode) >= 0; }

// A point carries one premultiplied colour and goes through the point program, so offsets, colour
// swaps, special blends and a shader's own program rule it out. A shader without a program counts
// as none, as in draw.
bool Renderer::pointEligible(const DrawCommand& cmd) const {
    if (!pointSprites() || cmd.hasOffsets || cmd.colorSwap || blendProgramMode(cmd.blend) >= 0) return false;
    return cmd.shader == nullptr || cmd.shader->program() == nullptr;
}

// Splits the list into runs that one GL call each can draw, keeping the list's order so that
// overlaps come out the same. It tests sizes with projection_ and viewport_, so it must run again
// for each draw.
void Renderer::planRuns(const DrawList& list) {
    runs_.clear();
    points_.clear();
    spareQuads_.clear();
    const auto& verts = list.vertices();
    const auto& sprites = list.points();
    const auto& commands = list.commands();
    const uint32_t listQuads = uint32_t(list.quadCount());
    // Adds one quad (at index q) or the point just written to the runs.
    auto place = [this](uint32_t c, bool asPoint, uint32_t at) {
        // A run grows only with the same command, the same kind and the next index. If quads 0, 1
        // and 3 stay quads and quad 2 becomes a point, the runs are quads 0-1, point 0, quad 3.
        Run* last = runs_.empty() ? nullptr : &runs_.back();
        if (last != nullptr && last->command == c && last->points == asPoint && last->first + last->count == at)
            ++last->count;
        else runs_.push_back(Run{c, asPoint, at, 1});
    };
    PointVertex point;
    for (uint32_t c = 0; c < uint32_t(commands.size()); ++c) {
        const DrawCommand& cmd = commands[c];
        if (cmd.points) {
            // Sprite points the pass cannot draw as points become their quads, after the list's.
            const bool allowed = pointSprites();
            // For a command of sprite points, firstQuad and quadCount index the list's points, not
            // its quads.
            for (uint32_t i = cmd.firstQuad; i < cmd.firstQuad + cmd.quadCount; ++i) {
                if (allowed && PointSprites::fromSprite(sprites[i], projection_, viewport_, maxPointSide_, point)) {
                    points_.push_back(point);
                    place(c, true, uint32_t(points_.size() - 1));
                } else {
                    spareQuads_.resize(spareQuads_.size() + 4);
                    // The address is taken after the resize, which may have moved the storage.
                    PointSprites::toQuad(sprites[i], &spareQuads_[spareQuads_.size() - 4]);
                    // Spare quads are numbered on from the list's own: with 10 quads in the list
                    // the first spare is quad 10, which is where draw uploads it.
                    place(c, false, listQuads + uint32_t(spareQuads_.size() / 4 - 1));
                }
            }
            continue;
        }
        if (!pointEligible(cmd)) {
            // No quad here can become a point, so the whole command is one run without a test per
            // quad.
            runs_.push_back(Run{c, false, cmd.firstQuad, cmd.quadCount});
            continue;
        }
        for (uint32_t q = cmd.firstQuad; q < cmd.firstQuad + cmd.quadCount; ++q) {
            bool asPoint = PointSprites::fromQuad(&verts[size_t(q) * 4], projection_, viewport_, maxPointSide_, point);
            if (asPoint) points_.push_back(point);
            place(c, asPoint, asPoint ? uint32_t(points_.size() - 1) : q);
        }
    }
}

// Draws the list into the current pass. It leaves the blend mode at NORMAL and a clip set by
// setClip in force.
void Renderer::draw(const DrawList& list) {
    if (!initialized_ || list.empty()) return;
    planRuns(list);
    const auto& verts = list.vertices();
    size_t quads = verts.size() / 4 + spareQuads_.size() / 4;
    bool anyQuads = false;
    for (const Run& run : runs_) anyQuads = anyQuads || !run.points;
    auto take = [this](size_t bytes) {
        // Taking the buffers in turn avoids rewriting at once one that the GL may still be
        // reading. The chosen buffer stays bound, which the uploads below rely on.
        const int slot = nextVbo_;
        nextVbo_ = (nextVbo_ + 1) % VERTEX_BUFFERS;
        glBindBuffer(GL_ARRAY_BUFFER, vbos_[slot]);
        if (bytes > vboCapacity_[slot]) {
            // Leaves half as much again to spare, so a slowly growing list does not reallocate
            // each time: 1000 bytes reserve 1500.
            vboCapacity_[slot] = bytes + bytes / 2;
            glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vboCapacity_[slot]), nullptr, GL_STREAM_DRAW);
        }
        return vbos_[slot];
    };
    unsigned quadBuffer = 0;
    if (anyQuads) {
        const size_t listBytes = verts.size() * sizeof(DrawVertex);
        const size_t spareBytes = spareQuads_.size() * sizeof(DrawVertex);
        quadBuffer = take(listBytes + spareBytes);
        if (listBytes > 0) glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(listBytes), verts.data());
        if (spareBytes > 0)
            glBufferSubData(GL_ARRAY_BUFFER, GLintptr(listBytes), GLsizeiptr(spareBytes), spareQuads_.data());
    }
    unsigned pointBuffer = 0;
    if (!points_.empty()) {
        const size_t bytes = points_.size() * sizeof(PointVertex);
        pointBuffer = take(bytes);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), points_.data());
    }

    // Needed even when the indices are not refilled, since glDrawElements reads from the bound
    // index buffer.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo_);
    if (anyQuads && quads > indexQuads_) {
        // The indices depend only on the quad count, so they are kept between draws and made with
        // room to spare: 100 quads give 214.
        size_t n = quads + quads / 2 + 64;
        std::vector<uint32_t> idx(n * 6);
        for (size_t q = 0; q < n; ++q) {
            uint32_t v = uint32_t(q * 4);
            uint32_t* o = &idx[q * 6];
            // Two triangles share the diagonal from the first corner to the third; quad 1 gets 4,
            // 5, 6 and 4, 6, 7.
            o[0] = v;
            o[1] = v + 1;
            o[2] = v + 2;
            o[3] = v;
            o[4] = v + 2;
            o[5] = v + 3;
        }
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(idx.size() * sizeof(uint32_t)), idx.data(), GL_STATIC_DRAW);
        indexQuads_ = n;
    }

    glEnable(GL_BLEND);
    ShaderProgram* currentProgram = nullptr;
    FlxShader* currentShader = nullptr;
    bool currentPoints = false;
    // Matches no mode, so the first command drawn sets its blend.
    int currentBlend = -1;
    const DrawCommand* currentCommand = nullptr;
    ShaderProgram* commandProgram = nullptr;
    bool own = false;
    int special = -1;
    bool skipped = false;
    // Points may only spill out of the viewport, never out of what the pass may touch.
    bool pointScissor = false;
    for (const Run& run : runs_) {
        const DrawCommand& cmd = list.commands()[run.command];
        // A command may be split into several runs; its program, texture and blend are chosen
        // once, at the first.
        if (&cmd != currentCommand) {
            currentCommand = &cmd;
            commandProgram = nullptr;
            if (cmd.shader != nullptr) commandProgram = cmd.shader->program();
            own = commandProgram != nullptr;
            // A sprite shader of a mod decides the colour itself; the special modes then draw as
            // their fixed-blending approximation.
            special = own ? -1 : blendProgramMode(cmd.blend);
            float backdropRect[4] = {0, 0, 1, 1};
            // From mode 2 on the program needs the backdrop. When there is nothing visible to
            // copy, all the command's runs are skipped.
            skipped = special >= 2 && !copyBackdrop(list, cmd, backdropRect);
            if (skipped) continue;
            if (special >= 0) {
                ShaderProgram* bp = ShaderProgram::blendProgram();
                if (bp != nullptr && bp->valid()) commandProgram = bp;
                else special = -1;
            }
            // Reached with no program only if the command has no shader program and no usable
            // blend program, so those two take precedence over the colour swap.
            if (commandProgram == nullptr && cmd.colorSwap) {
                ShaderProgram* swap = ShaderProgram::colorSwapProgram();
                if (swap != nullptr && swap->valid()) commandProgram = swap;
            }
            if (commandProgram == nullptr)
                commandProgram = cmd.hasOffsets ? ShaderProgram::defaultProgram() : ShaderProgram::plainProgram();
            if (cmd.texture != nullptr) cmd.texture->bindWithFilter(cmd.smooth, 0);
            if (int(cmd.blend) != currentBlend) {
                applyBlend(cmd.blend);
                currentBlend = int(cmd.blend);
            }
            if (special >= 0) {
                // glUniform calls write to the program in use, so it must be current before its
                // uniforms are set.
                commandProgram->use();
                if (blendModeLocation_ < 0) {
                    blendModeLocation_ = commandProgram->uniformLocation("engine_BlendMode");
                    backdropLocation_ = commandProgram->uniformLocation("engine_Backdrop");
                    backdropRectLocation_ = commandProgram->uniformLocation("engine_BackdropRect");
                }
                glUniform1i(blendModeLocation_, special);
                glUniform1i(backdropLocation_, 1);
                glUniform4fv(backdropRectLocation_, 1, backdropRect);
                if (special >= 2) {
                    glActiveTexture(GL_TEXTURE1);
                    glBindTexture(GL_TEXTURE_2D, backdrop_);
                    glActiveTexture(GL_TEXTURE0);
                }
            }
        } else if (skipped) {
            continue;
        }
        // Point runs take the point program whatever the command chose for its quads.
        ShaderProgram* program = run.points ? ShaderProgram::pointProgram() : commandProgram;
        const ShaderProgram::StandardUniforms& u = program->standardUniforms();
        if (program != currentProgram || run.points != currentPoints) {
            program->use();
            // Must come before the attributes are bound, as they take their data from the buffer
            // bound at that time.
            glBindBuffer(GL_ARRAY_BUFFER, run.points ? pointBuffer : quadBuffer);
            if (run.points) bindPointAttributes(program->attributes());
            else bindAttributes(program->attributes());
            // The projection cannot change during a draw, and currentProgram starts null, so
            // setting it at each program switch is enough.
            if (u.matrix >= 0) glUniformMatrix4fv(u.matrix, 1, GL_FALSE, projection_);
            if (u.bitmap >= 0) glUniform1i(u.bitmap, 0);
            currentProgram = program;
            currentPoints = run.points;
            // A switch of program or layout makes a shader's uniforms be applied again, even if
            // the shader is the same.
            currentShader = nullptr;
        }
        int transformFlag = cmd.hasColorTransform ? 1 : 0;
        if (u.hasColorTransform >= 0) glUniform1i(u.hasColorTransform, transformFlag);
        if (u.aliasHasColorTransform >= 0) glUniform1i(u.aliasHasColorTransform, transformFlag);
        if (cmd.texture != nullptr && u.textureSize >= 0)
            glUniform2f(u.textureSize, float(cmd.texture->width()), float(cmd.texture->height()));
        if (own && cmd.shader != currentShader) {
            cmd.shader->applyUniforms(*program);
            // Makes unit 0 active again, whatever applyUniforms selected.
            glActiveTexture(GL_TEXTURE0);
        }
        currentShader = own ? cmd.shader : nullptr;
        if (run.points) {
            // A clip already set is left alone. Otherwise the viewport becomes the scissor once
            // and stays on for later quads, which GL clips to the viewport anyway.
            if (!pointScissor && !clipped_) {
                glEnable(GL_SCISSOR_TEST);
                glScissor(viewport_[0], viewport_[1], viewport_[2], viewport_[3]);
                pointScissor = true;
            }
            glDrawArrays(GL_POINTS, GLint(run.first), GLsizei(run.count));
            stats_.points += run.count;
        } else {
            // The last argument is a byte offset into the index buffer: quad 3 starts at 3 * 6 * 4
            // = 72.
            glDrawElements(GL_TRIANGLES, GLsizei(run.count * 6), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(size_t(run.first) * 6 * sizeof(uint32_t)));
        }
        ++stats_.drawCalls;
        stats_.quads += run.count;
    }
    // Switched off only if it was switched on here.
    if (pointScissor) glDisable(GL_SCISSOR_TEST);
    applyBlend(BlendMode::NORMAL);
}

// Draws each listed use once, invisibly, so that work a GL puts off until first use happens during
// init. It changes the bound target and viewport, which init puts back.
void Renderer::warmUp(Framebuffer* target) {
    if (!initialized_) return;
    // The ways the engine's own screens draw. Each is warmed in both filterings, on a texture
    // whose sides are powers of two and on one whose sides are not; mixed sides, the other blend
    // modes and mods' own shaders meet their first use on the frame.
    enum class Path { PLAIN, POINT, OFFSETS, COLOR_SWAP };
    struct Use {
        Path path;
        BlendMode blend;
        // Also into offscreen targets: cameras drawing a picture of their own, which a screen
        // fades or turns as a whole.
        bool offscreen;
    };
    static constexpr Use USES[] = {
        {Path::PLAIN, BlendMode::NORMAL, true},      {Path::POINT, BlendMode::NORMAL, true},
        {Path::COLOR_SWAP, BlendMode::NORMAL, true}, {Path::OFFSETS, BlendMode::NORMAL, false},
        {Path::PLAIN, BlendMode::ADD, false},
    };
    // Large enough for the 3x3 texture; the 1x1 one reads just its first four bytes.
    const uint8_t clear[3 * 3 * 4] = {};
    Texture powerOfTwo, other;
    powerOfTwo.uploadPremultipliedRgba(clear, 1, 1);
    other.uploadPremultipliedRgba(clear, 3, 3);
    // The one pixel the pass covers is left as it was: every sprite is transparent (its texels
    // and its colour), and the blend modes above then add nothing.
    DrawList list;
    for (const Use& use : USES) {
        if (target != nullptr && !use.offscreen) continue;
        for (Texture* texture : {&powerOfTwo, &other}) {
            for (bool smooth : {false, true}) {
                if (use.path == Path::POINT) {
                    SpritePoint* p = list.addPoint(texture, smooth, use.blend, false);
                    *p = SpritePoint{0.5f, 0.5f, {1, 0}, {0, 1}, {0, 0, 1, 0}, {0, 1}, {0, 0, 0, 0}};
                    continue;
                }
                const bool offsets = use.path == Path::OFFSETS;
                DrawVertex* v =
                    list.addQuad(texture, smooth, use.blend, nullptr, offsets, offsets, use.path == Path::COLOR_SWAP);
                // Wider than a sprite point may be, so that it goes as a quad.
                const float xs[4] = {-32, 33, 33, -32}, ys[4] = {-32, -32, 33, 33};
                // Corners go top-left, top-right, bottom-right, bottom-left, as fromQuad expects.
                // At one pixel a unit the quad is 65 wide, and the point's square would be 66,
                // above the limit of 24.
                for (int i = 0; i < 4; ++i) {
                    v[i].x = xs[i];
                    v[i].y = ys[i];
                    v[i].u = i == 1 || i == 2 ? 1.0f : 0.0f;
                    v[i].v = i >= 2 ? 1.0f : 0.0f;
                }
            }
        }
    }
    beginPass(target, 0, 0, 1, 1, 1, 1);
    // Keeps the warm-up out of the draw counts.
    const Stats kept = stats_;
    // The list refers to the two local textures, so it has to be drawn before this function
    // returns.
    draw(list);
    stats_ = kept;
    // A GL that compiles when the commands are handed over does it now rather than in a frame.
    glFinish();
}

// Reads a window rectangle whose x and y count from the bottom left, and waits for pending drawing
// to finish. The window's framebuffer stays bound afterwards.
void Renderer::readWindowPixels(int x, int y, int w, int h, std::vector<uint32_t>& out) {
    out.resize(size_t(w) * size_t(h));
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    Framebuffer::bindDefault();
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    for (int row = 0; row < h; ++row) {
        // GL returns the bottom row first, so rows are taken from the end and out starts with the
        // top one.
        const uint8_t* src = rgba.data() + size_t(h - 1 - row) * size_t(w) * 4;
        for (int col = 0; col < w; ++col) {
            const uint8_t* p = src + col * 4;
            // Packs as ARGB: the bytes 11, 22, 33, FF become 0xFF112233.
            out[size_t(row) * size_t(w) + size_t(col)] =
                (uint32_t(p[3]) << 24) | (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | uint32_t(p[2]);
        }
    }
}

// Reports the first pending error by its decimal code, so GL_INVALID_OPERATION appears as 1282,
// and drops the rest so that the next check starts from an empty queue.
bool Renderer::checkError(const char* where) {
    GLenum first = glGetError();
    if (first == GL_NO_ERROR) return false;
    while (glGetError() != GL_NO_ERROR) {}
    trace(std::string("GL error ") + std::to_string(first) + " at " + where);
    return true;
}
