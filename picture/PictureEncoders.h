#pragma once
// The encoders that saving uses for PNG and WebP instead of Qt's writers:
// libspng and libwebp, set for speed (the settings and their measurements
// are in the design notes). Internal to the picture writer.
#include <QImage>
#include <QIODevice>
#include <QString>

class TProgress;
struct TPngChunk;

// How an encoding ended.
enum class TEncodeResult {
    Written,
    Failed,    // Reason says why (unless the device failed, which says it itself)
    Stopped,   // the progress asked to stop
};

// The settings of the PNG encoder: zlib's level and libspng's filter choice.
struct TPngSettings {
    int Level;
    int Filters;
};
TPngSettings DefaultPngSettings();

// Writes the image as an 8-bit RGB PNG (RGBA when it has an alpha channel);
// Mono and Indexed8 images as palette PNGs of 1 and 8 bits. Extra, when not
// null, is written right after the header chunk.
TEncodeResult EncodePng(const QImage& image, QIODevice& device, TProgress* progress, QString& reason,
                        TPngSettings settings = DefaultPngSettings(), const TPngChunk* extra = nullptr);

// The settings of the WebP encoder: lossy, at a quality and a method
// (libwebp's speed against size, 0 fastest).
struct TWebpSettings {
    float Quality;
    int Method;
};
TWebpSettings DefaultWebpSettings();

// Writes the image as a lossy WebP (with alpha when it has an alpha channel).
TEncodeResult EncodeWebp(const QImage& image, QIODevice& device, TProgress* progress, QString& reason,
                         TWebpSettings settings = DefaultWebpSettings());
