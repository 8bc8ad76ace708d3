#pragma once

#include "media/ExitOrContinueDialog.h"

// Tells that the network was too bad to measure; the student leaves or goes on to the camera.
class NetErrorWidget : public ExitOrContinueDialog
{
    Q_OBJECT

public:
    explicit NetErrorWidget(QWidget *parent = nullptr);
};
