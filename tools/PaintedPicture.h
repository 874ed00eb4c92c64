#pragma once
// The painted picture the README's pictures lie on, and one bubble composed
// onto it as the view composes it.
#include "Bildkern2.h"
#include "TBubble.h"
#include "TBubbleLook.h"
#include "TDynaArray.h"
#include "ViewComposer.h"

#include <QImage>
#include <QString>

#include <cstdlib>
#include <cstring>
#include <vector>

// A sky over a meadow, in soft steps: something for the bubble to lie on.
inline TDib PaintedPicture(int width, int height)
{
    TDib dib = newdib(width, height, 24, nullptr, 0);
    for (int row = 0; row < height; ++row)
        for (int x = 0; x < width; ++x) {
            const int y = height - 1 - row; // the picture's rows run bottom up
            const bool meadow = y > height * 3 / 4 + (x % 97) / 20;
            const int r = meadow ? 90 + y % 23 : 150 + y * 60 / height;
            const int g = meadow ? 150 + (x * 7 + y) % 31 : 190 + y * 40 / height;
            const int b = meadow ? 70 : 235;
            setpixel(dib, x, row, b | (g << 8) | (r << 16));
        }
    return dib;
}

// The bubble (Place's box and tip) with its text and look on the picture,
// composed with the options and written to File; false when it cannot be.
inline bool WriteBubblePicture(const TDib& Picture, const TViewOptions& Options, TBubble Place, const char* Text,
                               const TBubbleLook& Look, const QString& File)
{
    TBubble* current = nullptr;
    TDynaArray bubbles(sizeof(TBubble), reinterpret_cast<void**>(&current));
    auto* bubble = static_cast<TBubble*>(bubbles.Add());
    char* text = static_cast<char*>(std::malloc(std::strlen(Text) + 1));
    std::strcpy(text, Text);
    Place.Text = text;
    *bubble = Place;
    const std::vector<TBubbleLook> looks{Look};
    TCanvasState canvas;
    TViewCaches caches;
    QImage view;
    SizeViewBuffer(view, ViewSizeFor(Picture, Options.Zoom));
    ComposeView(view, Picture, bubbles, Options, canvas, caches, looks);
    std::free(text);
    return view.save(File);
}
