#pragma once

class QWidget;

// Our status bars are plain widgets that paint their own panels; this makes assistive
// technology see them as status bars, so a screen reader's "read the status bar" finds them.
// Call it in the widget's constructor, before anything asks for its accessible interface.
void presentAsStatusBar(QWidget *widget);
