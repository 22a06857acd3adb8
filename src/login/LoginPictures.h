#pragma once

#include <QPixmap>

// The login window's pictures, drawn rather than shipped as files.
namespace LoginPictures {
QPixmap whiteBackground(QSize size);
QPixmap padlock(QSize size); // a combination padlock
}
