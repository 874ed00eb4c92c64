#pragma once
// Why a picture could not be opened, told to the user.
#include "Bildkern2.h"

#include <QString>

// The reason, in German, for an open that gave no picture, as the image
// library named it (OpenDibLastError). One sentence; empty for None.
QString OpenFailureReason(const TOpenDibError& Error);

// The second line of the message of a failed open: the file's name and the
// reason ("„/home/anna/urlaub.png“: Die Datei gibt es nicht."), or the reason
// alone where no file was read (FileName empty: a pasted picture).
QString OpenFailureDetail(const QString& FileName, const TOpenDibError& Error);
