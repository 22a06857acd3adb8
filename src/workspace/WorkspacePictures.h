#pragma once

#include <QPixmap>

// The main window's pictures, drawn rather than shipped as files. Each is drawn for the size asked, which is
// the size of the control that shows it.
namespace WorkspacePictures {
QPixmap nfeBanner(QSize size); // 565x73: the NF-e emblem and "Comunicação NF-e" on a light blue band
QPixmap saveXml(QSize size); // 45x45: a disk saving an XML document
QPixmap danfe(QSize size); // 45x45 and 16x16: a printed sheet with a bar code, the note's DANFE
QPixmap closePanel(QSize size); // 41x41: a red round close button
QPixmap refresh(QSize size); // the glyph of the small refresh button (23x22)
QPixmap menuPortal(QSize size); // 16x16: a globe, the national portal
QPixmap menuDetails(QSize size); // 16x16: a sheet with a magnifier, the note's details
}
