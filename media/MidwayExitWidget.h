#pragma once

#include "media/ExitOrContinueDialog.h"

// Asks whether to leave the device check midway.
class MidwayExitWidget : public ExitOrContinueDialog
{
    Q_OBJECT

public:
    explicit MidwayExitWidget(QWidget *parent = nullptr);
};
