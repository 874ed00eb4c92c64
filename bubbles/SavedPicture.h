#pragma once
// The picture as it is saved: at its own size, with every bubble drawn as the
// view draws it at 100 %.
#include "TDib.h"
#include "ViewComposer.h"

#include <QImage>

#include <span>

class TDynaArray;

// Composes the view at 100 % for the rectangle that is the whole picture.
// Canvas is the view's canvas state; its pen is copied, so the view keeps its
// own. The view's caches are used through a copy of Caches, so the view's
// record of its last frame stays as it was. Throws TBufferSizeError, with a
// German message for the user that names the size, when a buffer of the
// picture's size cannot be had. The list's cursor stays as it was. Looks:
// one look per bubble, as for ComposeViewRegion.
QImage ComposePictureForSaving(const TDib& Picture, const TDynaArray& Bubbles, const TViewOptions& Options,
                               const TCanvasState& Canvas, const TViewCaches& Caches,
                               std::span<const TBubbleLook> Looks = {});
