// What the upgrader's two dialogs share: icon 101 (also the tray's), the window title of the
// command line as caption, the dialog font "宋体" 9, and showing centred on the screen and topmost.
#pragma once

#include <QFont>
#include <QIcon>

#include <string>

class QDialog;
class QWidget;

namespace upgrader {

QIcon UpdaterIcon();

QFont DialogFont();

// Icon, caption, font and the topmost flag, with a minimise button when asked.
void FrameDialog(QDialog& dialog, const std::string& title, bool minimisable);

// Shows the widget at the middle of its screen, above other windows.
void ShowCentred(QWidget& widget);

}  // namespace upgrader
