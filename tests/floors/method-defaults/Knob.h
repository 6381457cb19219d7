/*
 * Declares one method, whose second parameter has a default.
 */
#pragma once

class Knob {
public:
    void turn(int steps, double speed = 1);
};
