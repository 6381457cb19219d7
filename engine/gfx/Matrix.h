/*
 * Builds and applies 2D affine transforms in plain doubles. The mutating methods change the matrix
 * in place and return it, so calls chain in the order in which they act on a point.
 */
#pragma once

#include <cmath>

// A 2D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Matrix {
    double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    constexpr Matrix() = default;
    constexpr Matrix(double pa, double pb, double pc, double pd, double ptx, double pty)
        : a(pa), b(pb), c(pc), d(pd), tx(ptx), ty(pty) {}

    Matrix& identity() {
        *this = Matrix();
        return *this;
    }
    // Moves the result, so earlier steps do not scale or turn the shift: only tx and ty change.
    Matrix& translate(double dx, double dy) {
        tx += dx;
        ty += dy;
        return *this;
    }
    // Acts after what is already there, so the translation is scaled too: translate(10, 0) then
    // scale(2, 1) leaves tx = 20, while the reverse order leaves 10.
    Matrix& scale(double sx, double sy) {
        a *= sx;
        b *= sy;
        c *= sx;
        d *= sy;
        tx *= sx;
        ty *= sy;
        return *this;
    }
    // Rotation by radians, applied after the current transform.
    Matrix& rotate(double radians) { return rotateWith(std::cos(radians), std::sin(radians)); }
    Matrix& rotateWith(double cosA, double sinA) {
        // All six results are worked out before any entry is written, because both of a pair's
        // results need both of its old values.
        double na = a * cosA - b * sinA, nb = a * sinA + b * cosA;
        double nc = c * cosA - d * sinA, nd = c * sinA + d * cosA;
        double ntx = tx * cosA - ty * sinA, nty = tx * sinA + ty * cosA;
        a = na;
        b = nb;
        c = nc;
        d = nd;
        tx = ntx;
        ty = nty;
        return *this;
    }
    // this = this followed by m.
    Matrix& concat(const Matrix& m) {
        // m is read in full before the first write, so a matrix may be concatenated with itself.
        double na = a * m.a + b * m.c, nb = a * m.b + b * m.d;
        double nc = c * m.a + d * m.c, nd = c * m.b + d * m.d;
        double ntx = tx * m.a + ty * m.c + m.tx, nty = tx * m.b + ty * m.d + m.ty;
        a = na;
        b = nb;
        c = nc;
        d = nd;
        tx = ntx;
        ty = nty;
        return *this;
    }
    double transformX(double x, double y) const { return a * x + c * y + tx; }
    double transformY(double x, double y) const { return b * x + d * y + ty; }
    Matrix inverted() const {
        double det = a * d - b * c;
        // A matrix that flattens the plane has no inverse; this returns zero linear entries and
        // the negated shift instead of dividing by zero.
        if (det == 0) return Matrix(0, 0, 0, 0, -tx, -ty);
        double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
        return Matrix(ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty));
    }
};
