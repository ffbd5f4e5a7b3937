#pragma once

#include "ui/Controls/ControlWidget.h"

#include <QGroupBox>

namespace ui {

// A frame around a group of controls; its caption may be empty.
class GroupBox : public ControlWidget<QGroupBox> {
public:
    GroupBox() { setFocusPolicy(Qt::NoFocus); }

    QString Text() const override { return title(); }
    void SetText(const QString& caption) override { setTitle(caption); }
};

}  // namespace ui
