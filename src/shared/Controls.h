#pragma once

#include <QString>

// What code outside the window may do with one of its controls: the caption
// or text, the enabled state, the help tag, and a radio button's value.
class Control {
public:
    virtual ~Control() = default;
    virtual QString Text() const = 0;
    virtual void SetText(const QString& text) = 0;
    virtual bool Enabled() const = 0;
    virtual void SetEnabled(bool enabled) = 0;
    virtual QString HelpTag() const = 0;
    virtual void SetHelpTag(const QString& tag) = 0;
    virtual bool Value() const { return false; }
    virtual void SetValue(bool) {}
};
