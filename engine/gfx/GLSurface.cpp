/*
 * Asks EGL first and falls back to GLX, since either can own the current context. The outputs are
 * written only once both dimensions are known to be positive.
 */
#include "gfx/GLSurface.h"

// Kept apart from the other GL code: the GLX header brings Xlib's macros with it.
#include <epoxy/egl.h>
#include <epoxy/glx.h>

bool GLSurface::size(int& width, int& height) {
    if (epoxy_has_egl() && eglGetCurrentContext() != EGL_NO_CONTEXT) {
        EGLDisplay display = eglGetCurrentDisplay();
        EGLSurface surface = eglGetCurrentSurface(EGL_DRAW);
        EGLint w = 0, h = 0;
        if (surface == EGL_NO_SURFACE || !eglQuerySurface(display, surface, EGL_WIDTH, &w) ||
            !eglQuerySurface(display, surface, EGL_HEIGHT, &h) || w <= 0 || h <= 0)
            return false;
        width = w;
        height = h;
        return true;
    }
    if (glXGetCurrentContext() == nullptr) return false;
    Display* display = glXGetCurrentDisplay();
    GLXDrawable drawable = glXGetCurrentDrawable();
    if (display == nullptr || drawable == 0) return false;
    // glXQueryDrawable() returns no status, so the zeros set here are what reveals a query that
    // wrote nothing.
    unsigned int w = 0, h = 0;
    glXQueryDrawable(display, drawable, GLX_WIDTH, &w);
    glXQueryDrawable(display, drawable, GLX_HEIGHT, &h);
    if (w == 0 || h == 0) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}
