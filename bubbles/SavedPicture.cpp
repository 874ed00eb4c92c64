/*
 * Composes the picture with its bubbles at 100 % into a new image for saving. The options, canvas
 * state and caches are copied first, so composing leaves the view's own untouched; a buffer too
 * large to allocate is rethrown with the picture's size.
 */
#include "SavedPicture.h"

#include "TDynaArray.h"

#include <QString>

QImage ComposePictureForSaving(const TDib& Picture, const TDynaArray& Bubbles, const TViewOptions& Options,
                               const TCanvasState& Canvas, const TViewCaches& Caches,
                               std::span<const TBubbleLook> Looks)
{
    TViewOptions atFullSize = Options;
    atFullSize.Zoom = 100;
    atFullSize.ShowOverflow = false; // the marks are the screen's alone
    TCanvasState canvas = Canvas;
    TViewCaches caches = Caches;
    const TViewSize size = ViewSizeFor(Picture, atFullSize.Zoom);
    QImage composed;
    try {
        SizeViewBuffer(composed, size);
    } catch (const TBufferSizeError&) {
        throw TBufferSizeError(QStringLiteral("Nicht genügend Speicher, um das Bild mit seinen Blasen in %1 × %2 "
                                              "Pixeln zusammenzusetzen.")
                                   .arg(size.Width)
                                   .arg(size.Height)
                                   .toStdString());
    }
    // Origin (0, 0) places the buffer at the view's top left corner, so the buffer, sized for the
    // whole view, covers it all.
    ComposeViewRegion(composed, QPoint(0, 0), Picture, Bubbles, atFullSize, canvas, caches, Looks);
    return composed;
}
