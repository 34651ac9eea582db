#pragma once
// The log viewer's icon (a page of log lines under a magnifying glass).
#include <QIcon>
#include <QPixmap>

namespace vyd::logviewer {

QPixmap ProgramPixmap(int size);
QIcon ProgramIcon();

}  // namespace vyd::logviewer
