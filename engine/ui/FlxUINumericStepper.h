#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Dynamic.h"
#include "ui/FlxUIButton.h"
#include "ui/FlxUIGroup.h"
#include "ui/FlxUIInputText.h"

// A number with a field to type it in and buttons to step it up and down, kept within its
// bounds and rounded to its decimals. A change made by the user (a button, or a number typed
// in the field) raises "change_numeric_stepper"; a value set from code raises nothing.
class FlxUINumericStepper : public FlxUIGroup {
public:
    static constexpr const char* CHANGE_EVENT = "change_numeric_stepper";
    static constexpr int STACK_VERTICAL = 0;
    static constexpr int STACK_HORIZONTAL = 1;

    FlxUINumericStepper(double x = 0, double y = 0, double stepSize = 1, double defaultValue = 0, double min = -999,
                        double max = 999, int decimals = 0, int stack = STACK_HORIZONTAL,
                        std::shared_ptr<FlxUIInputText> textField = nullptr,
                        std::shared_ptr<FlxUIButton> buttonPlus = nullptr,
                        std::shared_ptr<FlxUIButton> buttonMinus = nullptr, bool isPercent = false);

    double stepSize = 1;
    double min = -999;
    double max = 999;
    int decimals = 0;
    // Shown as a percentage (value 0.5 reads "50%"); typed numbers are percentages too.
    bool isPercent = false;
    std::vector<Dynamic> params;
    std::shared_ptr<FlxUIInputText> text_field;
    std::shared_ptr<FlxUIButton> button_plus;
    std::shared_ptr<FlxUIButton> button_minus;

    double value() const { return value_; }
    // Kept within min..max and rounded to the decimals; shows the value; raises nothing.
    void setValue(double v);
    void setMin(double v);
    void setMax(double v);

    void update(double elapsed) override;
    void destroy() override;

private:
    double settle(double v) const;
    std::string shown() const;
    void step(double amount);
    void changed();
    // The field's edits come back here as events of the screen would.
    void onFieldEdited();

    double value_ = 0;
    bool fieldHadFocus_ = false;
};
