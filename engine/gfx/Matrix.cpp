#include "gfx/Matrix.h"

#include "core/ClassBuilder.h"

// Reached by name as the atlas symbols' shared scratch matrix; its six entries are all a script
// can read or write.
REFLECT_CLASS(Matrix, "openfl.geom.Matrix")
    .field(REFLECTED(Matrix::a))
    .field(REFLECTED(Matrix::b))
    .field(REFLECTED(Matrix::c))
    .field(REFLECTED(Matrix::d))
    .field(REFLECTED(Matrix::tx))
    .field(REFLECTED(Matrix::ty));
