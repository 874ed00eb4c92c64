#pragma once
// The encoders that saving uses instead of Qt's writers: libspng, libwebp
// and libjpeg-turbo, set for speed (the settings and their measurements are
// in the design notes), and BMP and TIFF written here. Each tells the progress of the
// rows it has done. Internal to the picture writer.
#include <QImage>
#include <QIODevice>
#include <QString>

#include <optional>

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
// For photos: level 1, the "up" filter on every row.
TPngSettings DefaultPngSettings();
// For flat artwork (screenshots, drawings): level 4, no filter.
TPngSettings FlatPngSettings();
// The settings for the picture's content: flat artwork's when most
// neighbouring pixels are equal, else the photos'.
TPngSettings PngSettingsFor(const QImage& image);

// Writes the image as an 8-bit RGB PNG (RGBA when it has an alpha channel),
// with the settings given, or else those for its content; Mono and Indexed8
// images as palette PNGs of 1 and 8 bits. Extra, when not null, is written
// right after the header chunk.
TEncodeResult EncodePng(const QImage& image, QIODevice& device, TProgress* progress, QString& reason,
                        std::optional<TPngSettings> settings = std::nullopt, const TPngChunk* extra = nullptr);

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

// Writes the image as a baseline JPEG at the quality (0 to 100), row by row;
// transparency is not kept.
TEncodeResult EncodeJpeg(const QImage& image, QIODevice& device, TProgress* progress, QString& reason, int quality);

// Writes the image as an uncompressed 24-bit BMP, row by row; transparency is
// not kept.
TEncodeResult EncodeBmp(const QImage& image, QIODevice& device, TProgress* progress, QString& reason);

// Writes the image as an uncompressed baseline TIFF (RGB, RGBA when it has
// an alpha channel), row by row.
TEncodeResult EncodeTiff(const QImage& image, QIODevice& device, TProgress* progress, QString& reason);
