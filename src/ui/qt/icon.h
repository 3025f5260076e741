#pragma once
#include <QIcon>
#include <QImage>

// The window's icon: 32 x 32 pixels on a palette of 16 colours.
QImage PlorvaneIconImage();
QIcon PlorvaneIcon();
