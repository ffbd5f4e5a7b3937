// Focus, keys, validation and format of the three parameter fields.
#include "ui/Window1.h"

void Window1::EditField1_GotFocus() {}
void Window1::EditField1_LostFocus() {}
bool Window1::EditField1_KeyDown(const QString& /*key*/) { return false; }

void Window1::EditField2_GotFocus() {}
void Window1::EditField2_LostFocus() {}
bool Window1::EditField2_KeyDown(const QString& /*key*/) { return false; }

void Window1::EditField3_GotFocus() {}
void Window1::EditField3_LostFocus() {}
bool Window1::EditField3_KeyDown(const QString& /*key*/) { return false; }
