#pragma once
// A measuring aid of the start-up benchmark (bench/startup): with the
// environment variable PLAUDERWOLKE_FIRST_FRAME set, a program writes one line
// "first frame <processor microseconds>" to standard output after the first
// frame painted once its start work is done, and quits. Without the variable
// nothing happens. The benchmark's hello world uses it in the same way.
class QWidget;

// Whether PLAUDERWOLKE_FIRST_FRAME is set.
bool FirstFrameWanted();

// To be called when the start work is done (from the message loop): the next
// paint of View is the first frame. View is repainted should it have been
// painted already; the line is written once that paint has reached the
// window, then the application quits.
void ReportFirstFrame(QWidget* View);
