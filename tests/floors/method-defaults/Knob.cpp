#include "Knob.h"

// Registered without the default of `speed`: the checker must report it.
REFLECT_CLASS(Knob, "Knob").method(REFLECTED(Knob::turn));
