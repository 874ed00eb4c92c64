#include "ResourcePngReader.h"

#include <QFile>
#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <QImageReader>
#include <QtPlugin>

namespace {

const QByteArray PngFormat = QByteArrayLiteral("png");

// Set while a resource picture is being handed to the built-in decoder: the
// plugin then declines, so that the reader takes its built-in decoder.
thread_local bool Decoding = false;

class TResourcePngHandler : public QImageIOHandler {
public:
    bool canRead() const override
    {
        return device() != nullptr && device()->peek(8) == QByteArrayLiteral("\x89PNG\r\n\x1a\n");
    }

    bool read(QImage* image) override
    {
        // Without searching the plugins by content, the reader takes the
        // plugin that claims "png" (this one, declining) and then its own
        // PNG decoder.
        Decoding = true;
        QImageReader builtIn(device(), PngFormat);
        builtIn.setAutoDetectImageFormat(false);
        const bool read = builtIn.read(image);
        Decoding = false;
        return read;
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
