#include "ResourcePngReader.h"

#include <QFile>
#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <QImageReader>
#include <QVariant>
#include <QtPlugin>

namespace {

const QByteArray PngFormat = QByteArrayLiteral("png");

// Set while a resource picture is being handed to the built-in decoder: the
// plugin then declines, so that the reader takes its built-in decoder.
thread_local bool Decoding = false;

// Qt's built-in PNG decoder on Device: without searching the plugins by
// content, the reader takes the plugin that claims "png" (ours, declining
// while Decoding is set) and then its own decoder.
class TBuiltInPng {
public:
    explicit TBuiltInPng(QIODevice* device) : FReader(device, PngFormat)
    {
        FReader.setAutoDetectImageFormat(false);
        Decoding = true;
    }
    ~TBuiltInPng() { Decoding = false; }
    TBuiltInPng(const TBuiltInPng&) = delete;
    TBuiltInPng& operator=(const TBuiltInPng&) = delete;

    QImageReader& operator*() { return FReader; }
    QImageReader* operator->() { return &FReader; }

private:
    QImageReader FReader;
};

class TResourcePngHandler : public QImageIOHandler {
public:
    bool canRead() const override
    {
        return device() != nullptr && device()->peek(8) == QByteArrayLiteral("\x89PNG\r\n\x1a\n");
    }

    bool read(QImage* image) override { return TBuiltInPng(device())->read(image); }

    // The size and pixel format before reading, as the built-in decoder
    // tells them from the header; the device is left where it was.
    bool supportsOption(ImageOption option) const override { return option == Size || option == ImageFormat; }

    QVariant option(ImageOption option) const override
    {
        if (!supportsOption(option) || device() == nullptr)
            return {};
        const qint64 start = device()->pos();
        QVariant value;
        {
            TBuiltInPng builtIn(device());
            value = option == Size ? QVariant(builtIn->size()) : QVariant(builtIn->imageFormat());
        }
        device()->seek(start);
        return value;
    }
};

} // namespace

class TResourcePngPlugin : public QImageIOPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "ResourcePngReader.json")

public:
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override
    {
        const auto* file = qobject_cast<const QFile*>(device);
        if (Decoding || format != PngFormat || file == nullptr || !file->isReadable() ||
            !file->fileName().startsWith(QLatin1Char(':')))
            return {};
        return CanRead;
    }

    QImageIOHandler* create(QIODevice* device, const QByteArray& format) const override
    {
        auto* handler = new TResourcePngHandler;
        handler->setDevice(device);
        handler->setFormat(format);
        return handler;
    }
};

// Defined by moc with the plugin class below.
extern const QStaticPlugin qt_static_plugin_TResourcePngPlugin();

void UseResourcePngReader()
{
    static const bool Registered = [] {
        qRegisterStaticPluginFunction(qt_static_plugin_TResourcePngPlugin());
        return true;
    }();
    (void)Registered;
}

#include "ResourcePngReader.moc"
