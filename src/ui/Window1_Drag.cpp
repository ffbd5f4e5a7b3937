// Adjusting the parameters by dragging the mouse over their fields.
//
// A press in a field starts the field's timer; at each tick the value moves
// one step up or down if the pointer moved up or down since the tick before,
// however far it moved. The steps follow a grid per parameter, and the value
// stops at the parameter's range. The pointer's position comes from the
// field's own mouse events: the field keeps the mouse from the press to the
// release, so those follow the pointer wherever it goes.
#include "platform/NumberText.h"
#include "shared/Math.h"
#include "ui/Window1.h"

#include <cstdint>
#include <optional>

namespace {

using Step = std::optional<QString>;

// The greatest multiple of the step below v, or the least one above it: a
// value on the grid moves one step, a value off it goes to the nearest grid
// point in the direction of the drag.
QString gridDown(std::int32_t step, double v) {
    const std::int32_t n = Math::RoundToNumber(step, static_cast<std::int32_t>(v));
    return QString::number(n < v ? n : n - step);
}

QString gridUp(std::int32_t step, double v) {
    const std::int32_t n = Math::RoundToNumber(step, static_cast<std::int32_t>(v));
    return QString::number(v < n ? n : n + step);
}

// Each table is searched from the top; the first row that holds gives the
// new text, and where none holds the text stays as it is.

// Time factor: whole percents up to 100, multiples of 25 above.
Step timeFactorDown(double v) {
    if (26 <= v && v <= 100.9999) return gridDown(1, v);
    if (101 <= v && v <= 2000) return gridDown(25, v);
    if (v < 26) return QString("25");
    if (v > 2000) return QString("2000");
    return std::nullopt;
}

Step timeFactorUp(double v) {
    if (25 <= v && v <= 99.99999) return gridUp(1, v);
    if (100 <= v && v <= 1975) return gridUp(25, v);
    if (v < 25) return QString("25");
    if (v > 1975) return QString("2000");
    return std::nullopt;
}

// Cycle length: multiples of 10.
Step cycleLengthDown(double v) {
    if (30 <= v && v <= 2000) return gridDown(10, v);
    if (v < 30) return QString("20");
    if (v > 2000) return QString("2000");
    return std::nullopt;
}

Step cycleLengthUp(double v) {
    if (20 <= v && v <= 1990) return gridUp(10, v);
    if (v < 20) return QString("20");
    if (v > 1990) return QString("2000");
    return std::nullopt;
}

// Transposition: whole semitones; at -24 and 24 the text is left alone.
Step transposeDown(double v) {
    if (-23 <= v && v <= 24) return platform::NumberToText(v - 1);
    if (v < -24) return QString("-24");
    if (v > 24) return QString("24");
    return std::nullopt;
}

Step transposeUp(double v) {
    if (-24 <= v && v <= 23) return platform::NumberToText(v + 1);
    if (v < -24) return QString("-24");
    if (v > 24) return QString("24");
    return std::nullopt;
}

void applyStep(ui::EditField& field, Step (*table)(double)) {
    if (const Step text = table(platform::TextToNumber(field.Text()))) field.SetText(*text);
}

bool pressDrag(Window1& window, ui::EditField& field, platform::Timer& timer) {
    window.MouseY = field.PointerGlobalPosition().y();
    window.LastMouseY = window.MouseY;
    timer.SetMode(platform::Timer::kModeMultiple);
    field.GiveFocus(Qt::MouseFocusReason);
    return true;  // so that the field gets the release too
}

void tickDrag(Window1& window, ui::EditField& field, platform::Timer& timer, Step (*down)(double),
              Step (*up)(double)) {
    // A release the field never got (it went to a dialog opened during the
    // drag, or the pointer was outside every window of ours) ends the drag
    // as the field's own would: no pointer moving later with no button down
    // may change the value.
    field.SettlePresses();
    // A command started from the keyboard during the drag disables the
    // field, which then forgets its press and loses the focus, and a field
    // the focus left during the drag (Return, Tab, a shortcut) has shown its
    // displayed form, which a further step would turn back into a bare
    // number. Either ends the drag here, rather than write into a field that
    // is no longer edited.
    if (!field.PressHeld() || !field.HasFocusNow()) {
        timer.SetMode(platform::Timer::kModeOff);
        return;
    }
    window.MouseY = field.PointerGlobalPosition().y();
    // Screen positions grow downwards: a larger position is a move down.
    if (window.LastMouseY < window.MouseY) applyStep(field, down);
    if (window.MouseY < window.LastMouseY) applyStep(field, up);
    field.SetSelStart(static_cast<int>(field.Text().size()));
    window.LastMouseY = window.MouseY;
}

}  // namespace

bool Window1::EditField1_MouseDown(int /*x*/, int /*y*/) { return pressDrag(*this, EditField1(), Timer_MouseY1); }
void Window1::EditField1_MouseUp(int /*x*/, int /*y*/) { Timer_MouseY1.SetMode(platform::Timer::kModeOff); }
bool Window1::EditField2_MouseDown(int /*x*/, int /*y*/) { return pressDrag(*this, EditField2(), Timer_MouseY2); }
void Window1::EditField2_MouseUp(int /*x*/, int /*y*/) { Timer_MouseY2.SetMode(platform::Timer::kModeOff); }
bool Window1::EditField3_MouseDown(int /*x*/, int /*y*/) { return pressDrag(*this, EditField3(), Timer_MouseY3); }
void Window1::EditField3_MouseUp(int /*x*/, int /*y*/) { Timer_MouseY3.SetMode(platform::Timer::kModeOff); }

void Window1::Timer_MouseY1_Action() { tickDrag(*this, EditField1(), Timer_MouseY1, timeFactorDown, timeFactorUp); }
void Window1::Timer_MouseY2_Action() { tickDrag(*this, EditField2(), Timer_MouseY2, cycleLengthDown, cycleLengthUp); }
void Window1::Timer_MouseY3_Action() { tickDrag(*this, EditField3(), Timer_MouseY3, transposeDown, transposeUp); }
